#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class DataSet;
class TGF;

// What a report takes beside its data sets, as the last refresh of a period and the last choice of
// a customer left it: the period's first and last day (berichtsvariable01 and 02; the first is
// also the day of a quick entry pass) and the recipient of a mailed report. A value not set keeps
// what the report parameters hold from an earlier request.
struct ReportValues
{
    // A day as the reports show the period: 01.01.2024.
    static QString dayText(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

    std::optional<QString> periodFrom;
    std::optional<QString> periodTo;
    std::optional<QString> mailRecipient;
};

// What a report button asks of the report services: the layout, the page's data sets, the values
// of the page's last refresh and, for a mail, its subject. Slot 1 is always the company record;
// the page's data sets follow from slot 2.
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
    ReportValues values{};
};

// Fills the shared report parameters from the request and runs the routine: the period texts it
// carries, and for a mail the subject, a one-blank body and its recipient, where no customer gave
// one the placeholder. The only writer of the report parameters besides the routines themselves.
void runReport(TGF& gf, const ReportRequest& request, ReportRequest::Routine routine);
