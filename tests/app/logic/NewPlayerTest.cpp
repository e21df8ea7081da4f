// The renderer between the decode ports and the panes: pictures given to a
// port on another thread reach a pane's drawing label converted at the size
// the label shows them (whole when the label is as large as the picture),
// only the newest one waits for the GUI thread, and every picture a label
// holds stays as it was converted while newer ones arrive.
#include "DecodeManager.h"
#include "DecodeSoftChannel.h"
#include "NewPlayer.h"
#include "PictureSink.h"
#include "WindowTokens.h"
#include "YV12ToRGB24.h"

#include "viewpane/MyLabel.h"
#include "TestThreads.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <new>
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

// Storage for one label that is unreadable while no label lives in it, so a
// use of a destroyed label faults in every build, sanitized or not.
class LabelStorage
{
public:
    LabelStorage()
        : m_bytes((sizeof(PictureCollector) + PageSize() - 1) / PageSize() * PageSize()),
          m_memory(mmap(nullptr, m_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~LabelStorage()
    {
        Destroy();
        if (m_memory != MAP_FAILED)
            munmap(m_memory, m_bytes);
    }
    LabelStorage(const LabelStorage &) = delete;
    LabelStorage &operator=(const LabelStorage &) = delete;

    bool Valid() const { return m_memory != MAP_FAILED; }
    void *Address() const { return m_memory; }
    PictureCollector *Build()
    {
        mprotect(m_memory, m_bytes, PROT_READ | PROT_WRITE);
        m_label = new (m_memory) PictureCollector;
        return m_label;
    }
    void Destroy()
    {
        if (!m_label)
            return;
        m_label->~PictureCollector();
        m_label = nullptr;
        mprotect(m_memory, m_bytes, PROT_NONE);
    }

private:
    static size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

    const size_t m_bytes;
    void *const m_memory;
    PictureCollector *m_label = nullptr;
};

void OnModuleThread(const std::function<void()> &work)
{
    std::thread module(work);
    module.join();
}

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
    // Handed over on the GUI thread, added on another, as the live view
    // module does: the window reaches the player through its queued slots.
    void *window = WindowTokens::Register(&label).Handle();
    std::thread module([&] { channel->AddHWnd(window, nullptr); });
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

    EXPECT_EQ(channel->RemoveHWnd(window, nullptr), 0);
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
    void *firstWindow = WindowTokens::Register(&first).Handle();
    void *secondWindow = WindowTokens::Register(&second).Handle();
    ScopedThread module([&] {
        one->AddHWnd(firstWindow, nullptr);
        two->AddHWnd(secondWindow, nullptr);
        one->RemoveHWnd(firstWindow, nullptr);
    });
    // Applied while the module may still run: no join orders them.
    EXPECT_TRUE(WaitUntil([&] {
        Drain();
        return m_player->WindowCount() == 1 && one->HWndSize() == 0;
    }));
    module.Join();
    Drain();
    EXPECT_EQ(m_player->WindowCount(), 1);
    EXPECT_EQ(two->RemoveHWnd(secondWindow, nullptr), 0);
    Drain();
    EXPECT_EQ(m_player->WindowCount(), 0);
}

TEST_F(Player, OnlyTheNewestPictureWaitsAndHeldPicturesAreNeverWrittenAgain)
{
    // Not shown: a widget's own size (640 x 480) is above the pictures'.
    PictureCollector keeper;
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(2);
    channel->AddHWnd(WindowTokens::Register(&keeper).Handle(), nullptr);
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
    EXPECT_EQ(channel->RemoveHWnd(WindowTokens::Register(&keeper).Handle(), nullptr), 0);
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
    channel->AddHWnd(WindowTokens::Register(&keeper).Handle(), nullptr);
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
    EXPECT_EQ(channel->RemoveHWnd(WindowTokens::Register(&keeper).Handle(), nullptr), 0);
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
    channel->AddHWnd(WindowTokens::Register(&keeper).Handle(), nullptr);
    Drain();
    std::vector<char> picture = NoisePicture(31);
    DeliverFromPluginThread(5, picture);
    Drain();
    ASSERT_FALSE(keeper.pictures.empty());
    ASSERT_FALSE(keeper.pictures.back().isNull());

    EXPECT_EQ(channel->RemoveHWnd(WindowTokens::Register(&keeper).Handle(), nullptr), 0);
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
    channel->AddHWnd(WindowTokens::Register(&keeper).Handle(), nullptr);
    Drain();
    std::vector<char> odd(47 * 21 * 3 / 2 + 64, 16);
    std::thread plugin([&] {
        DisPlayCallback(3, odd.data(), static_cast<long>(odd.size()), 47, 21, 0, 0, reinterpret_cast<long>(channel));
    });
    plugin.join();
    Drain();
    ASSERT_EQ(keeper.pictures.size(), 1u) << "only the first, empty, announcement";
    EXPECT_TRUE(keeper.pictures[0].isNull());
    EXPECT_EQ(channel->RemoveHWnd(WindowTokens::Register(&keeper).Handle(), nullptr), 0);
}

// A label handed to a port is destroyed while the port or the player may
// still hold changes for it, in every order with the module thread's add,
// a removal on the module or the GUI thread and the player's turn: nothing
// reads the destroyed label (its storage is unreadable by then). A new label
// built in the same storage is then shown, and the old one's late removal
// leaves it.
TEST_F(Player, ADestroyedLabelIsNeverUsedNorTakenForANewOneInItsPlace)
{
    enum Step { Add, RemoveOnModule, RemoveOnGui, Destroy, Apply, Picture };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"destroyed before the module adds it", {Destroy, Add, Apply}},
        {"destroyed before the player applies the add", {Add, Destroy, Apply}},
        {"destroyed while shown", {Add, Apply, Picture, Destroy, Picture, Apply}},
        {"removed on the module thread, then destroyed", {Add, RemoveOnModule, Destroy, Apply}},
        {"destroyed, then removed on the module thread", {Add, Destroy, RemoveOnModule, Apply}},
        {"removed on the GUI thread, then destroyed", {Add, RemoveOnGui, Destroy, Apply}},
        {"destroyed, then removed on the GUI thread", {Add, Destroy, RemoveOnGui, Apply}},
        {"destroyed while shown, removed late", {Add, Apply, Picture, Destroy, Picture, RemoveOnModule, Apply}},
    };
    int port = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++port;
        CDecodeChannel *channel = CDecodeManager::Instance()->Channel(port);
        LabelStorage storage;
        ASSERT_TRUE(storage.Valid());
        void *old = WindowTokens::Register(storage.Build()).Handle();
        std::vector<char> picture = NoisePicture(static_cast<unsigned>(port));
        for (Step step : c.steps) {
            switch (step) {
            case Add:
                OnModuleThread([&] { channel->AddHWnd(old, nullptr); });
                break;
            case RemoveOnModule:
                OnModuleThread([&] { channel->RemoveHWnd(old, nullptr); });
                break;
            case RemoveOnGui:
                channel->RemoveHWnd(old, nullptr);
                break;
            case Destroy:
                storage.Destroy();
                break;
            case Apply:
                Drain();
                break;
            case Picture:
                DeliverFromPluginThread(port, picture);
                break;
            }
        }
        Drain();
        EXPECT_EQ(m_player->WindowCount(), 0);

        PictureCollector *fresh = storage.Build();
        ASSERT_EQ(static_cast<void *>(fresh), storage.Address());
        void *window = WindowTokens::Register(fresh).Handle();
        EXPECT_NE(window, old);
        OnModuleThread([&] { channel->AddHWnd(window, nullptr); });
        Drain();
        OnModuleThread([&] { channel->RemoveHWnd(old, nullptr); });
        Drain();
        DeliverFromPluginThread(port, picture);
        Drain();
        EXPECT_EQ(m_player->WindowCount(), 1);
        EXPECT_TRUE(channel->IsHWndExist(window));
        ASSERT_FALSE(fresh->pictures.empty());
        EXPECT_EQ(fresh->pictures.back(), Expected(picture));
        EXPECT_EQ(channel->RemoveHWnd(window, nullptr), 0);
        Drain();
    }
}

#include "NewPlayerTest.moc"
