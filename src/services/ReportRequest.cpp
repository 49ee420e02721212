/*
 * Copies a report request into the shared report parameters and then starts one routine on TGF.
 * The globals written are the period texts, the mail fields, Berichtsname and the data set slots,
 * and the routines read their input only from them. So every write has to be done before the
 * switch runs.
 */
#include "ReportRequest.h"

#include "ServicesGlobals.h"
#include "TGF.h"
#include "data/Globals.h"
#include "data/TDM2.h"

#include <stdexcept>

void runReport(TGF& gf, const ReportRequest& request, ReportRequest::Routine routine)
{
    using Routine = ReportRequest::Routine;
    // Slot 1 is kept for the company record, so N slots leave room for N-1 request sets. The throw
    // comes before any parameter is written.
    if (request.dataSets.size() > BerichtsDatasets.size() - 1)
        throw std::out_of_range("too many report data sets");
    const ReportValues& values = request.values;
    if (values.periodFrom)
        BerichtsWerte[1] = *values.periodFrom;
    if (values.periodTo)
        BerichtsWerte[2] = *values.periodTo;
    if (routine == Routine::Mail) {
        if (values.mailRecipient)
            MailEmpfaenger = *values.mailRecipient;
        // The placeholder stays, so that later mails show it too until a customer is chosen.
        if (MailEmpfaenger.size() < 4)
            MailEmpfaenger = QStringLiteral("bitte noch eintragen");
        MailBetreff = request.mailSubject;
        MailInhalt = QStringLiteral(" ");
    }
    Berichtsname = request.name;
    // Clearing first drops the sets of an earlier request that this one does not overwrite.
    BerichtsDatasets.clear();
    BerichtsDatasets[1] = DM2 ? DM2->tablesysdat : nullptr;
    for (int i = 0; i < request.dataSets.size(); ++i)
        BerichtsDatasets[i + 2] = request.dataSets[i];

    switch (routine) {
    case Routine::Design:
        gf.BerichtsBearbeitung();
        break;
    case Routine::Preview:
        gf.BerichtsVorschau();
        break;
    case Routine::Print:
        gf.BerichtsDruck();
        break;
    case Routine::PrintCopy:
        gf.BerichtsDruckKopie();
        break;
    case Routine::Export:
        gf.BerichtsExport();
        break;
    case Routine::Mail:
        gf.BerichtsVersand();
        break;
    }
}
