// Feeds arbitrary bytes to the operator picture reader's JPEG decoder as the
// reader hands it a file: at the picture's own size or at a size asked (each
// eighth the library decodes at, and larger than the picture), the file's
// reads coming in pieces, and the read given up during one of them, as the
// input chooses (JpegFuzzInput.h). The decoder looks at the give-up between
// reads, scans and bands of rows: it stops at the first it meets after.
#include "JpegFuzzInput.h"
#include "OperatorPictureParts.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The most pixels a picture decoded here may have. The reader's caller
// refuses one whose header names more than the program can hold
// (OperatorPicture::kMostPixels), far more than a fuzzing run holds.
constexpr qint64 kMostFuzzedPixels = 1 << 20;

// The file as the reader's device: each read gives at most piece bytes (all
// it is asked for when 0) and sets the give-up during read number giveUpAt.
// Once given up, its reads fail, as the reader's file's do.
class PiecesFile : public QIODevice
{
public:
    PiecesFile(const char *data, qint64 size, qint64 piece, unsigned giveUpAt, std::atomic<bool> *giveUp)
        : m_data(data), m_size(size), m_piece(piece), m_giveUpAt(giveUpAt), m_giveUp(giveUp)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *into, qint64 most) override
    {
        if (m_giveUp->load())
            return -1;
        if (++m_reads == m_giveUpAt)
            m_giveUp->store(true);
        qint64 count = std::min(most, m_size - m_at);
        if (m_piece > 0)
            count = std::min(count, m_piece);
        if (count <= 0)
            return 0;
        std::memcpy(into, m_data + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const char *m_data;
    const qint64 m_size;
    const qint64 m_piece;
    const unsigned m_giveUpAt;
    std::atomic<bool> *m_giveUp;
    unsigned m_reads = 0;
    qint64 m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool once = [] {
        // Qt's allocation bound, which the decoder keeps: low, so that a
        // small picture meets it too.
        QImageReader::setAllocationLimit(1);
        // The library's warnings, one or more an input.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)once;
    if (size < kJpegFuzzChoiceBytes)
        return 0;
    const JpegFuzzChoices choices = JpegFuzzChoicesOf(data);
    const char *file = reinterpret_cast<const char *>(data + kJpegFuzzChoiceBytes);
    const qint64 fileSize = qint64(size - kJpegFuzzChoiceBytes);

    // The size the header names, as the reader's look at it before the
    // decode reads it (Qt's reader). A file whose header it cannot read is
    // decoded too: the file may change between the look and the decode.
    QByteArray bytes = QByteArray::fromRawData(file, qsizetype(fileSize));
    QBuffer buffer(&bytes);
    QSize named;
    {
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoDetectImageFormat(false);
        named = reader.size();
    }
    if (named.isValid() && qint64(named.width()) * named.height() > kMostFuzzedPixels)
        return 0;

    QSize scaledTo;
    if (choices.scale != 0) {
        const QSize of = named.isValid() ? named : QSize(64, 64);
        const int times = choices.scale & 0x40 ? 2 : 1;
        scaledTo = QSize(std::max(1, of.width() * (1 + (choices.scale & 7)) * times / 8),
                         std::max(1, of.height() * (1 + (choices.scale >> 3 & 7)) * times / 8));
    }
    std::atomic<bool> giveUp{false};
    PiecesFile device(file, fileSize, choices.piece, choices.giveUpAt, &giveUp);
    const QImage image =
        OperatorPicture::parts::ReadJpeg(device, scaledTo, choices.giveUpAt != 0 ? &giveUp : nullptr);

    // What it hands back is of the size asked, else of the picture's own, in
    // one of the two forms it decodes into.
    if (!image.isNull()) {
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_Grayscale8)
            std::abort();
        const QSize expected = scaledTo.isValid() ? scaledTo : named;
        if (expected.isValid() && image.size() != expected)
            std::abort();
    }
    return 0;
}
