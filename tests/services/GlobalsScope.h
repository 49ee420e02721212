#pragma once

#include "DataGlobalsScope.h"
#include "services/ServicesGlobals.h"

// The globals of the data and the services layer, kept and put back as DataGlobalsScope does:
// modules, settings, appearance, mail and report values.
class GlobalsScope : public DataGlobalsScope
{
public:
    GlobalsScope()
    {
        keep(GF, IniFile, OeffentlicheIP, LogFileName, AccessDatenbankpfad, AccessPasswort, AccessConnString,
             ReportsDir, CurrentStyle, FontSize, FontName, ScaleFactor, AlternatingRowColor, WorkareaHoehe,
             WorkareaBreite, WorkareaDPI, MailBetreff, MailEmpfaenger, MailInhalt, EmailPerOutlook, Berichtsname,
             BerichtsDatasets, BerichtsWerte);
    }
};
