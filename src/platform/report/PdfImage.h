#pragma once

#include <QByteArray>
#include <QImage>

namespace Report::Pdf {

struct JpegInfo
{
    int width = 0, height = 0;
    int components = 0;        // 1 grey, 3 colour, 4 CMYK
    bool invertedCmyk = false; // Adobe's CMYK JPEGs store the inks inverted
};

// Reads the header only; false when the bytes are no JPEG libjpeg can decode.
bool readJpegInfo(const QByteArray& jpeg, JpegInfo* info);
// An RGB JPEG of the image, alpha laid over white. Empty on failure.
QByteArray encodeJpeg(const QImage& image, int quality);

} // namespace Report::Pdf
