// The three kinds of pane: titles, messages, speed texts, mouse events
// carried up with the pane's index, reset, and the alarm pane's stop button.

#include "AlarmWidget.h"
#include "MonitorWidget.h"
#include "viewpane/MyLabel.h"
#include "PaneTestUtil.h"
#include "PlaybackWidget.h"
#include "SubWidget.h"
#include "VideoPicButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Hosts a pane in a window that is really shown, since visibility, grabs and mouse events depend
// on it. m_tree is declared before m_host, so the host and its panes are destroyed while the tree
// still exists.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        m_host.resize(400, 300);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }

    // A pane of kind Pane with index 3, shown at 200 x 150.
    template <typename Pane>
    Pane *Make()
    {
        // The host is the parent and deletes the pane, so tests never do. Index 3 is the number
        // that the signals are expected to carry.
        auto *pane = new Pane(&m_host, 3);
        pane->setGeometry(10, 10, 200, 150);
        // A child made after its parent was shown stays hidden until it is shown itself.
        pane->show();
        // Delivers pending events, so that layout and sizes have settled before a test reads them
        // or clicks.
        QCoreApplication::processEvents();
        return pane;
    }

    static QString Title(const CVideoWidget *pane)
    {
        // Depends on the object name "TitleLabel"; the search is recursive, so the label may sit
        // at any depth in the pane.
        return pane->findChild<QLabel *>(QStringLiteral("TitleLabel"))->text();
    }

    // Tests send their mouse events to this inner label and watch the signals of the pane, which
    // covers the whole way up.
    static QMyLabel *Label(const CVideoWidget *pane) { return pane->GetSubWidget()->GetLabel(); }

    // Renders the surface with its children and looks for one pixel of exactly pure red. Blended
    // edge pixels of a text do not match, but a single solid one is enough.
    static bool ShowsRed(const CVideoWidget *pane)
    {
        const QImage shot = pane->GetSubWidget()->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(Qt::red))
                    return true;
        return false;
    }

    PaneSkinTree m_tree;
    QWidget m_host;
};

} // namespace

TEST_F(PaneTest, TitleIsTheTitleFollowedByItsSuffix)
{
    CMonitorWidget *pane = Make<CMonitorWidget>();
    EXPECT_TRUE(pane->findChild<QWidget *>(QStringLiteral("TitleWidget"))->isVisible());
    // Each step builds on the state left by the one before. Title and suffix are kept apart:
    // "Camera 2" replaces the title and keeps "(REC)", and the empty suffix then leaves "Camera 2"
    // alone.
    const struct {
        WndMessage_type type;
        const char *text;
        const char *shown;
    } steps[] = {
        {WND_MSG_TITLE, "Camera 1", "Camera 1"},
        {WND_MSG_TITLE_SUFFIX, "(REC)", "Camera 1(REC)"},
        {WND_MSG_TITLE, "Camera 2", "Camera 2(REC)"},
        {WND_MSG_TITLE_SUFFIX, "", "Camera 2"},
        {static_cast<WndMessage_type>(2), "ignored", "Camera 2"},
        {WND_MSG_SPEED, "ignored", "Camera 2"},
    };
    for (const auto &s : steps) {
        pane->SetWndMessage(s.type, 0, QString::fromUtf8(s.text));
        EXPECT_EQ(Title(pane), QString::fromUtf8(s.shown)) << s.type << " " << s.text;
    }
    // The last step sent speed code 0, which a playback pane turns into "1X".
    EXPECT_TRUE(pane->GetSpeedInfo().isEmpty()) << "a live pane keeps no speed";
}

TEST_F(PaneTest, MessagesShowOnTheSurfaceAndResetClearsEverything)
{
    CMonitorWidget *pane = Make<CMonitorWidget>();
    pane->SetWndMessage(WND_MSG_TITLE, 0, QStringLiteral("Camera 1"));
    pane->SetWndMessage(WND_MSG_TITLE_SUFFIX, 0, QStringLiteral("(REC)"));
    pane->SetWndMessage(WND_MSG_TEXT, 0, QStringLiteral("The device is not online."));
    // Proves that the message was drawn, as the check after the reset would otherwise pass on a
    // pane that never shows one.
    EXPECT_TRUE(ShowsRed(pane));
    pane->SetFunctionParam(1);

    pane->ResetWindow();
    EXPECT_TRUE(Title(pane).isEmpty());
    EXPECT_FALSE(ShowsRed(pane));
    QSignalSpy ptz(pane, &CVideoWidget::sig_sendPtzCommand);
    QTest::mouseClick(Label(pane), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(ptz.size(), 0) << "the mouse mode ended";
    // The suffix is sent alone because the shown text joins both parts: a title that was only
    // hidden would come back as "Camera 1(REC)".
    pane->SetWndMessage(WND_MSG_TITLE_SUFFIX, 0, QStringLiteral("(REC)"));
    EXPECT_EQ(Title(pane), QStringLiteral("(REC)")) << "the old title is gone too";
}

TEST_F(PaneTest, PlaybackPaneSpeedTexts)
{
    CPlaybackWidget *pane = Make<CPlaybackWidget>();
    EXPECT_FALSE(pane->findChild<QWidget *>(QStringLiteral("TitleWidget"))->isVisible());
    EXPECT_EQ(pane->GetSpeedInfo(), QStringLiteral("1X"));
    // 1024 is normal speed and the others scale with it: 4096 / 1024 gives "4X", 128 / 1024 gives
    // "1/8X", while 0 also means "1X". The order matters: 2048 comes first to move away from the
    // initial "1X", and 3000 follows "8X", so an unknown code has to clear the text and not just
    // be ignored.
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {2048, "2X"}, {0, "1X"},    {128, "1/8X"}, {256, "1/4X"}, {512, "1/2X"},
        {1024, "1X"}, {4096, "4X"}, {8192, "8X"},  {3000, ""},    {-1, ""},
    };
    for (const auto &c : cases) {
        pane->SetWndMessage(WND_MSG_SPEED, c.code, QString());
        EXPECT_EQ(pane->GetSpeedInfo(), QString::fromUtf8(c.text)) << c.code;
    }
    // The loop ended with an empty text, so a speed is set again to show that a title leaves it
    // alone and that the reset clears it.
    pane->SetWndMessage(WND_MSG_SPEED, 4096, QString());
    pane->SetWndMessage(WND_MSG_TITLE, 0, QStringLiteral("File 1"));
    EXPECT_EQ(Title(pane), QStringLiteral("File 1"));
    EXPECT_EQ(pane->GetSpeedInfo(), QStringLiteral("4X"));
    pane->ResetWindow();
    EXPECT_TRUE(pane->GetSpeedInfo().isEmpty()) << "also the 1X of construction is gone";
}

TEST_F(PaneTest, MouseEventsCarryThePanesIndex)
{
    CMonitorWidget *pane = Make<CMonitorWidget>();
    // All four signals write to one list, so the comparison at the end also checks their order
    // across signals.
    std::vector<QString> events;
    QObject::connect(pane, &CVideoWidget::sig_activWnd,
                     [&](int index) { events.push_back(QStringLiteral("active %1").arg(index)); });
    QObject::connect(pane, &CVideoWidget::sig_OnMouseRightBtnClick,
                     [&](int index) { events.push_back(QStringLiteral("right %1").arg(index)); });
    QObject::connect(pane, &CVideoWidget::sig_dbWndclick, [&](int index, int mode) {
        events.push_back(QStringLiteral("double %1 %2").arg(index).arg(mode));
    });
    QObject::connect(pane, &CVideoWidget::sig_sendPtzCommand, [&](int index, int command, int type) {
        events.push_back(QStringLiteral("ptz %1 %2 %3").arg(index).arg(command).arg(type));
    });

    // A double click comes after the click that began it.
    auto doubleClick = [&] {
        QTest::mouseClick(Label(pane), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseDClick(Label(pane), Qt::LeftButton, {}, QPoint(50, 50));
    };
    QTest::mouseClick(Label(pane), Qt::RightButton, {}, QPoint(50, 50));
    doubleClick();
    // The function parameter decides what the mouse does: with 2 a double click reports mode 1
    // where it reported 0 before, and with 1 a left click sends PTZ commands.
    pane->SetFunctionParam(2);
    doubleClick();
    pane->SetFunctionParam(1);
    // The label's size is read here because the pane's 200 x 150 need not be the label's. The
    // point lies two pixels inside the right edge at half height, where the expected command is 4.
    const QSize label = Label(pane)->size();
    QTest::mouseMove(Label(pane), QPoint(label.width() - 2, label.height() / 2));
    QTest::mouseClick(Label(pane), Qt::LeftButton, {}, QPoint(label.width() - 2, label.height() / 2));
    // The right click gives the first two entries and each double click the next two. The single
    // click in PTZ mode gives the last three: the activation, then command 4 twice, with type 0
    // and then 1.
    EXPECT_EQ(events,
              (std::vector<QString>{"active 3", "right 3", "active 3", "double 3 0", "active 3", "double 3 1",
                                    "active 3", "ptz 3 4 0", "ptz 3 4 1"}));
}

TEST_F(PaneTest, ActivePaneShowsACyanBorder)
{
    CMonitorWidget *pane = Make<CMonitorWidget>();
    QSubWidget *surface = pane->GetSubWidget();
    // Column 0 is the left border, and row 20 keeps clear of the corner. grab() renders at once,
    // so no repaint has to be awaited after OnActive.
    EXPECT_EQ(surface->grab().toImage().pixelColor(0, 20), QColor(Qt::gray));
    pane->OnActive(true);
    EXPECT_EQ(surface->grab().toImage().pixelColor(0, 20), QColor(Qt::cyan));
    pane->OnActive(false);
    EXPECT_EQ(surface->grab().toImage().pixelColor(0, 20), QColor(Qt::gray));
}

TEST_F(PaneTest, AlarmPaneStopMakesItActiveThenReportsClose)
{
    // The picture and its setting are written before the pane is made, because the button's look
    // is checked right after construction.
    ASSERT_TRUE(m_tree.WritePicture(QStringLiteral("Resources/buttons/stop.png"), Qt::red, QSize(18, 18)));
    ASSERT_TRUE(m_tree.WriteIni(QStringLiteral("Resources/buttons/PicSetting.Conf"),
                                {{"ViewPane_Alarmstop_Btn/Normal", "stop.png"}}));
    CAlarmWidget *pane = Make<CAlarmWidget>();
    CVideoPicButton *stop = pane->StopButton();
    ASSERT_TRUE(stop->isVisible());
    EXPECT_LE(stop->width(), 18);
    // The pane is 200 wide, so an x above 100 puts the button in the right half.
    EXPECT_GT(stop->x(), 100) << "at the right end of the title bar";
    EXPECT_EQ(stop->styleSheet(),
              QStringLiteral("QToolButton{\n\tborder:0px;\n}\nQToolButton:hover{border:1px "
                             "solid #cccccc;border-radius:3px;}"))
        << "palette mode without font colours keeps the pane's sheet";
    // In palette mode the picture is the texture of the background brush. Pixel (5, 5) lies within
    // the 18 x 18 picture, which is red throughout.
    EXPECT_EQ(
        stop->palette().brush(QPalette::Active, stop->backgroundRole()).texture().toImage().pixelColor(5, 5),
        QColor(Qt::red));

    std::vector<QString> events;
    QObject::connect(pane, &CVideoWidget::sig_activWnd,
                     [&](int index) { events.push_back(QStringLiteral("active %1").arg(index)); });
    QObject::connect(pane, &CVideoWidget::sig_OnBtnClick, [&](int index, Btn_type_EX type) {
        events.push_back(QStringLiteral("button %1 %2").arg(index).arg(type));
    });
    QTest::mouseClick(stop, Qt::LeftButton, {}, QPoint(4, 4));
    // The activation has to come before the button report, so a receiver already knows the active
    // pane when the stop arrives.
    EXPECT_EQ(events, (std::vector<QString>{"active 3", "button 3 0"}));

    pane->SetWndMessage(WND_MSG_TITLE, 0, QStringLiteral("Alarm 1"));
    EXPECT_EQ(Title(pane), QStringLiteral("Alarm 1"));
}
