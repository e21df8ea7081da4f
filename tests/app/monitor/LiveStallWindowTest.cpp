// The live page when the device's stream stalls and comes back with what
// piled up, as a network stall does: the simulator is frozen and thawed. It
// plays a stream whose every picture differs from every other, so a picture
// a pane was handed says which frame it is; the test judges which pictures
// the pane showed, never how long anything took.
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "LiveWindow.h"

#include <QCryptographicHash>

#include <csignal>
#include <mutex>
#include <thread>

using namespace apptest;

namespace {

// Passes every call on to the program's renderer and notes, for each picture
// handed to a window, which frame of the stream it is.
class PictureWitness : public IWndRenderer
{
public:
    void Watch(IWndRenderer *renderer) { m_next = renderer; }

    void addWindow(_WNDINFO *wnd) override { m_next.load()->addWindow(wnd); }
    void play(_WNDINFO *wnd) override { m_next.load()->play(wnd); }
    void pause(_WNDINFO *wnd, int flag) override { m_next.load()->pause(wnd, flag); }
    int stop(_WNDINFO *wnd) override { return m_next.load()->stop(wnd); }
    void removeWindow(_WNDINFO *wnd) override { m_next.load()->removeWindow(wnd); }
    int SetDataWidthHeight(_WNDINFO *wnd, int width, int height) override
    {
        m_width = width;
        m_height = height;
        return m_next.load()->SetDataWidthHeight(wnd, width, height);
    }
    int inputData(_WNDINFO *wnd, const char *picture, int size) override
    {
        // The window gets YV12; the reference hashes Y, U, V.
        const qsizetype luma = qsizetype(m_width) * m_height;
        if (luma > 0 && size >= luma * 3 / 2) {
            QCryptographicHash md5(QCryptographicHash::Md5);
            md5.addData(QByteArrayView(picture, luma));
            md5.addData(QByteArrayView(picture + luma * 5 / 4, luma / 4));
            md5.addData(QByteArrayView(picture + luma, luma / 4));
            const long frame = FrameOf(md5.result().toHex().toStdString());
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
        }
        return m_next.load()->inputData(wnd, picture, size);
    }
    void SetDisplayRegion(_WNDINFO *wnd, QPoint from, QPoint to, bool on) override
    {
        m_next.load()->SetDisplayRegion(wnd, from, to, on);
    }
    void RectangleRegion(_WNDINFO *wnd, QPoint from, QPoint to) override
    {
        m_next.load()->RectangleRegion(wnd, from, to);
    }

    // The frames of the pictures handed over so far (-1: none of the stream's).
    std::vector<long> Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    long FrameOf(const std::string &md5) const
    {
        const auto it = std::find(m_reference.begin(), m_reference.end(), md5);
        return it == m_reference.end() ? -1 : static_cast<long>(it - m_reference.begin());
    }

    const std::vector<std::string> m_reference = wdtest::ReadFrameMd5("vcif_40s.framemd5");
    std::atomic<IWndRenderer *> m_next{nullptr};
    std::atomic<int> m_width{0}, m_height{0};
    std::mutex m_mutex;
    std::vector<long> m_frames;
};

// Never destroyed: a decode port may still hand it a picture after the test.
PictureWitness &Witness()
{
    static auto *witness = new PictureWitness;
    return *witness;
}

class LiveStall : public LivePage
{
protected:
    void Arrange() override { simArgs.back() = wdtest::FixturePath("vcif_40s_alaw_B.frm"); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LivePage::SetUp());
        m_renderer = CDecodeManager::Renderer();
        ASSERT_NE(m_renderer, nullptr);
        Witness().Watch(m_renderer);
        CDecodeManager::SetRenderer(&Witness());
    }
    void TearDown() override
    {
        CDecodeManager::SetRenderer(m_renderer);
        LivePage::TearDown();
    }

    IWndRenderer *m_renderer = nullptr;
};

} // namespace

// The device freezes for five seconds and then sends everything that fell
// due at once. The pane shows at most about a second's worth of that backlog
// and comes to what the device sends now; it does not play the backlog at
// the stream's pace, which kept it behind by the length of the stall.
TEST_F(LiveStall, AfterTheDeviceStallsThePaneSkipsWhatPiledUpAndShowsWhatComesNow)
{
    constexpr long kRate = 25, kStream = 1000;
    constexpr auto kStall = std::chrono::seconds(5);
    Display()->slot_setActiveWnd(0);
    DoubleClick(ChannelItem(0));
    ASSERT_TRUE(WaitForPicture(0)) << "no picture in the pane";
    ASSERT_TRUE(WaitFor([] { return Witness().Frames().size() >= size_t(2 * kRate); }));

    sim.Kill(SIGSTOP);
    // The length of the stall, not a wait for anything.
    std::this_thread::sleep_for(kStall);
    const size_t before = Witness().Frames().size();
    sim.Kill(SIGCONT);
    ASSERT_TRUE(WaitFor([&] { return Witness().Frames().size() >= before + size_t(3 * kRate); }, 60000))
        << "the pane stopped showing pictures";

    const std::vector<long> frames = Witness().Frames();
    const long last = frames[before - 1];
    ASSERT_GE(last, 0) << "a picture before the stall is none of the stream's";
    // Pictures of what fell due during the stall that lie more than a second
    // before its end (the simulator loops the stream).
    const long dueSeconds = std::chrono::duration_cast<std::chrono::seconds>(kStall).count();
    size_t behind = 0;
    bool now = false;
    for (size_t i = before; i < frames.size(); ++i) {
        ASSERT_GE(frames[i], 0) << "picture " << i << " is none of the stream's";
        const long ahead = (frames[i] - last + kStream) % kStream;
        if (ahead < (dueSeconds - 1) * kRate)
            ++behind;
        else
            now = true;
    }
    EXPECT_LE(behind, size_t(kRate + 6)) << "the pane played what piled up";
    EXPECT_TRUE(now) << "the pane never came to what the device sends now";
    int starts = 0;
    for (const std::string &line : sim.TraceLines())
        starts += line.find(" action=start ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(starts, 1) << "the stream started again: its pictures say nothing of a skip";
}
