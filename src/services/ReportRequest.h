#pragma once

#include <QList>
#include <QString>

class DataSet;
class TGF;

// What a report button asks of the report services: the layout, the page's data sets and, for a
// mail, its subject. Slot 1 is always the company record; the page's data sets follow from slot 2.
struct ReportRequest
{
    enum class Routine
    {
        Design,    // BerichtsBearbeitung
        Preview,   // BerichtsVorschau
        Print,     // BerichtsDruck
        PrintCopy, // BerichtsDruckKopie
        Export,    // BerichtsExport
        Mail       // BerichtsVersand
    };

    QString name;
    QList<DataSet*> dataSets; // slots 2, 3, ...; the slots after them are cleared
    QString mailSubject;
};

// Fills the shared report parameters from the request and runs the routine: for a mail the
// subject, a one-blank body and, where no customer gave one, the placeholder recipient.
void runReport(TGF& gf, const ReportRequest& request, ReportRequest::Routine routine);
