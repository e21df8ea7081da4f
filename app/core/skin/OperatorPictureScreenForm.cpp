#include "OperatorPictureParts.h"

namespace OperatorPicture::parts {

namespace {

bool Opaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

// The image in the form the screen draws without converting it: 32-bit,
// premultiplied when some pixel is not opaque. Converted in place where Qt
// can. False when it could not be converted.
bool ToScreenForm(QImage *image)
{
    if (!image->hasAlphaChannel()) {
        image->convertTo(QImage::Format_RGB32);
        return image->format() == QImage::Format_RGB32;
    }
    image->convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (Opaque(*image))
        image->reinterpretAsFormat(QImage::Format_RGB32);
    return true;
}

} // namespace OperatorPicture::parts

namespace OperatorPicture {

QPixmap ToPixmap(const QImage &image)
{
    // Already in the screen's form: nothing to look for or convert.
    return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
}

} // namespace OperatorPicture
