#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <thread>

// A picture file that an operator chose (a map plan, a user's photo), read
// within what the program can hold, and handed back in the form the screen
// draws (32-bit), so that the GUI thread only wraps it (ToPixmap). A picture
// of more than kMostKeptPixels is read scaled down to about that many,
// keeping its proportions; the caller draws it at its own size. One whose
// read would cost more than kMostReadBytes (its decoders, at its depth, hold
// more of it than they hand back), or of more than kMostPixels, is refused
// unread from what its header names. One whose file ends before the picture
// does (cut short), whatever its kind, is not read. Any thread; the pages
// read only through CPictureLoader, off the GUI thread.
namespace OperatorPicture {

// The bounds come from bench/business/PictureReadBench.cpp (bench/RESULTS.md,
// "Operator pictures"). Kept: what Qt reads whole by default (128 MiB at 4
// bytes a pixel, just under 5793 x 5793), so no picture that read whole
// before is read smaller, and none costs more to hold. Most pixels: an A0
// sheet at 300 dpi passes; a read of it takes seconds. Most bytes: what the
// largest 24-bit picture that decodes whole (a BMP of kMostPixels) costs.
constexpr qint64 kMostKeptPixels = 1LL << 25;
constexpr qint64 kMostPixels = 150000000;
constexpr qint64 kMostReadBytes = 704LL << 20;

enum class Outcome
{
    Read,
    Unreadable, // no file, not a picture, or damaged
    TooLarge,   // costs more than the bounds: not read
};

struct Picture
{
    Outcome outcome = Outcome::Unreadable;
    // The picture's own size, when its header names one (also when refused).
    QSize size;
    // Bits of a colour channel as its header names them (1, 8, 16).
    int depth = 0;
    // The most pixels a picture of this kind and depth may have.
    qint64 mostPixels = 0;
    // Bytes its read at the size a map keeps costs per pixel of the picture,
    // beyond the image handed back.
    double bytesPerPixel = 0;
    // As read: its own size, or smaller when it has more than kMostKeptPixels
    // or a size was asked for; RGB32, or premultiplied ARGB32 when some pixel
    // is not opaque.
    QImage image;
};

// The size a picture of that size is read at: itself, or scaled down to hold
// at most kMostKeptPixels.
QSize KeptSize(QSize size);

// What the header of the picture at path names, and whether it may be read:
// outcome Read when it may, with no image. Nothing past the header is read.
Picture Check(const QString &path);

// Reads the picture at path. With a valid scaledTo it is read at exactly that
// size (proportions not kept), as a list icon or a photo frame shows it. A
// picture read smaller is read the way measured faster for its kind and
// depth (by its reader at that size, or decoded whole and scaled after)
// where that stays within the bound, else the other way. Unreadable for a
// file cut short.
Picture Read(const QString &path, QSize scaledTo = QSize());

// The pixmap of an image that Read handed back, on the GUI thread: it wraps
// the image as it is, without converting or copying it.
QPixmap ToPixmap(const QImage &image);

// What the operator is told when a picture is refused as too large.
QString TooLargeText(const Picture &refused);

// Reads started through a CPictureLoader that have not yet handed back
// their picture (queued or reading).
int ReadsPending();

// Gives up the read under way and ends the loaders' reader, which a read
// asked for after starts again; the reads queued are kept, not handed back,
// until then. The reader ends so by itself as the application object it
// started under goes, so that no read, nor any thread its scale or
// conversion shares its rows over, outlives it: this is for a test that
// ends it sooner.
void EndReads();

namespace detail {

// The two ways of reading a picture smaller than it is.
enum class Way
{
    Scaled,          // its reader's own read at the size asked (one Qt's
                     // reader decodes whole, decoded whole and scaled as it
                     // scales it, off Qt's pool)
    WholeThenScaled, // decoded whole, converted, then scaled smoothly
};

// Read as Read does, but by that way whatever it costs: for the benchmark
// that measures both.
Picture ReadBy(const QString &path, QSize scaledTo, Way way);

// The processor's vector instructions the smooth scale and the conversion
// to the screen's form may use: the widest of them the processor has.
enum class Vectors
{
    None,
    Sse41,
    Avx2,
};
// How every read scales and converts a large picture: its rows shared over
// at most `threads` threads, the one that reads and threads of that step's
// own (0, as at start: one for each processor the process may run on, at
// most kMostRowThreads), with at most `vectors`. For the tests and the
// benchmarks that compare them; not while a read is under way.
constexpr int kMostRowThreads = 8;
void ShareRows(int threads, Vectors vectors = Vectors::Avx2);

// What the reader of the loaders does, for the tests that follow its order.
struct ReadEvent
{
    enum Kind
    {
        Asked,       // queued after every read asked for before
        AskedWanted, // someone waits for it: queued first
        Wanted,      // asked for before, now waited for: moved first
        Unwanted,    // no one waits for it any more: behind the wanted ones
        Joined,      // served by the read of its file under way
        Started,
        Ended,       // read (or failed), handed to its loader
        GivenUp,     // for a wanted one (also once read, not yet served at
                     // its size), or to read its file once; queued again
    };
    Kind kind;
    quint64 read; // the read's own number, from 1 in the order asked
    QString path;
};

// The steps of a read of the loaders, each looking at the give-up a band of
// rows (or a read of its file) at a time.
enum class Step
{
    Decode,  // the picture's decode: each read of its file, and the JPEG
             // decoder's bands and scans
    Convert, // to the screen's form
    Scale,   // to the size it is read at
    Serve,   // to each other size asked of the read, once it is read
};
// Called on the reader's thread, and on each thread a step shares its rows
// over, at each look at the give-up in a step: a watch that blocks holds
// that thread inside that step. Empty to end.
void WatchSteps(std::function<void(Step)> watch);

// Called on the reader's thread before it takes each next read: a hold that
// blocks holds the reader. Empty to end.
void HoldReads(std::function<void()> hold);
// Makes the reader's thread, running run, in place of a std::thread: for the
// test of a thread that cannot be made (one that throws std::system_error).
// Empty to end.
void MakeReaderThread(std::function<std::thread(std::function<void()> run)> make);
// Called with the path of every picture file opened, on the thread that
// opens it, before it is opened. Empty to end.
void WatchOpens(std::function<void(const QString &)> watch);
// Called with every event of the reader's queue, on the thread it happens
// on; an ask, a move or a join under the queue's lock (the watch must not
// call into a loader). Empty to end.
void WatchReads(std::function<void(const ReadEvent &)> watch);
// Called on the reader's thread after each read of a picture file's bytes by
// the decode of a read of the loaders (not of its header or its end): the
// file's path, the number of that open (from 1, never reused) and the bytes
// the decode has read so far. A watch that blocks holds the reader inside
// that read. Empty to end.
void WatchFileBytes(std::function<void(const QString &path, quint64 open, qint64 bytesRead)> watch);

} // namespace detail

} // namespace OperatorPicture

// Reads one picture at a time off the thread that owns it, on one thread of
// its own shared by every loader (so that reads never add up in memory, and
// never hold Qt's global pool, which the window's painting needs; a large
// picture's scale and conversion share its rows over threads of that step's
// own where the process may run on more than one processor), and hands it
// to the callback on the owner's thread, through its event loop. That thread
// runs while an application object lives and ends with it; a read asked
// with none waits for the next asked with one. A read whose thread cannot be
// made is handed back unreadable. Reads are
// made in the order asked, except that one someone waits to see (Need::Now,
// or Want) goes before every read not yet started, and a read under way
// that no one waits for is given up for it and made again after (also one
// read already, while it is scaled to each other size asked of it). Each loader
// marks its own read; one whose mark is taken back (Unwant) goes back behind
// the reads waited for. Loaders that ask for one file before its read
// starts, or while it is read whole or at their size, get it from one read,
// each at its own size; one that asks for the whole picture while it is
// read smaller has that read given up (unless only that read is waited for)
// and made again once for both. A new Load, a Cancel or the loader's end
// drops what was asked before: once they return, no callback of an earlier
// load runs.
class CPictureLoader : public QObject
{
public:
    using Done = std::function<void(const OperatorPicture::Picture &)>;
    enum class Need
    {
        Later, // read in its turn
        Now,   // someone waits to see it
    };

    explicit CPictureLoader(QObject *parent = nullptr);
    ~CPictureLoader() override;

    void Load(const QString &path, QSize scaledTo, Done done, Need need = Need::Later);
    // Someone now waits to see the picture being loaded: it is read next.
    void Want();
    // No one waits to see it any more: it is read in its turn, behind the
    // pictures waited for; not dropped.
    void Unwant();
    void Cancel();
    bool IsLoading() const { return m_job != nullptr; }

private:
    struct Job;
    void Deliver(const std::shared_ptr<Job> &job, const OperatorPicture::Picture &picture);

    std::shared_ptr<Job> m_job;
};
