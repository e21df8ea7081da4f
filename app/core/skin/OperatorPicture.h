#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

// A picture file that an operator chose (a map plan, a user's photo), read
// within what the program can hold. A picture of more than kMostKeptPixels is
// read scaled down to about that many, keeping its proportions; the caller
// draws it at its own size. One of more than kMostPixels is refused unread,
// from the size in its header. Any thread.
namespace OperatorPicture {

// Both bounds come from bench/business/PictureReadBench.cpp (bench/RESULTS.md,
// "Operator pictures"). Kept: what Qt reads whole by default (128 MiB at 4
// bytes a pixel, just under 5793 x 5793), so no picture that read whole
// before is read smaller, and none costs more to hold. Most: an A0 sheet at
// 300 dpi passes; a read of it takes seconds, and about 700 MiB for the
// formats that decode whole before scaling.
constexpr qint64 kMostKeptPixels = 1LL << 25;
constexpr qint64 kMostPixels = 150000000;

enum class Outcome
{
    Read,
    Unreadable, // no file, not a picture, or damaged
    TooLarge,   // more than kMostPixels: not read
};

struct Picture
{
    Outcome outcome = Outcome::Unreadable;
    // The picture's own size, when its header names one (also when refused).
    QSize size;
    // As read: its own size, or smaller when it has more than kMostKeptPixels
    // or a size was asked for.
    QImage image;
};

// The size a picture of that size is read at: itself, or scaled down to hold
// at most kMostKeptPixels.
QSize KeptSize(QSize size);

// Reads the picture at path. With a valid scaledTo it is read at exactly that
// size (proportions not kept), as a list icon or a photo frame shows it.
Picture Read(const QString &path, QSize scaledTo = QSize());

// Whether the header of the picture at path names more than kMostPixels;
// its size goes to *size when one is named. Nothing else is read.
bool IsTooLarge(const QString &path, QSize *size = nullptr);

// What the operator is told when a picture is refused as too large.
QString TooLargeText(QSize size);

} // namespace OperatorPicture
