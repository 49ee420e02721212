#pragma once

#include "ReportPage.h"

#include <QByteArray>
#include <QString>

namespace Report {

// The four choices of the INI section "PDF", under the same names.
struct PdfOptions
{
    bool compressed = true;     // streams deflated; off: no Flate filter anywhere in the file
    bool embeddedFonts = false; // DejaVu Sans embedded as a subset; off: the standard Helvetica, text in Windows-1252
    bool printOptimized = true; // pictures at full resolution; off: reduced to about 150 dpi at their placed size
    bool background = false;    // page colour and background pictures drawn
};

// Writes a prepared report as PDF 1.7 on its own (zlib and libjpeg only), from the same page list
// the preview draws. Text is laid out in its box as the preview does: no inner gap, cut at the box.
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
