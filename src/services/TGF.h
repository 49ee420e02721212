#pragma once

#include "platform/Field.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class DataGrid;
class DataSet;
class FocusHelper;
class GridHelpers;
class LogAndWeb;
class QWidget;
class ReportEngine;
class ReportService;
class ServiceRoutines;

namespace Report {
class ReportPreview;
} // namespace Report

// The services module: the routines the windows call by name. Each part is a class of its own that
// the module owns (the log and the web, the grid helpers, the reports, the further routines) or
// whose routines need no instance (form fitting); the routines here hand on to it.
class TGF : public QObject
{
    Q_OBJECT
public:
    explicit TGF(QObject* parent = nullptr);
    ~TGF() override;

    LogAndWeb& logAndWeb() { return *m_logAndWeb; }
    GridHelpers& gridHelpers() { return *m_gridHelpers; }
    ReportService& reports() { return *m_reports; }
    ServiceRoutines& routines() { return *m_routines; }

    // The log, the Windows user, help pages and the internet check (LogAndWeb). The static ones
    // need no instance: the main window logs before the services module exists.
    static void writelogentry(const QString& entrytext);
    static QString getuserfromwindows();
    static QString windowsUserName();
    void hilfeaufruf(const QString& urlpart);
    bool checkinternetconnection();
    bool WebConnect1Connected() const;
    void openUrl(const QUrl& url);
    bool startProgram(const QString& program);
    bool openWrittenFile(const QString& path);

    // Highlights the focused input control while active.
    FocusHelper* AdvFocusHelper1 = nullptr;

    // Form fitting (FormFitting).
    static void translation(QWidget* formname);
    static QFont scaledFont(const QWidget* window);

    // Grid helpers and the spreadsheet export (GridHelpers).
    static void wwgridautosize(DataGrid* tempgrid);
    static void wwgridsortier(DataGrid* tempgrid, const QString& feld);
    static void wwgridtitel(DataGrid* tempgrid, Field* field, int& imageIndex);
    static void wwgridDatensaetzeLoeschen(DataGrid* tempgrid);
    static void DuplicateCurrentRecord(DataSet* aDataSet);
    void wwgridexcelexport(DataGrid* tempgrid, const QString& Dateiname);
    static QVariant sheetValue(const QVariant& value, FieldType type, const QString& blobText = {});

    // The reports (ReportService).
    void fastreportsettings();
    void BerichtsBearbeitung();
    void BerichtsVorschau();
    void BerichtsDruck();
    void BerichtsDruckKopie();
    void BerichtsExport();
    void BerichtsVersand();
    // Runs once, as the module is created.
    void FormCreate();
    void frxReport1GetValue(const QString& VarName, QVariant& Value) const;
    void frxReport1Preview(Report::ReportPreview* preview);
    void frxReport1AfterPrintReport(int copies);
    ReportEngine& frxReport1();

    // Further routines, which no window of the program calls (ServiceRoutines).
    static QString makeuri(const QString& altertext);
    static QString makeurlparam(const QString& altertext);
    static bool CompactAndRepair(const QString& DB, const QString& PW);
    static QString myCoder(const QString& s, int password, bool decode);
    static bool MailTest(const QString& S);
    static bool pruefungmwst(double m1, double m2, double m3);
    void kundenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname, const QString& Artikelnummer,
                                double Preis, double Rabatt);
    void lieferantenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname, const QString& Artikelnummer,
                                     double Preis);
    void databasesettings();
    // The close button of the module's window.
    void btnBeendenClick();

private:
    std::unique_ptr<LogAndWeb> m_logAndWeb;
    std::unique_ptr<GridHelpers> m_gridHelpers;
    std::unique_ptr<ReportService> m_reports;
    std::unique_ptr<ServiceRoutines> m_routines;
};
