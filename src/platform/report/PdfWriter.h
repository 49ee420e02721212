#pragma once

#include "ReportPage.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

class QIODevice;

namespace Report {

// The four choices of the INI section "PDF", under the same names.
struct PdfOptions
{
    bool compressed = true; // streams deflated; off: no Flate filter anywhere in the file
    // DejaVu Sans embedded as a subset; off: the standard Helvetica, text in Windows-1252, and
    // DejaVu Sans embedded only for the texts with characters that code page lacks.
    bool embeddedFonts = false;
    bool printOptimized = true; // pictures at full resolution; off: reduced to about 150 dpi at their placed size
    bool background = false;    // page colour and background pictures drawn
};

class PdfBuilder;

// A PDF file written page by page as the pages come: memory holds the page being written, not the
// pages before it. The file takes the place of an older one only once finished; a cancelled or
// failed file leaves nothing behind.
class PdfFile
{
public:
    explicit PdfFile(const PdfOptions& options = {});
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // False with errorString() when the file cannot be created.
    bool open(const QString& path);
    // Into a device of the caller's (not closed here).
    void open(QIODevice* device);
    void addPage(const Page& page);
    int pageCount() const;
    // Writes the rest and puts the file in place; false with errorString() when it failed.
    bool finish(const QString& title = {});
    // Drops what was written.
    void cancel();
    QString errorString() const;

private:
    PdfOptions m_options;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<PdfBuilder> m_builder;
    QString m_path;
    QString m_error;
};

// Writes a prepared report as PDF 1.7 on its own (zlib and libjpeg only), from the same page list
// the preview draws. Texts are broken into lines as the report engine measured them, with Qt's
// metrics of the same font, so the lines and their heights match the preview's; a line that the
// PDF font sets wider is narrowed to its box.
class PdfWriter
{
public:
    explicit PdfWriter(const PdfOptions& options = {}) : m_options(options) {}

    const PdfOptions& options() const { return m_options; }

    QByteArray toPdf(const Document& document) const;
    // Replaces the file only once it is complete. On failure error gets a German message.
    bool write(const Document& document, const QString& path, QString* error = nullptr) const;

    static constexpr const char* Producer = "VovozIdizada";

private:
    PdfOptions m_options;
};

} // namespace Report
