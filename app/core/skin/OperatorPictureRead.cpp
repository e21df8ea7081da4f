#include "OperatorPictureParts.h"

#include "RegularFile.h"

#include <QImageReader>

#include <mutex>

namespace OperatorPicture::parts {

namespace {

std::mutex g_openWatchMutex;
std::function<void(const QString &)> g_openWatch;

} // namespace

// Every open of a picture file goes through here, so that a read opens it
// once and the tests can tell where it was opened. Only a regular file is
// opened: a FIFO a map or a photo names would hold the one reader, and every
// picture after it, until something wrote to it.
bool OpenToRead(QFile &file)
{
    std::function<void(const QString &)> watch;
    {
        std::lock_guard<std::mutex> lock(g_openWatchMutex);
        watch = g_openWatch;
    }
    if (watch)
        watch(file.fileName());
    return RegularFile::OpenToRead(file);
}

// The picture read at target (its kept size when not valid), by that way;
// outcome Read once it is in the screen's form. Unreadable, no image, when
// giveUp is set while it is read.
Picture ReadAs(QFile &file, const Assessed &assessed, QSize target, detail::Way way,
               const std::atomic<bool> *giveUp)
{
    Picture picture = assessed.checked;
    if (picture.outcome != Outcome::Read)
        return picture;
    picture.outcome = Outcome::Unreadable;
    if (!EndsWhole(file, assessed.kind, picture.size))
        return picture;
    if (!target.isValid())
        target = KeptSize(picture.size);
    if (!file.seek(0))
        return picture;
    if (auto *decoded = dynamic_cast<DecodedFile *>(&file))
        decoded->DecodeStarts();
    // A header that misleads gets no more than the bound.
    QImageReader::setAllocationLimit(int(kMostReadBytes >> 20));
    const QSize scaledSize = target != picture.size && way == detail::Way::Scaled ? target : QSize();
    if (assessed.kind == "jpeg") {
        picture.image = ReadJpeg(file, scaledSize, giveUp);
    } else {
        // Read as the kind its header was found to be: no other reader is
        // asked whether it knows the file, which Qt asks holding a lock of
        // its own.
        QImageReader reader(&file, assessed.kind);
        reader.setAutoDetectImageFormat(false);
        if (scaledSize.isValid())
            reader.setScaledSize(scaledSize);
        picture.image = reader.read();
    }
    // Converted to the screen's form and scaled in bands, the give-up looked
    // at between them.
    if (picture.image.isNull() || (giveUp && giveUp->load()))
        picture.image = QImage();
    else if (picture.image.size() == target && !ToScreenForm(&picture.image, giveUp))
        picture.image = QImage();
    else if (picture.image.size() != target)
        picture.image = ScaledToScreenForm(picture.image, target, giveUp);
    if (!picture.image.isNull())
        picture.outcome = Outcome::Read;
    return picture;
}

} // namespace OperatorPicture::parts

namespace OperatorPicture {

using namespace parts;

Picture Check(const QString &path)
{
    QFile file(path);
    OpenToRead(file);
    return Assess(file).checked;
}

Picture Read(const QString &path, QSize scaledTo)
{
    QFile file(path);
    OpenToRead(file);
    const Assessed assessed = Assess(file);
    const QSize target = scaledTo.isValid() ? scaledTo : KeptSize(assessed.checked.size);
    return ReadAs(file, assessed, target, ChosenWay(assessed, target));
}

namespace detail {

Picture ReadBy(const QString &path, QSize scaledTo, Way way)
{
    QFile file(path);
    OpenToRead(file);
    return ReadAs(file, Assess(file), scaledTo, way);
}

void WatchOpens(std::function<void(const QString &)> watch)
{
    std::lock_guard<std::mutex> lock(g_openWatchMutex);
    g_openWatch = std::move(watch);
}

} // namespace detail

} // namespace OperatorPicture
