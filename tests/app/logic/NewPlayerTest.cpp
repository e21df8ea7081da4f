// The renderer between the decode ports and the panes: pictures given to a
// port on another thread reach a pane's drawing label converted at the size
// the label shows them (whole when the label is as large as the picture),
// only the newest one waits for the GUI thread, and every picture a label
// holds stays as it was converted while newer ones arrive.
#include "DecodeManager.h"
#include "DecodeSoftChannel.h"
#include "NewPlayer.h"
#include "PictureSink.h"
#include "YV12ToRGB24.h"

#include "viewpane/MyLabel.h"
#include "TestThreads.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 20;

std::vector<char> NoisePicture(unsigned seed)
{
    std::vector<char> yv12(kWidth * kHeight * 3 / 2);
    std::mt19937 gen(seed);
    for (char &b : yv12)
        b = static_cast<char>(gen());
    return yv12;
}

// What the label should show: the converter's output for the picture, U
// taken from the third plane and V from the second, in the 32-bit pixels
// the renderer hands over.
QImage Expected(const std::vector<char> &yv12)
{
    QImage image(kWidth, kHeight, QImage::Format_BGR888);
    const auto *y = reinterpret_cast<const unsigned char *>(yv12.data());
    const int luma = kWidth * kHeight;
    YV12ToRGB24DI_xme(image.bits(), static_cast<int>(image.bytesPerLine()), y, y + luma * 5 / 4, y + luma, kWidth,
                      kWidth / 2, kWidth, kHeight);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The whole conversion scaled to size by the nearest pixel, as the label
// scales a picture larger than itself, in 32-bit pixels.
QImage Nearest(const QImage &whole, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y, whole.pixel(x * whole.width() / size.width(), y * whole.height() / size.height()));
    return out;
}

// Hands a picture to a port the way the play plug-in does, on a thread of its own.
void DeliverFromPluginThread(int port, std::vector<char> &picture)
{
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(port);
    std::thread plugin([&] {
        DisPlayCallback(port, picture.data(), static_cast<long>(picture.size()), kWidth, kHeight, 0, 0,
                        reinterpret_cast<long>(channel));
    });
    plugin.join();
}

void Drain()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window that keeps every picture it is handed, as a label keeps its last.
class PictureCollector : public QWidget, public IPictureSink
{
    Q_OBJECT
    Q_INTERFACES(IPictureSink)
public:
    std::vector<QImage> pictures;
public slots:
    void slot_BufferChange(const QImage &picture) override { pictures.push_back(picture); }
};

class Player : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_player = NewPlayer::Instance();
        // Other tests of this program put renderers of their own in.
        CDecodeManager::SetRenderer(m_player);
        ASSERT_TRUE(CDecodeManager::Instance()->CreateDecodeChannels(80));
    }
    void TearDown() override
    {
        CDecodeManager::UnInstance();
        Drain();
        EXPECT_EQ(m_player->WindowCount(), 0) << "every window left with its port";
    }
    NewPlayer *m_player = nullptr;
};

} // namespace

TEST_F(Player, APictureReachesTheLabelConverted)
{
    QMyLabel label;
    label.resize(kWidth, kHeight);
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(1);
    // Added on another thread, as the live view module does: the window
    // reaches the player through its queued slots.
    std::thread module([&] { channel->AddHWnd(static_cast<QObject *>(&label), nullptr); });
    module.join();
    EXPECT_EQ(m_player->WindowCount(), 0);
    Drain();
    EXPECT_EQ(m_player->WindowCount(), 1);

    std::vector<char> picture = NoisePicture(3);
    DeliverFromPluginThread(1, picture);
    Drain();
    // The label draws its picture 2 pixels in, at its own size.
    const QImage shown = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = Expected(picture).convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < kHeight - 2; ++y)
        for (int x = 0; x < kWidth - 2; ++x)
            differing += shown.pixel(x + 2, y + 2) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);

    EXPECT_EQ(channel->RemoveHWnd(static_cast<QObject *>(&label), nullptr), 0);
    Drain();
    EXPECT_EQ(m_player->WindowCount(), 0);
}

// Windows of two ports added, and one removed again, by a module thread
// that is still running while the GUI thread takes the changes: they arrive
// in the order asked, and each record reaches the GUI thread intact.
TEST_F(Player, WindowChangesFromARunningModuleThreadArriveInOrder)
{
    QMyLabel first, second;
    CDecodeChannel *one = CDecodeManager::Instance()->Channel(2);
    CDecodeChannel *two = CDecodeManager::Instance()->Channel(3);
    ScopedThread module([&] {
        one->AddHWnd(static_cast<QObject *>(&first), nullptr);
        two->AddHWnd(static_cast<QObject *>(&second), nullptr);
        one->RemoveHWnd(static_cast<QObject *>(&first), nullptr);
    });
    // Applied while the module may still run: no join orders them.
    EXPECT_TRUE(WaitUntil([&] {
        Drain();
        return m_player->WindowCount() == 1 && one->HWndSize() == 0;
    }));
    module.Join();
    Drain();
    EXPECT_EQ(m_player->WindowCount(), 1);
    EXPECT_EQ(two->RemoveHWnd(static_cast<QObject *>(&second), nullptr), 0);
    Drain();
    EXPECT_EQ(m_player->WindowCount(), 0);
}

TEST_F(Player, OnlyTheNewestPictureWaitsAndHeldPicturesAreNeverWrittenAgain)
{
    // Not shown: a widget's own size (640 x 480) is above the pictures'.
    PictureCollector keeper;
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(2);
    channel->AddHWnd(static_cast<QObject *>(&keeper), nullptr);
    Drain();
    ASSERT_EQ(keeper.pictures.size(), 1u);
    EXPECT_TRUE(keeper.pictures[0].isNull()) << "no picture before the first is decoded: the pane stays idle";

    // Pictures arrive while the GUI thread is busy: the window gets the
    // newest only, not the size change's blanks nor the others.
    std::vector<std::vector<char>> pictures;
    for (unsigned i = 0; i < 6; ++i) {
        pictures.push_back(NoisePicture(10 + i));
        DeliverFromPluginThread(2, pictures.back());
    }
    Drain();
    ASSERT_EQ(keeper.pictures.size(), 2u);
    EXPECT_EQ(keeper.pictures[1], Expected(pictures[5]));

    // One at a time, each is handed over; the window keeps them all, and
    // none of its buffers is written while it holds them.
    for (unsigned i = 0; i < 6; ++i) {
        DeliverFromPluginThread(2, pictures[i]);
        Drain();
    }
    ASSERT_EQ(keeper.pictures.size(), 8u);
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(keeper.pictures[i + 2], Expected(pictures[i])) << i;
    EXPECT_EQ(keeper.pictures[1], Expected(pictures[5]));

    // A removed window is told it has no picture, and takes no more.
    EXPECT_EQ(channel->RemoveHWnd(static_cast<QObject *>(&keeper), nullptr), 0);
    DeliverFromPluginThread(2, pictures[0]);
    Drain();
    ASSERT_EQ(keeper.pictures.size(), 9u);
    EXPECT_TRUE(keeper.pictures.back().isNull());
}

// A shown label smaller than the picture gets it at its own size, sampled
// from the whole conversion; each side the label grows to the picture's is
// kept whole, and a label as large as the picture or larger (maximised)
// gets the exact whole picture again, in the painter's 32-bit pixels.
TEST_F(Player, PicturesAreConvertedAtTheLabelsSize)
{
    PictureCollector keeper;
    keeper.resize(24, 10);
    keeper.show();
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(4);
    channel->AddHWnd(static_cast<QObject *>(&keeper), nullptr);
    Drain();
    const std::vector<char> picture = NoisePicture(21);
    const QImage whole = Expected(picture);
    struct Step
    {
        QSize label;
        QSize shown;
        bool exact; // the whole 24-bit conversion
    };
    const Step steps[] = {
        {{24, 10}, {24, 10}, false},
        {{48, 7}, {48, 7}, false},
        {{31, 40}, {31, 20}, false},
        {{48, 20}, {48, 20}, true},
        {{1920, 1080}, {48, 20}, true},
        {{13, 5}, {13, 5}, false},
    };
    for (const Step &step : steps) {
        keeper.resize(step.label);
        std::vector<char> copy = picture;
        DeliverFromPluginThread(4, copy);
        Drain();
        ASSERT_FALSE(keeper.pictures.empty());
        const QImage &got = keeper.pictures.back();
        ASSERT_EQ(got.size(), step.shown) << step.label.width() << "x" << step.label.height();
        EXPECT_EQ(got.format(), QImage::Format_RGB32);
        if (step.exact)
            EXPECT_EQ(got, whole);
        else
            EXPECT_EQ(got, Nearest(whole, step.shown)) << step.label.width() << "x" << step.label.height();
    }
    EXPECT_EQ(channel->RemoveHWnd(static_cast<QObject *>(&keeper), nullptr), 0);
}

// A pane's window leaves its port while the label stays on screen and is
// resized before the player's window object is deleted (going full screen
// lays every pane out again): the label's resize reaches a window that is
// still whole.
TEST_F(Player, ALabelResizedAfterItsWindowLeftItsPortIsLeftAlone)
{
    PictureCollector keeper;
    keeper.resize(24, 10);
    keeper.show();
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(5);
    channel->AddHWnd(static_cast<QObject *>(&keeper), nullptr);
    Drain();
    std::vector<char> picture = NoisePicture(31);
    DeliverFromPluginThread(5, picture);
    Drain();
    ASSERT_FALSE(keeper.pictures.empty());
    ASSERT_FALSE(keeper.pictures.back().isNull());

    EXPECT_EQ(channel->RemoveHWnd(static_cast<QObject *>(&keeper), nullptr), 0);
    // The removal applied; the window object's deletion still waits.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_player->WindowCount(), 0);
    keeper.resize(200, 90);
    Drain();
    ASSERT_FALSE(keeper.pictures.empty());
    EXPECT_TRUE(keeper.pictures.back().isNull());
}

TEST_F(Player, OddAndShortPicturesAreNotDrawn)
{
    PictureCollector keeper;
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(3);
    channel->AddHWnd(static_cast<QObject *>(&keeper), nullptr);
    Drain();
    std::vector<char> odd(47 * 21 * 3 / 2 + 64, 16);
    std::thread plugin([&] {
        DisPlayCallback(3, odd.data(), static_cast<long>(odd.size()), 47, 21, 0, 0, reinterpret_cast<long>(channel));
    });
    plugin.join();
    Drain();
    ASSERT_EQ(keeper.pictures.size(), 1u) << "only the first, empty, announcement";
    EXPECT_TRUE(keeper.pictures[0].isNull());
    EXPECT_EQ(channel->RemoveHWnd(static_cast<QObject *>(&keeper), nullptr), 0);
}

#include "NewPlayerTest.moc"
