#pragma once

#include <QString>

#include <array>
#include <cstddef>

class DataSet;
class TGF;

// Shared values of the services module.
inline TGF* GF = nullptr;

// The public address found by the last internet check; empty means offline.
inline QString OeffentlicheIP;
// Full path of the day's log file, rebuilt by every log entry.
inline QString LogFileName;

// The local settings as TGF::databasesettings last read them: the embedded database's path, its
// password text and its connection text with the password.
inline QString AccessDatenbankpfad;
inline QString AccessPasswort;
inline QString AccessConnString;

class ProgramIni;
// The program INI "VOVOZIDIZADA.INI", open from the main window's creation to the end of the run.
inline ProgramIni* IniFile = nullptr;

// The user's report layouts: ExePath + "EigeneBerichte/".
inline QString ReportsDir;

// Appearance of the run: read from the program INI by the main window at start, changed on the
// settings page, applied by form fitting.
inline QString CurrentStyle = QStringLiteral("Windows");
inline int FontSize = 10;
inline QString FontName = QStringLiteral("Segoe UI");
inline int ScaleFactor = 100;
// $00BBGGRR; 0x1FFFFFFF means no colour.
inline int AlternatingRowColor = 0x1FFFFFFF;

// Work area (screen minus panels) and pixels per inch of the screen that holds the main window.
inline int WorkareaHoehe = 0;
inline int WorkareaBreite = 0;
inline int WorkareaDPI = 96;

// The mail of a report: set by the mail buttons and the settings page before the report services
// send it.
inline QString MailBetreff;
inline QString MailEmpfaenger;
inline QString MailInhalt;
// Whether a report goes out as a draft opened in the mail program (INI key MAILMSOUTLOOK) rather
// than through the mail client's compose window.
inline bool EmailPerOutlook = false;

// Numbered values handed to a report, counted from 1 as the report buttons and layouts count them;
// a number out of range throws std::out_of_range.
template <typename T, int N> class ReportParameters
{
public:
    T& operator[](int number) { return m_items.at(std::size_t(number - 1)); }
    const T& operator[](int number) const { return m_items.at(std::size_t(number - 1)); }
    static constexpr int size() { return N; }
    void clear() { m_items.fill(T{}); }

private:
    std::array<T, N> m_items{};
};

// The report a report button asks for: its layout's file name without ".fr3".
inline QString Berichtsname;
// Slots 1 to 10 of the report: slot 1 the company record DM2->tablesysdat, the others the page's
// data sets; the caller clears what it does not fill. An empty slot is invisible to the layout.
inline ReportParameters<DataSet*, 10> BerichtsDatasets;
// Answers to berichtsvariable01 to 05: 1 and 2 the period, 5 "Copy" while a copy prints.
inline ReportParameters<QString, 5> BerichtsWerte;
