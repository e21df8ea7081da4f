#pragma once
// What the tests of the reader of operators' pictures share: the colours of
// their plans, a read through a loader, the screen's form as Qt gives it,
// and every thread of Qt's global pool held.

#include "EventWait.h"
#include "OperatorPicture.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace operator_picture_test {

inline const QColor kGround(236, 232, 222);
inline const QColor kMark(200, 30, 40);
// Larger than a list icon or a photo frame on both sides.
inline const QSize kPast(2100, 2000);
inline const QRect kMarkRect(1500, 1200, 300, 200);

// What a CPictureLoader hands back for a picture, at a size asked for.
inline std::optional<OperatorPicture::Picture> Loaded(const QString &path, QSize scaledTo)
{
    CPictureLoader loader;
    std::optional<OperatorPicture::Picture> handed;
    loader.Load(path, scaledTo, [&handed](const OperatorPicture::Picture &picture) { handed = picture; });
    if (!wdtest::RunEventsUntil([&handed] { return handed.has_value(); }, 120000))
        return std::nullopt;
    return handed;
}

// The image in the screen's form, as the reader hands it back.
inline QImage ScreenForm(QImage image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a channel, averaged over the picture, between
// two images of one size.
inline double MeanChannelDifference(const QImage &seen, const QImage &wanted)
{
    const QImage a = seen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = wanted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum[4] = {};
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum[0] += std::abs(qRed(p[x]) - qRed(q[x]));
            sum[1] += std::abs(qGreen(p[x]) - qGreen(q[x]));
            sum[2] += std::abs(qBlue(p[x]) - qBlue(q[x]));
            sum[3] += std::abs(qAlpha(p[x]) - qAlpha(q[x]));
        }
    }
    return *std::max_element(std::begin(sum), std::end(sum)) / std::max(1.0, double(a.width()) * a.height());
}

// What loaders were handed, by the file's name.
struct Handed
{
    std::map<QString, OperatorPicture::Picture> pictures;
    CPictureLoader::Done For(const QString &name)
    {
        return [this, name](const OperatorPicture::Picture &picture) { pictures[name] = picture; };
    }
};

// Every thread of Qt's global pool held while it lives (as the window's
// painting holds them while it waits for its pieces), until let go.
class HeldPool
{
public:
    HeldPool() : m_held(std::make_shared<Held>())
    {
        // The tasks capture nothing: what a task reads is handed to it under
        // a lock of the test's own, which the thread sanitizer sees (Qt hands
        // a task to its pool under a lock of Qt's, which it does not).
        {
            std::lock_guard<std::mutex> lock(HandOver().mutex);
            HandOver().held = m_held;
        }
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([] {
                std::shared_ptr<Held> held;
                {
                    std::lock_guard<std::mutex> lock(HandOver().mutex);
                    held = HandOver().held;
                }
                std::unique_lock<std::mutex> lock(held->mutex);
                ++held->holding;
                held->changed.notify_all();
                held->changed.wait(lock, [&held] { return held->done; });
            });
        std::unique_lock<std::mutex> lock(m_held->mutex);
        m_holding = m_held->changed.wait_for(lock, std::chrono::minutes(2),
                                             [this, threads] { return m_held->holding == threads; });
    }
    ~HeldPool() { LetGo(); }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    bool Holding() const { return m_holding; }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_held->mutex);
            m_held->done = true;
        }
        m_held->changed.notify_all();
        QThreadPool::globalInstance()->waitForDone();
        std::lock_guard<std::mutex> lock(HandOver().mutex);
        if (HandOver().held == m_held)
            HandOver().held.reset();
    }

private:
    struct Held
    {
        std::mutex mutex;
        std::condition_variable changed;
        int holding = 0;
        bool done = false;
    };
    // The holder the tasks started last take.
    struct Slot
    {
        std::mutex mutex;
        std::shared_ptr<Held> held;
    };
    static Slot &HandOver()
    {
        static Slot slot;
        return slot;
    }
    std::shared_ptr<Held> m_held;
    bool m_holding = false;
};

} // namespace operator_picture_test
