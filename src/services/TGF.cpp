/*
 * Implements a facade whose wrappers, the empty btnBeendenClick aside, each forward one call to a
 * helper. Static wrappers go straight to static functions of LogAndWeb, FormFitting, GridHelpers
 * and ServiceRoutines. Instance wrappers go to the LogAndWeb, GridHelpers, ReportService and
 * ServiceRoutines objects it owns. The LogAndWeb object is shared: the grid helpers and the report
 * service are built on a reference to it, so it must outlive both. No wrapper adds logic; results
 * and failures are whatever the helper gives.
 */
#include "TGF.h"

#include "FocusHelper.h"
#include "FormFitting.h"
#include "GridHelpers.h"
#include "LogAndWeb.h"
#include "ReportService.h"
#include "ServiceRoutines.h"

// Members are built in declaration order, not in initializer order. m_logAndWeb is declared before
// m_gridHelpers and m_reports, so it already exists when they take *m_logAndWeb. Moving its
// declaration below theirs would hand them a reference to an unbuilt object.
TGF::TGF(QObject* parent)
    : QObject(parent), AdvFocusHelper1(new FocusHelper(this)), m_logAndWeb(std::make_unique<LogAndWeb>()),
      m_gridHelpers(std::make_unique<GridHelpers>(*m_logAndWeb)),
      m_reports(std::make_unique<ReportService>(*m_logAndWeb)), m_routines(std::make_unique<ServiceRoutines>())
{
    setObjectName(QStringLiteral("GF"));
    // Called last in the body, so the report service it forwards to is fully built and the object
    // name is already set.
    FormCreate();
}

// Defined here rather than in the header because destroying the unique_ptr members needs the
// complete helper types included above. Members are destroyed in reverse declaration order, so
// m_reports and m_gridHelpers go before the m_logAndWeb they refer to.
TGF::~TGF() = default;

void TGF::writelogentry(const QString& entrytext)
{
    // Static, so it works without any TGF; it reaches LogAndWeb's static function, not the owned
    // instance.
    LogAndWeb::writelogentry(entrytext);
}

QString TGF::getuserfromwindows()
{
    return LogAndWeb::getuserfromwindows();
}

QString TGF::windowsUserName()
{
    return LogAndWeb::windowsUserName();
}

void TGF::hilfeaufruf(const QString& urlpart)
{
    // Unlike the static log routines, this needs the owned LogAndWeb instance.
    m_logAndWeb->hilfeaufruf(urlpart);
}

bool TGF::checkinternetconnection()
{
    return m_logAndWeb->checkinternetconnection();
}

bool TGF::WebConnect1Connected() const
{
    return m_logAndWeb->WebConnect1Connected();
}

void TGF::openUrl(const QUrl& url)
{
    m_logAndWeb->openUrl(url);
}

bool TGF::startProgram(const QString& program)
{
    return m_logAndWeb->startProgram(program);
}

bool TGF::openWrittenFile(const QString& path)
{
    return m_logAndWeb->openWrittenFile(path);
}

void TGF::translation(QWidget* formname)
{
    FormFitting::translation(formname);
}

QFont TGF::scaledFont(const QWidget* window)
{
    return FormFitting::scaledFont(window);
}

void TGF::wwgridautosize(DataGrid* tempgrid)
{
    GridHelpers::wwgridautosize(tempgrid);
}

void TGF::wwgridsortier(DataGrid* tempgrid, const QString& feld)
{
    GridHelpers::wwgridsortier(tempgrid, feld);
}

void TGF::wwgridtitel(DataGrid* tempgrid, Field* field, int& imageIndex)
{
    GridHelpers::wwgridtitel(tempgrid, field, imageIndex);
}

void TGF::wwgridDatensaetzeLoeschen(DataGrid* tempgrid)
{
    GridHelpers::wwgridDatensaetzeLoeschen(tempgrid);
}

void TGF::DuplicateCurrentRecord(DataSet* aDataSet)
{
    GridHelpers::DuplicateCurrentRecord(aDataSet);
}

void TGF::wwgridexcelexport(DataGrid* tempgrid, const QString& Dateiname)
{
    // Unlike the other grid wrappers, this needs the owned GridHelpers instance, which holds the
    // shared LogAndWeb.
    m_gridHelpers->wwgridexcelexport(tempgrid, Dateiname);
}

QVariant TGF::sheetValue(const QVariant& value, FieldType type, const QString& blobText)
{
    // blobText defaults to an empty string in the declaration; it is passed on unchanged.
    return GridHelpers::sheetValue(value, type, blobText);
}

void TGF::fastreportsettings()
{
    m_reports->fastreportsettings();
}

void TGF::BerichtsBearbeitung()
{
    m_reports->BerichtsBearbeitung();
}

void TGF::BerichtsVorschau()
{
    m_reports->BerichtsVorschau();
}

void TGF::BerichtsDruck()
{
    m_reports->BerichtsDruck();
}

void TGF::BerichtsDruckKopie()
{
    m_reports->BerichtsDruckKopie();
}

void TGF::BerichtsExport()
{
    m_reports->BerichtsExport();
}

void TGF::BerichtsVersand()
{
    m_reports->BerichtsVersand();
}

void TGF::FormCreate()
{
    m_reports->FormCreate();
}

void TGF::frxReport1GetValue(const QString& VarName, QVariant& Value) const
{
    // Stays const because it only reads through the owned pointer; the ReportService it points to
    // is not const-qualified by this.
    m_reports->frxReport1GetValue(VarName, Value);
}

void TGF::frxReport1Preview(Report::ReportPreview* preview)
{
    m_reports->frxReport1Preview(preview);
}

void TGF::frxReport1AfterPrintReport(int copies)
{
    m_reports->frxReport1AfterPrintReport(copies);
}

ReportEngine& TGF::frxReport1()
{
    // The reference points into the owned ReportService, so it is valid only while this TGF lives.
    return m_reports->frxReport1();
}

QString TGF::makeuri(const QString& altertext)
{
    return ServiceRoutines::makeuri(altertext);
}

QString TGF::makeurlparam(const QString& altertext)
{
    return ServiceRoutines::makeurlparam(altertext);
}

bool TGF::CompactAndRepair(const QString& DB, const QString& PW)
{
    return ServiceRoutines::CompactAndRepair(DB, PW);
}

QString TGF::myCoder(const QString& s, int password, bool decode)
{
    return ServiceRoutines::myCoder(s, password, decode);
}

bool TGF::MailTest(const QString& S)
{
    return ServiceRoutines::MailTest(S);
}

bool TGF::pruefungmwst(double m1, double m2, double m3)
{
    return ServiceRoutines::pruefungmwst(m1, m2, m3);
}

void TGF::kundenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname, const QString& Artikelnummer,
                                 double Preis, double Rabatt)
{
    // Instance call on the owned ServiceRoutines, unlike the static routines above it.
    m_routines->kundenpreisuebernehmen(Kundennummer, Nachname, Artikelnummer, Preis, Rabatt);
}

void TGF::lieferantenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname,
                                      const QString& Artikelnummer, double Preis)
{
    m_routines->lieferantenpreisuebernehmen(Kundennummer, Nachname, Artikelnummer, Preis);
}

void TGF::databasesettings()
{
    m_routines->databasesettings();
}

void TGF::btnBeendenClick()
{
    // The module is no window here: it is never shown, and its button has nothing to close.
}
