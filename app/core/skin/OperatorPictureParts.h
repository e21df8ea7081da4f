#pragma once

#include "OperatorPicture.h"

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// What the picture reader's own files share, under the file that defines
// each. Nothing outside the reader uses them, but the tests and the fuzz
// target of the cut checks (app/core/fuzz/PictureCutFuzz.cpp).
namespace OperatorPicture::parts {

// OperatorPictureReadWay.cpp: what a picture's header names, what reading it
// costs each way, and the way it is read.

// What a read costs, in bytes: per pixel of the picture, and per pixel of
// the image handed back.
struct ReadCost
{
    double perPixel = 0;
    double perKeptPixel = 4;
};

// A picture's header, and what reading it costs each way.
struct Assessed
{
    Picture checked;
    QByteArray kind;
    // Its reader's own read at a smaller size is one to take: JPEG and PNG
    // readers decode scaled, or decode whole and scale smoothly. Other
    // readers decode whole and scale too, a palette or 1-bit picture without
    // smoothing: those are always read whole and scaled here.
    bool readerScales = false;
    // Its reader decodes it scaled row by row, never holding it whole: a
    // PNG of 8-bit channels, not interlaced, that Qt decodes into 32 bits.
    bool rowByRow = false;
    ReadCost scaled;
    ReadCost whole;
};

detail::Way ChosenWay(const Assessed &assessed, QSize target);
Assessed Assess(QFile &file);

// OperatorPictureCutChecks.cpp: whether a file holds all of its picture.

bool EndsWhole(QFile &file, const QByteArray &kind, QSize size);

// OperatorPictureScreenForm.cpp: the form the screen draws, reached in
// bands on the calling thread.

// Whether the read is given up, looked at between two bands of a step (the
// step's watch told first): a read made outside the reader's queue
// (giveUp null) is never given up.
bool GivenUpAt(detail::Step step, const std::atomic<bool> *giveUp);
bool ToScreenForm(QImage *image, const std::atomic<bool> *giveUp = nullptr);
// The image in the screen's form, scaled smoothly from that form: Qt's
// pixels for a picture converted to the screen's form and then scaled; its
// rows looked at as that step's.
QImage ScaledToScreenForm(const QImage &image, QSize size, const std::atomic<bool> *giveUp = nullptr,
                          detail::Step step = detail::Step::Scale);
// The pixels Qt's own smooth scale of the image gives, in the screen's form;
// of a palette, 1-bit or 16-bit image, of the image in the screen's form
// (OperatorPictureScreenForm.cpp).
QImage ScaledAsQtScales(const QImage &image, QSize size, const std::atomic<bool> *giveUp = nullptr);

// OperatorPictureRead.cpp: opening and reading a picture.

bool OpenToRead(QFile &file);
// A picture file told when its decode starts: the reads before it are of its
// header and its end, which Qt's readers may make holding a lock of their own.
class DecodedFile : public QFile
{
public:
    using QFile::QFile;
    virtual void DecodeStarts() = 0;
};
// file, when it is a DecodedFile, is told before its decode.
Picture ReadAs(QFile &file, const Assessed &assessed, QSize target, detail::Way way,
               const std::atomic<bool> *giveUp = nullptr);

// OperatorPictureJpeg.cpp: a JPEG read as Qt's reader reads it, stopped
// once it is given up.

// The JPEG in file, from where the file is at: at scaledTo when valid, else
// at its own size. Null when it cannot be read, would pass the allocation
// bound Qt's readers keep, or giveUp is set while it is read.
QImage ReadJpeg(QIODevice &file, QSize scaledTo, const std::atomic<bool> *giveUp);

// OperatorPictureGiveUp.cpp: a read that stops once it is given up.

bool ReadUnlessGivenUp(const QString &path, QSize scaledTo, const std::atomic<bool> &giveUp, Picture *picture);

// OperatorPictureQueue.cpp: the one reader's queue, which the loaders fill.

struct QueuedRead;
std::shared_ptr<QueuedRead> Enqueue(const QString &path, QSize scaledTo, std::function<bool()> alive,
                                    std::function<void(const Picture &)> serve, bool wanted);
void Drop(const std::shared_ptr<QueuedRead> &read);
void Promote(const std::shared_ptr<QueuedRead> &read);
void Unwant(const std::shared_ptr<QueuedRead> &read);

} // namespace OperatorPicture::parts
