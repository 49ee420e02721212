/*
 * Gives typed access over an IniStore to each key of the program INI. Every getter reads one key
 * with its fixed default, and some add a bound or a check. Every setter writes at once and passes
 * on the store's success. Section names are the constants below, key names are spelled inline, and
 * toColor and fromColor convert between the stored $00BBGGRR integer and QColor.
 */
#include "ProgramIni.h"

#include "platform/Clock.h"

#include <algorithm>

namespace {
// Section names as they are spelled in the file; KOPIEN and COPYKOPIEN are in upper case there.
const QString Style = QStringLiteral("Style");
const QString Grids = QStringLiteral("Grids");
const QString Skalierung = QStringLiteral("Skalierung");
const QString Focus = QStringLiteral("Focus");
const QString Diverov = QStringLiteral("Diverov");
const QString Aktualisierung = QStringLiteral("Aktualisierung");
const QString Kopien = QStringLiteral("KOPIEN");
const QString CopyKopien = QStringLiteral("COPYKOPIEN");
const QString Pdf = QStringLiteral("PDF");
const QString ServerSection = QStringLiteral("Server");
const QString Helpdesk = QStringLiteral("Helpdesk");

} // namespace

QString ProgramIni::serverKey(Server server)
{
    switch (server) {
    case ProgramIni::Server::Update:
        return QStringLiteral("Update");
    case ProgramIni::Server::Downloads:
        return QStringLiteral("Downloads");
    case ProgramIni::Server::Help:
        return QStringLiteral("Help");
    case ProgramIni::Server::Portal:
        return QStringLiteral("Portal");
    case ProgramIni::Server::PublicAddress:
        return QStringLiteral("PublicAddress");
    case ProgramIni::Server::Homepage:
        return QStringLiteral("Homepage");
    case ProgramIni::Server::Maker:
        return QStringLiteral("Maker");
    }
    // Reached only for a value outside the enumerators, which then gets an empty key.
    return {};
}

ProgramIni::ProgramIni(const QString& path) : m_file(path) {}

QString ProgramIni::currentStyle() const
{
    return m_file.readString(Style, QStringLiteral("CurrentStyle"), QStringLiteral("Windows"));
}

bool ProgramIni::setCurrentStyle(const QString& style)
{
    return m_file.writeString(Style, QStringLiteral("CurrentStyle"), style);
}

int ProgramIni::fontSize() const
{
    // Clamped from above only: a stored 20 reads as 14, a stored 5 as 5, and a missing key as 10.
    return std::min(m_file.readInteger(Grids, QStringLiteral("Fontsize"), DefaultFontSize), MaxFontSize);
}

bool ProgramIni::setFontSize(int size)
{
    return m_file.writeInteger(Grids, QStringLiteral("Fontsize"), size);
}

int ProgramIni::alternatingRowColor() const
{
    return m_file.readInteger(Grids, QStringLiteral("AlternatingRowColor"), NoColor);
}

bool ProgramIni::setAlternatingRowColor(int color)
{
    return m_file.writeInteger(Grids, QStringLiteral("AlternatingRowColor"), color);
}

int ProgramIni::scaleFactor() const
{
    return m_file.readInteger(Skalierung, QStringLiteral("ScaleFactor"), DefaultScaleFactor);
}

bool ProgramIni::setScaleFactor(int percent)
{
    return m_file.writeInteger(Skalierung, QStringLiteral("ScaleFactor"), percent);
}

bool ProgramIni::focusHelper() const
{
    return m_file.readBool(Focus, QStringLiteral("helper"), true);
}

bool ProgramIni::setFocusHelper(bool on)
{
    return m_file.writeBool(Focus, QStringLiteral("helper"), on);
}

QDate ProgramIni::datumVon() const
{
    // The default is computed on each call: January 1 of the year Clock::today() gives at that
    // moment.
    return m_file.readDate(Diverov, QStringLiteral("Datumvon"), QDate(Clock::today().year(), 1, 1));
}

bool ProgramIni::setDatumVon(const QDate& date)
{
    return m_file.writeDate(Diverov, QStringLiteral("Datumvon"), date);
}

bool ProgramIni::drucker1() const
{
    return m_file.readBool(Aktualisierung, QStringLiteral("Drucker1"), true);
}

bool ProgramIni::drucker2() const
{
    return m_file.readBool(Aktualisierung, QStringLiteral("Drucker2"), true);
}

bool ProgramIni::mailMsOutlook() const
{
    return m_file.readBool(Aktualisierung, QStringLiteral("MAILMSOUTLOOK"), false);
}

bool ProgramIni::setMailMsOutlook(bool on)
{
    return m_file.writeBool(Aktualisierung, QStringLiteral("MAILMSOUTLOOK"), on);
}

int ProgramIni::copies(const QString& report) const
{
    // The report name itself is the key in section KOPIEN, so each report keeps its own count.
    return m_file.readInteger(Kopien, report, 1);
}

bool ProgramIni::setCopies(const QString& report, int copies)
{
    return m_file.writeInteger(Kopien, report, copies);
}

int ProgramIni::copyCopies(const QString& report) const
{
    return m_file.readInteger(CopyKopien, report, 1);
}

bool ProgramIni::setCopyCopies(const QString& report, int copies)
{
    return m_file.writeInteger(CopyKopien, report, copies);
}

ProgramIni::PdfOptions ProgramIni::pdfOptions() const
{
    // A missing key falls back to the struct's member default: fonts not embedded, optimised for
    // print, no background, compressed.
    const PdfOptions defaults;
    PdfOptions options;
    options.embeddedFonts = m_file.readBool(Pdf, QStringLiteral("EmbeddedFonts"), defaults.embeddedFonts);
    options.printOptimized = m_file.readBool(Pdf, QStringLiteral("PrintOptimized"), defaults.printOptimized);
    options.background = m_file.readBool(Pdf, QStringLiteral("Background"), defaults.background);
    options.compressed = m_file.readBool(Pdf, QStringLiteral("Compressed"), defaults.compressed);
    return options;
}

bool ProgramIni::setPdfOptions(const PdfOptions& options)
{
    // The && stops at the first failing write, which leaves the later keys with their old values.
    return m_file.writeBool(Pdf, QStringLiteral("EmbeddedFonts"), options.embeddedFonts) &&
           m_file.writeBool(Pdf, QStringLiteral("PrintOptimized"), options.printOptimized) &&
           m_file.writeBool(Pdf, QStringLiteral("Background"), options.background) &&
           m_file.writeBool(Pdf, QStringLiteral("Compressed"), options.compressed);
}

QUrl ProgramIni::serverBase(Server server) const
{
    const QString text = m_file.readString(ServerSection, serverKey(server));
    // StrictMode makes QUrl reject malformed text instead of correcting it.
    const QUrl url(text, QUrl::StrictMode);
    // Only a complete web address counts; anything else keeps that role offline.
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return web && url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

bool ProgramIni::setServerBase(Server server, const QUrl& url)
{
    // An empty QUrl is written as an empty text, which serverBase reads back as an empty QUrl.
    return m_file.writeString(ServerSection, serverKey(server), url.toString());
}

QString ProgramIni::remoteHelpProgram() const
{
    return m_file.readString(Helpdesk, QStringLiteral("Program"));
}

bool ProgramIni::setRemoteHelpProgram(const QString& program)
{
    return m_file.writeString(Helpdesk, QStringLiteral("Program"), program);
}

QColor ProgramIni::toColor(int value)
{
    if (value == NoColor || (static_cast<quint32>(value) & 0xFF000000u) != 0)
        return QColor();
    // Red is the low byte: 0x0000FF gives red and 0xFF0000 gives blue. Any value with bits in the
    // high byte gives an invalid QColor.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int ProgramIni::fromColor(const QColor& color)
{
    if (!color.isValid())
        return NoColor;
    // Alpha is dropped. Pure blue gives 0xFF0000, which toColor turns back into blue.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
