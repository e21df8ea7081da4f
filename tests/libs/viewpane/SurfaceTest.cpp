// The video surface: mouse PTZ, dead zone, wheel zoom, region drags, the
// cursor, and what it paints (border, message, pictures handed over by a
// renderer, on the GUI thread or from another).

#include "JoinGuard.h"
#include "viewpane/MyLabel.h"
#include "PaneTestUtil.h"
#include "SubWidget.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Command = std::pair<int, int>; // command, type

const QColor kFill(10, 200, 30);

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(m_tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"),
                                    {{"ViewPane_Widget/flushColor", "10:200:30"}}));
        m_host.resize(700, 400);
        m_surface = new QSubWidget(&m_host, 7);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
        SetLabelSize(QSize(400, 300));
        m_commands = std::make_unique<QSignalSpy>(m_surface, &QSubWidget::sig_sendPtzCommand);
    }

    // The surface sized so that its label (1 pixel in on every side) has size.
    void SetLabelSize(const QSize &size)
    {
        m_surface->setGeometry(20, 20, size.width() + 2, size.height() + 2);
        QCoreApplication::processEvents();
        ASSERT_EQ(Label()->size(), size);
    }

    QMyLabel *Label() const { return m_surface->GetLabel(); }

    // The commands emitted since the last call.
    std::vector<Command> Commands()
    {
        std::vector<Command> out;
        for (const QList<QVariant> &args : *m_commands)
            out.emplace_back(args.at(0).toInt(), args.at(1).toInt());
        m_commands->clear();
        return out;
    }

    void Press(QPoint at) { QTest::mousePress(Label(), Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(Label(), Qt::LeftButton, {}, at); }
    void Move(QPoint at) { QTest::mouseMove(Label(), at); }

    void Wheel(int deltaY)
    {
        QWheelEvent event(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Label(), &event);
    }

    // Waits, with a deadline, until the spy holds count signals.
    static bool WaitFor(QSignalSpy &spy, qsizetype count)
    {
        QElapsedTimer deadline;
        deadline.start();
        while (spy.size() < count && deadline.elapsed() < 10000)
            spy.wait(50);
        return spy.size() >= count;
    }

    QImage Grab() const { return m_surface->grab().toImage(); }

    PaneSkinTree m_tree;
    QWidget m_host;
    QSubWidget *m_surface = nullptr;
    std::unique_ptr<QSignalSpy> m_commands;
};

} // namespace

TEST(PtzDirection, EightSectorsAroundTheCentre)
{
    const struct {
        long dx, dy;
        int command;
    } cases[] = {
        {50, 10, 4},
        {50, 40, 8},
        {10, 100, 2},
        {-50, 10, 3},
        {-50, 40, 6},
        {-10, 100, 2},
        {-50, -10, 3},
        {-50, -40, 5},
        {-10, -100, 1},
        {50, -10, 4},
        {50, -40, 7},
        {10, -100, 1},
        {0, 5, 2},
        {0, -5, 1},
        {5, 0, 4},
        {-5, 0, 3},
        {0, 0, 3},
        // Just either side of 22.5° and 67.5°.
        {1000, 414, 4},
        {1000, 415, 8},
        {1000, 2414, 8},
        {1000, 2415, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QSubWidget::ConfirmDirectOfMouse(c.dx, c.dy), c.command) << c.dx << ", " << c.dy;
}

TEST_F(SurfaceTest, HeldMovesStartAndStopDirections)
{
    m_surface->RectangleOrSimulate(1);
    // Centre (200, 150), dead zone 40 x 30.
    enum What { kMove, kPress, kRelease };
    const struct {
        What what;
        QPoint at;
        std::vector<Command> emitted;
    } steps[] = {
        {kMove, {250, 160}, {}}, // hovering only turns the cursor
        {kMove, {200, 150}, {}},
        {kPress, {200, 150}, {{0, 0}}}, // a press in the dead zone sends 0
        {kMove, {240, 180}, {}},        // the dead zone's corner
        {kMove, {250, 160}, {{4, 0}}},
        {kMove, {260, 150}, {}}, // same direction
        {kMove, {250, 190}, {{4, 1}, {8, 0}}},
        {kMove, {210, 250}, {{8, 1}, {2, 0}}},
        {kMove, {200, 160}, {{2, 1}}}, // back into the dead zone
        {kMove, {100, 50}, {{5, 0}}},
        {kMove, {-5, 50}, {{5, 1}}},   // out of the label: stop at once
        {kMove, {100, 250}, {{6, 0}}}, // back in while held
        {kRelease, {100, 250}, {{6, 1}}},
        {kMove, {300, 50}, {}},
    };
    for (const auto &s : steps) {
        if (s.what == kMove)
            Move(s.at);
        else if (s.what == kPress)
            Press(s.at);
        else
            Release(s.at);
        EXPECT_EQ(Commands(), s.emitted) << s.at.x() << ", " << s.at.y();
    }
}

TEST_F(SurfaceTest, APressStartsTheDirectionUnderTheCursor)
{
    m_surface->RectangleOrSimulate(1);
    Move(QPoint(300, 150));
    Press(QPoint(300, 150));
    Release(QPoint(300, 150));
    EXPECT_EQ(Commands(), (std::vector<Command>{{4, 0}, {4, 1}}));
    EXPECT_EQ(Label()->cursor().shape(), Qt::ArrowCursor) << "no cursor pictures in this skin";

    // Without PTZ mode nothing is sent.
    m_surface->RectangleOrSimulate(0);
    Move(QPoint(100, 150));
    Press(QPoint(100, 150));
    Release(QPoint(100, 150));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(SurfaceTest, EndingPtzModeStopsARunningMovement)
{
    m_surface->RectangleOrSimulate(1);
    Press(QPoint(200, 150));
    Move(QPoint(300, 150));
    EXPECT_EQ(Commands(), (std::vector<Command>{{0, 0}, {4, 0}}));
    m_surface->Refresh();
    EXPECT_EQ(Commands(), (std::vector<Command>{{4, 1}}));
    Release(QPoint(300, 150));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(SurfaceTest, CursorPictures)
{
    ASSERT_TRUE(m_tree.WritePicture(QStringLiteral("Resources/icons/ptzup.png"), Qt::yellow, QSize(16, 16)));
    ASSERT_TRUE(
        m_tree.WritePicture(QStringLiteral("Resources/icons/window_Drag.png"), Qt::yellow, QSize(16, 16)));
    const struct {
        int code;
        Qt::CursorShape shape;
    } cases[] = {
        {1, Qt::BitmapCursor},        {11, Qt::BitmapCursor},
        {12, Qt::PointingHandCursor}, {2, Qt::ArrowCursor}, // no picture in the skin
        {99, Qt::ArrowCursor},        {-1, Qt::ArrowCursor},
    };
    for (const auto &c : cases) {
        m_surface->MouseStyle(c.code);
        EXPECT_EQ(Label()->cursor().shape(), c.shape) << c.code;
    }
    m_surface->MouseStyle(1);
    EXPECT_EQ(Label()->cursor().pixmap().size(), QSize(16, 16));
    EXPECT_EQ(Label()->cursor().hotSpot(), QPoint(8, 8));
}

TEST_F(SurfaceTest, WheelZoomInStopsWhenTheWheelRests)
{
    m_surface->RectangleOrSimulate(1);
    QElapsedTimer sinceLastStep;
    for (int i = 0; i < 3; ++i) {
        Wheel(120);
        sinceLastStep.start();
    }
    EXPECT_EQ(Commands(), (std::vector<Command>{{9, 0}}));
    ASSERT_TRUE(WaitFor(*m_commands, 1));
    EXPECT_GE(sinceLastStep.elapsed(), 10);
    EXPECT_EQ(Commands(), (std::vector<Command>{{9, 1}}));

    // Turning down while zooming in swaps the zoom at once.
    Wheel(120);
    Wheel(-120);
    EXPECT_EQ(Commands(), (std::vector<Command>{{9, 0}, {9, 1}, {10, 0}}));
    ASSERT_TRUE(WaitFor(*m_commands, 1));
    EXPECT_EQ(Commands(), (std::vector<Command>{{10, 1}}));
}

TEST_F(SurfaceTest, WheelZoomOutRunsAboutASecond)
{
    // A wheel outside PTZ mode does nothing.
    Wheel(-120);
    EXPECT_TRUE(Commands().empty());

    // A region drag first: its timer is not the zoom's.
    m_surface->RectangleOrSimulate(2);
    Press(QPoint(20, 30));
    Move(QPoint(120, 90));
    Release(QPoint(120, 90));
    m_surface->RectangleOrSimulate(1);
    QElapsedTimer started;
    started.start();
    Wheel(-120);
    EXPECT_EQ(Commands(), (std::vector<Command>{{10, 0}}));
    ASSERT_TRUE(WaitFor(*m_commands, 1));
    EXPECT_GE(started.elapsed(), 999);
    EXPECT_EQ(Commands(), (std::vector<Command>{{10, 1}}));
}

TEST_F(SurfaceTest, RegionDragReportsTheRectangle)
{
    QSignalSpy rectangles(m_surface, &QSubWidget::sig_RectanglePoint);
    QSignalSpy selected(m_surface, &QSubWidget::sig_selectRegion);
    QSignalSpy released(m_surface, &QSubWidget::sig_mouseRelease);
    m_surface->RectangleOrSimulate(2);
    Press(QPoint(20, 30));
    Move(QPoint(120, 90));
    ASSERT_TRUE(WaitFor(rectangles, 2));
    for (const QList<QVariant> &args : rectangles) {
        EXPECT_EQ(args.at(0).toInt(), 7);
        EXPECT_EQ(args.at(1).toPoint(), QPoint(20, 30));
        EXPECT_EQ(args.at(2).toPoint(), QPoint(120, 90));
    }
    Move(QPoint(600, 90));
    rectangles.clear();
    ASSERT_TRUE(WaitFor(rectangles, 1));
    EXPECT_EQ(rectangles.last().at(2).toPoint(), QPoint(400, 90)) << "clamped to the label";

    rectangles.clear();
    Release(QPoint(600, 90));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0), (QList<QVariant>{7, QPoint(20, 30), QPoint(400, 90)}));
    ASSERT_EQ(rectangles.size(), 1);
    EXPECT_EQ(rectangles.at(0), (QList<QVariant>{7, QPoint(0, 0), QPoint(0, 0)}));
    EXPECT_EQ(released.size(), 0);

    // Outside region mode a release says only that.
    m_surface->RectangleOrSimulate(0);
    Press(QPoint(20, 30));
    Release(QPoint(20, 30));
    EXPECT_EQ(released.size(), 1);
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(SurfaceTest, RegionAtTheLeftEdgeIsNotReported)
{
    QSignalSpy rectangles(m_surface, &QSubWidget::sig_RectanglePoint);
    m_surface->RectangleOrSimulate(2);
    Press(QPoint(50, 50));
    Move(QPoint(-10, 80));
    QTest::qWait(50); // some ticks at the edge
    Move(QPoint(30, 80));
    ASSERT_TRUE(WaitFor(rectangles, 1));
    for (const QList<QVariant> &args : rectangles)
        EXPECT_EQ(args.at(2).toPoint(), QPoint(30, 80));
    Release(QPoint(30, 80));
}

TEST_F(SurfaceTest, BorderShowsTheActiveState)
{
    const QImage idle = Grab();
    EXPECT_EQ(idle.pixelColor(0, 100), QColor(Qt::gray));
    EXPECT_EQ(idle.pixelColor(200, idle.height() - 1), QColor(Qt::gray));
    m_surface->setAction(true);
    const QImage active = Grab();
    EXPECT_EQ(active.pixelColor(0, 100), QColor(Qt::cyan));
    EXPECT_EQ(active.pixelColor(active.width() - 1, 100), QColor(Qt::cyan));
    EXPECT_EQ(active.pixelColor(200, 0), QColor(Qt::cyan));
    EXPECT_EQ(active.pixelColor(1, 100), kFill) << "the label covers the inner half";
}

namespace {

// A renderer's picture: width x height pixels, rows of exactly width x 3
// bytes (red, green, blue) in a heap buffer of that size, freed when the
// last copy of the image goes.
struct RendererPicture {
    static QColor At(int x, int y) { return QColor((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256); }

    static QImage Make(int width, int height, std::atomic<int> *freed = nullptr)
    {
        auto *buffer = new uchar[static_cast<size_t>(width) * height * 3];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QColor c = At(x, y);
                uchar *p = buffer + (static_cast<size_t>(y) * width + x) * 3;
                p[0] = static_cast<uchar>(c.red());
                p[1] = static_cast<uchar>(c.green());
                p[2] = static_cast<uchar>(c.blue());
            }
        }
        auto *owner = new Owner{buffer, freed};
        return QImage(buffer, width, height, width * 3, QImage::Format_RGB888, &Release, owner);
    }

private:
    struct Owner {
        uchar *buffer;
        std::atomic<int> *freed;
    };
    static void Release(void *info)
    {
        auto *owner = static_cast<Owner *>(info);
        delete[] owner->buffer;
        if (owner->freed)
            ++*owner->freed;
        delete owner;
    }
};

} // namespace

TEST_F(SurfaceTest, PaintsTheRenderersPictureAtItsOffset)
{
    const struct {
        QSize label;
        QSize picture;
    } cases[] = {
        {{100, 80}, {100, 80}}, // width divisible by 4
        {{101, 81}, {101, 81}}, // and not
        {{70, 50}, {7, 5}},     // scaled up, rows of 21 bytes
        {{80, 50}, {8, 5}},     {{99, 60}, {33, 20}},
    };
    // 24-bit pixels, and the renderer's 32-bit ones, which the label scales
    // up as it draws them.
    for (const auto &c : cases)
    for (const bool rgb32 : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << (rgb32 ? " RGB32" : ""));
        SetLabelSize(c.label);
        const QImage picture = RendererPicture::Make(c.picture.width(), c.picture.height());
        Label()->slot_BufferChange(rgb32 ? picture.convertToFormat(QImage::Format_RGB32) : picture);
        const QImage shot = Grab();
        const int sx = c.label.width() / c.picture.width();
        const int sy = c.label.height() / c.picture.height();
        // Label at (1, 1) in the surface, the picture 2 pixels into the label;
        // its last two columns and rows fall outside.
        int wrong = 0;
        for (int y = 0; y < c.picture.height(); ++y) {
            for (int x = 0; x < c.picture.width(); ++x) {
                const QPoint at(3 + x * sx + sx / 2, 3 + y * sy + sy / 2);
                if (at.x() >= c.label.width() + 1 || at.y() >= c.label.height() + 1)
                    continue;
                wrong += shot.pixelColor(at) != RendererPicture::At(x, y);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(shot.pixelColor(2, 2), kFill) << "2 pixels of fill before the picture";
        Label()->slot_BufferChange(QImage());
    }
}

// Scaled down by 2, in each byte order a renderer may hand over, and in a
// format of the painter's own.
TEST_F(SurfaceTest, PaintsEveryPictureFormatScaledDown)
{
    SetLabelSize({100, 80});
    const QImage picture = RendererPicture::Make(200, 160);
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGB32}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Label()->slot_BufferChange(picture.convertToFormat(format));
        const QImage shot = Grab();
        int wrong = 0;
        for (int y = 0; y < 78; y += 7)
            for (int x = 0; x < 98; x += 5)
                wrong += shot.pixelColor(3 + x, 3 + y) != RendererPicture::At(2 * x, 2 * y);
        EXPECT_EQ(wrong, 0);
    }
    Label()->slot_BufferChange(QImage());
}

TEST_F(SurfaceTest, MessageShowsUntilAPictureCoversIt)
{
    auto redPixels = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(Qt::red);
        return count;
    };
    EXPECT_EQ(redPixels(Grab()), 0);
    m_surface->SetMessage(QStringLiteral("No video"));
    const QImage withMessage = Grab();
    EXPECT_GT(redPixels(withMessage), 50);
    // Centred: red both left and right of the middle.
    int left = 0;
    int right = 0;
    for (int y = 0; y < withMessage.height(); ++y)
        for (int x = 0; x < withMessage.width(); ++x)
            if (withMessage.pixelColor(x, y) == QColor(Qt::red))
                ++(x < withMessage.width() / 2 ? left : right);
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 10);
    // One line at a pixel size of an eighth of the label's 300, around its
    // middle (the label starts 1 pixel into the surface).
    int top = withMessage.height();
    int bottom = -1;
    for (int y = 0; y < withMessage.height(); ++y) {
        for (int x = 0; x < withMessage.width(); ++x) {
            if (withMessage.pixelColor(x, y) == QColor(Qt::red)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(bottom - top + 1, 300 / 16);
    EXPECT_LE(bottom - top + 1, 300 / 8 + 2);
    EXPECT_GT(top, 151 - 300 / 8);
    EXPECT_LT(bottom, 151 + 300 / 8);

    Label()->slot_BufferChange(RendererPicture::Make(40, 30));
    EXPECT_EQ(redPixels(Grab()), 0) << "the picture covers the message";
    Label()->slot_BufferChange(QImage());
    EXPECT_GT(redPixels(Grab()), 50);
    m_surface->Refresh();
    EXPECT_EQ(redPixels(Grab()), 0);
}

TEST_F(SurfaceTest, BackgroundPictureWhenNothingElseShows)
{
    ASSERT_TRUE(m_tree.WritePicture(QStringLiteral("Resources/wndBackGround.png"), Qt::blue, QSize(20, 20)));
    QSubWidget surface(&m_host, 1);
    surface.setGeometry(0, 0, 102, 82);
    surface.show();
    QCoreApplication::processEvents();
    QImage shot = surface.grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 40), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(2, 2), kFill);
    surface.SetMessage(QStringLiteral("x"));
    shot = surface.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), kFill) << "a message hides the background";
}

TEST_F(SurfaceTest, TheLabelKeepsThePicturesPixelsAlive)
{
    std::atomic<int> freed{0};
    QImage picture = RendererPicture::Make(40, 30, &freed);
    Label()->slot_BufferChange(picture);
    picture = QImage();
    EXPECT_EQ(freed.load(), 0);
    EXPECT_EQ(Grab().pixelColor(3 + 10 * 10 + 5, 3 + 10 * 10 + 5), RendererPicture::At(10, 10));
    Label()->slot_BufferChange(QImage());
    EXPECT_EQ(freed.load(), 1);
}

// A renderer on its own thread hands pictures over through queued calls; the
// GUI thread paints whatever arrived. Every buffer is freed once, by whoever
// lets go last.
TEST_F(SurfaceTest, PicturesFromAnotherThread)
{
    constexpr int kFrames = 200;
    std::atomic<int> freed{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    CJoinGuard guard(threads);
    // Qt hands a queued call over under its event-queue lock, which the
    // thread sanitizer cannot see; this lock only shows it that ordering.
    std::mutex handOver;
    QMyLabel *label = Label();
    threads.emplace_back([&] {
        for (int i = 0; i < kFrames; ++i) {
            std::lock_guard<std::mutex> lock(handOver);
            const QImage picture = RendererPicture::Make(64 + (i % 3), 48, &freed);
            QMetaObject::invokeMethod(label, "slot_BufferChange", Qt::QueuedConnection,
                                      Q_ARG(QImage, picture));
        }
        done = true;
    });
    while (!done) {
        {
            std::lock_guard<std::mutex> lock(handOver);
            QCoreApplication::processEvents();
            Grab();
        }
        std::this_thread::yield();
    }
    guard.JoinAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(freed.load(), kFrames - 1) << "the label holds the last";
    EXPECT_EQ(Grab().pixelColor(3, 3), RendererPicture::At(0, 0));
    label->slot_BufferChange(QImage());
    EXPECT_EQ(freed.load(), kFrames);
}
