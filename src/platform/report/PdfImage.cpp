/*
 * Reads the size and colour layout of JPEG bytes from their header, and encodes QImages as RGB
 * JPEGs, both through libjpeg working in memory. Every libjpeg call runs under a setjmp point
 * whose error handler longjmps back, so a corrupt or failing image yields false instead of ending
 * the process. encodeJpeg lays the image over white and packs its rows tightly. It then hands them
 * to compress, which fills a buffer that libjpeg allocates; the caller copies that buffer into a
 * QByteArray and frees it.
 */
#include "PdfImage.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace Report::Pdf {

namespace {

// libjpeg's default error handler ends the process; ours jumps back to the caller instead.
struct ErrorManager
{
    // Must stay the first member: onError casts the jpeg_error_mgr pointer that libjpeg holds back
    // to the whole ErrorManager to reach jump.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings and trace messages are dropped instead of being printed.
void onMessage(j_common_ptr, int) {}

bool readHeader(const uchar* data, unsigned long size, JpegInfo* out)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    // setjmp returns 0 on the first pass and 1 only when onError jumps back from inside a libjpeg
    // call; the half-built decoder is then released.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    // Reads the markers up to the start of the scan, not the pixel data; TRUE makes a stream
    // without an image an error, which lands in the setjmp branch.
    jpeg_read_header(&info, TRUE);
    out->width = int(info.image_width);
    out->height = int(info.image_height);
    out->components = info.num_components;
    // The Adobe marker on a four-component file is what later selects the Decode array that
    // inverts the inks back.
    out->invertedCmyk = info.saw_Adobe_marker && info.num_components == 4;
    jpeg_destroy_decompress(&info);
    return true;
}

// Plain C data only between setjmp and longjmp: nothing that needs a destructor.
bool compress(const uchar* rgb, int width, int height, int quality, unsigned char** buffer, unsigned long* size)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    // The input is packed 8-bit RGB, three bytes per pixel, as encodeJpeg prepares it.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const int stride = width * 3;
    while (info.next_scanline < info.image_height) {
        // Row start by byte offset: at 100 pixels wide, row 2 begins at byte 600. libjpeg takes a
        // non-const row pointer but only reads the samples.
        JSAMPROW row = const_cast<uchar*>(rgb + std::size_t(info.next_scanline) * std::size_t(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool readJpegInfo(const QByteArray& jpeg, JpegInfo* info)
{
    // Empty input is turned away before libjpeg sees it.
    if (jpeg.isEmpty())
        return false;
    JpegInfo result;
    // Headers with no area, or with a component count other than grey, RGB or CMYK, are refused
    // too, so callers only see layouts the PDF colour spaces cover; info is left untouched on
    // failure.
    if (!readHeader(reinterpret_cast<const uchar*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()),
                    &result) ||
        result.width <= 0 || result.height <= 0 ||
        (result.components != 1 && result.components != 3 && result.components != 4))
        return false;
    *info = result;
    return true;
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    QImage rgb(image.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            uchar* out = rgb.scanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                // Premultiplied channels never exceed alpha, so a channel plus 255 − alpha stays
                // within 255: half-transparent red (128,0,0,128) becomes (255,127,127).
                const QRgb p = in[x];
                const int a = 255 - qAlpha(p); // premultiplied: add white for what is transparent
                out[3 * x] = uchar(qRed(p) + a);
                out[3 * x + 1] = uchar(qGreen(p) + a);
                out[3 * x + 2] = uchar(qBlue(p) + a);
            }
        }
    }
    // Rows of RGB888 may be padded; libjpeg wants them packed.
    QByteArray packed;
    packed.reserve(qsizetype(rgb.width()) * 3 * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        packed.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // quality goes to jpeg_set_quality as given.
    const bool ok = compress(reinterpret_cast<const uchar*>(packed.constData()), rgb.width(), rgb.height(), quality,
                             &buffer, &size);
    QByteArray out;
    if (ok)
        out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // The buffer comes from libjpeg's memory destination and is released with free whether or not
    // compression succeeded; on failure out stays empty.
    free(buffer);
    return out;
}

} // namespace Report::Pdf
