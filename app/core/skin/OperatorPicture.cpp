#include "OperatorPicture.h"

#include "InitLanguage.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace OperatorPicture {

namespace {

qint64 PixelsOf(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : -1;
}

// Qt refuses a decode over its allocation limit (128 MB by default, a little
// under 5793 x 5793 pixels); a picture within our bound may need more while
// its reader decodes it whole (formats that cannot read scaled), at up to 8
// bytes a pixel.
int AllocationLimitFor(QSize size)
{
    const qint64 bytes = PixelsOf(size) * 8;
    const qint64 megabytes = (bytes + (1 << 20) - 1) >> 20;
    return int(std::max<qint64>(QImageReader::allocationLimit(), megabytes));
}

} // namespace

QSize KeptSize(QSize size)
{
    const qint64 pixels = PixelsOf(size);
    if (pixels <= kMostKeptPixels)
        return size;
    const double factor = std::sqrt(double(kMostKeptPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

Picture Read(const QString &path, QSize scaledTo)
{
    Picture picture;
    QImageReader reader(path);
    picture.size = reader.size();
    if (PixelsOf(picture.size) > kMostPixels) {
        picture.outcome = Outcome::TooLarge;
        return picture;
    }
    if (picture.size.isValid()) {
        const QSize target = scaledTo.isValid() ? scaledTo : KeptSize(picture.size);
        if (target != picture.size)
            reader.setScaledSize(target);
        reader.setAllocationLimit(AllocationLimitFor(picture.size));
    } else if (scaledTo.isValid()) {
        reader.setScaledSize(scaledTo);
    }
    picture.image = reader.read();
    if (picture.image.isNull()) {
        picture.image = QImage();
        return picture;
    }
    if (!picture.size.isValid())
        picture.size = picture.image.size();
    picture.outcome = Outcome::Read;
    return picture;
}

bool IsTooLarge(const QString &path, QSize *size)
{
    const QSize named = QImageReader(path).size();
    if (size)
        *size = named;
    return PixelsOf(named) > kMostPixels;
}

QString TooLargeText(QSize size)
{
    return Tr("Tip.This picture is %1 x %2 pixels, too large to use. Use a picture of up to %3 million "
              "pixels.")
        .arg(size.width())
        .arg(size.height())
        .arg(kMostPixels / 1000000);
}

} // namespace OperatorPicture
