#include "OperatorPictureParts.h"

namespace OperatorPicture::parts {

namespace {

// A picture file whose reads fail once its read is given up: the decoders
// stop at their next read of it (a JPEG's decoder ends the picture there).
class GivingUpFile : public QFile
{
public:
    GivingUpFile(const QString &path, const std::atomic<bool> *giveUp) : QFile(path), m_giveUp(giveUp) {}

protected:
    qint64 readData(char *data, qint64 most) override
    {
        if (m_giveUp && m_giveUp->load(std::memory_order_relaxed))
            return -1;
        return QFile::readData(data, most);
    }

private:
    const std::atomic<bool> *m_giveUp;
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
    return !(giveUp.load() && picture->outcome == Outcome::Unreadable);
}

} // namespace OperatorPicture::parts
