#pragma once

#include "platform/IniStore.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QUrl>

// The program INI "VOVOZIDIZADA.INI": every key the program keeps there, with its default and
// bound, so that no reader spells a name or a default on its own. Setters write at once and
// return false when the file cannot be written (the reason is in lastError()).
class ProgramIni
{
public:
    static constexpr int DefaultFontSize = 10;
    // Larger sizes break the page layouts; an INI edited by hand may still hold one.
    static constexpr int MaxFontSize = 14;
    static constexpr int DefaultScaleFactor = 100;
    // Colours are $00BBGGRR; this value means "no colour".
    static constexpr int NoColor = 0x1FFFFFFF;

    static QString fileName() { return QStringLiteral("VOVOZIDIZADA.INI"); }

    // The full path of the file.
    explicit ProgramIni(const QString& path);

    IniStore& file() { return m_file; }
    const IniStore& file() const { return m_file; }
    QString lastError() const { return m_file.lastError(); }

    QString currentStyle() const;
    bool setCurrentStyle(const QString& style);

    // No lower bound: a stored 5 is 5.
    int fontSize() const;
    bool setFontSize(int size);

    int alternatingRowColor() const;
    bool setAlternatingRowColor(int color);

    // Taken as stored; the bounds of the settings page apply only to a choice made there.
    int scaleFactor() const;
    bool setScaleFactor(int percent);

    bool focusHelper() const;
    bool setFocusHelper(bool on);

    // Default: the first day of the current year.
    QDate datumVon() const;
    bool setDatumVon(const QDate& date);

    // Only ever set by hand in the file.
    bool drucker1() const;
    bool drucker2() const;

    bool mailMsOutlook() const;
    bool setMailMsOutlook(bool on);

    // Copies per report, keyed by the report name; 1 when none are stored.
    int copies(const QString& report) const;
    bool setCopies(const QString& report, int copies);
    // The same for printing a copy.
    int copyCopies(const QString& report) const;
    bool setCopyCopies(const QString& report, int copies);

    struct PdfOptions
    {
        bool embeddedFonts = false;
        bool printOptimized = true;
        bool background = false;
        bool compressed = true;
        bool operator==(const PdfOptions&) const = default;
    };
    PdfOptions pdfOptions() const;
    bool setPdfOptions(const PdfOptions& options);

    // Not from the Windows program: the maker's web servers, one base address per role, and the
    // remote-help tool are set here by whoever installs the program. None is set by default, so
    // the program works offline and the remote help is not offered.
    enum class Server
    {
        Update,
        Downloads,
        Help,
        Portal,
        PublicAddress,
        Homepage, // the product's web site
        Maker,    // the maker's main web site, with the remote-help tool to download
    };
    // Section "Server", keys "Update", "Downloads", "Help", "Portal", "PublicAddress", "Homepage",
    // "Maker".
    static QString serverKey(Server server);
    QUrl serverBase(Server server) const;
    bool setServerBase(Server server, const QUrl& url);
    // Section "Helpdesk", key "Program": the program to run.
    QString remoteHelpProgram() const;
    bool setRemoteHelpProgram(const QString& program);

    // Conversions between the stored integer and a colour; NoColor and the Windows system
    // colours (high byte set) give an invalid QColor, an invalid QColor gives NoColor.
    static QColor toColor(int value);
    static int fromColor(const QColor& color);

private:
    IniStore m_file;
};
