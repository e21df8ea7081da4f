#include "OperatorPictureParts.h"

#include <mutex>

namespace OperatorPicture::parts {

namespace {

std::mutex g_bytesWatchMutex;
std::function<void(const QString &, quint64, qint64)> g_bytesWatch;
std::atomic<quint64> g_opens{0};

// A picture file whose reads fail once its read is given up: Qt's decoders
// stop at their next read of it (the JPEG decoder looks at the give-up
// itself, between rows).
class GivingUpFile : public DecodedFile
{
public:
    GivingUpFile(const QString &path, const std::atomic<bool> *giveUp)
        : DecodedFile(path), m_path(path), m_giveUp(giveUp)
    {
    }
    void DecodeStarts() override { m_decoding = true; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        // Its header and its end are read before the decode, under a lock
        // of Qt's readers' own: the decode's watch is not told of them.
        const bool givenUp = m_decoding ? GivenUpAt(detail::Step::Decode, m_giveUp)
                                        : m_giveUp && m_giveUp->load(std::memory_order_relaxed);
        const qint64 got = givenUp ? -1 : QFile::readData(data, most);
        if (!m_decoding)
            return got;
        if (got > 0)
            m_bytesRead += got;
        std::function<void(const QString &, quint64, qint64)> watch;
        {
            std::lock_guard<std::mutex> lock(g_bytesWatchMutex);
            watch = g_bytesWatch;
        }
        if (watch)
            watch(m_path, m_open, m_bytesRead);
        return got;
    }

private:
    // Once open, the file's own name is empty: it is opened on a descriptor.
    const QString m_path;
    const std::atomic<bool> *m_giveUp;
    const quint64 m_open = ++g_opens;
    bool m_decoding = false;
    qint64 m_bytesRead = 0; // by the decode
};

} // namespace

// As Read; false, when giveUp was set while it was read, for a read to be
// made again.
bool ReadUnlessGivenUp(const QString &path, QSize scaledTo, const std::atomic<bool> &giveUp, Picture *picture)
{
    // Opened once for its header, its end and its data.
    GivingUpFile file(path, &giveUp);
    OpenToRead(file);
    const Assessed assessed = Assess(file);
    const QSize target = scaledTo.isValid() ? scaledTo : KeptSize(assessed.checked.size);
    *picture = ReadAs(file, assessed, target, ChosenWay(assessed, target), &giveUp);
    // Given up after its image exists, it is made again all the same: a
    // read that is given up never counts as ended.
    return !giveUp.load();
}

} // namespace OperatorPicture::parts

namespace OperatorPicture::detail {

void WatchFileBytes(std::function<void(const QString &path, quint64 open, qint64 bytesRead)> watch)
{
    std::lock_guard<std::mutex> lock(parts::g_bytesWatchMutex);
    parts::g_bytesWatch = std::move(watch);
}

} // namespace OperatorPicture::detail
