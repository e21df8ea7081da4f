// The PTZ command button and the round direction pad.

#include "GlobalAppData.h"
#include "PTZButtons.h"
#include "PushButton.h"
#include "UiHarness.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One report of a button: its name in the pad's table, the command code, and the action, 0 for
// start and 1 for stop. Equality covers all three, so whole sequences can be compared.
struct Sent
{
    QString button;
    int code;
    int action;
    bool operator==(const Sent &o) const { return button == o.button && code == o.code && action == o.action; }
};

// Google Test finds this by the type of its argument, so it has to stay in the namespace of Sent.
// A failed comparison then prints up(0,1) instead of raw bytes.
void PrintTo(const Sent &s, std::ostream *os)
{
    *os << s.button.toStdString() << "(" << s.code << "," << s.action << ")";
}

// The pad with the PTZ panel's command codes, every report recorded.
struct Pad
{
    CPTZButtons pad;
    std::vector<Sent> sent;
    struct Row
    {
        const char *name;
        // A pointer to member, so that one static table serves every Pad; the constructor applies
        // it to its own pad.
        CPushButton *CPTZButtons::*button;
        int code;
        double angle; // degrees clockwise from straight up; -1 for the centre
    };
    static const std::vector<Row> &Rows()
    {
        // Tests take "up" as the first row and "centre" as the last, so new rows belong between
        // them.
        static const std::vector<Row> rows = {
            {"up", &CPTZButtons::m_btnTop, 0, 0},
            {"down", &CPTZButtons::m_btnBottom, 1, 180},
            {"left", &CPTZButtons::m_btnLeft, 2, 270},
            {"right", &CPTZButtons::m_btnRight, 3, 90},
            {"up-left", &CPTZButtons::m_btnTopLeft, 32, 315},
            {"up-right", &CPTZButtons::m_btnTopRight, 33, 45},
            {"down-left", &CPTZButtons::m_btnBottomLeft, 34, 225},
            {"down-right", &CPTZButtons::m_btnBottomRight, 35, 135},
            {"centre", &CPTZButtons::m_btnCenter, 40, -1},
        };
        return rows;
    }
    Pad()
    {
        // The connected lambdas keep the address of this Pad and append to its list, so a Pad has
        // to stay where it was built and must not be copied or moved.
        for (const Row &row : Rows()) {
            CPushButton *button = pad.*row.button;
            button->SetPtzCommand(row.code);
            const QString name = QLatin1String(row.name);
            QObject::connect(button, &CPushButton::sig_btnClick,
                             [this, name](int code, int action) { sent.push_back({name, code, action}); });
        }
        // An ASSERT would not compile in a constructor, as it returns from the function, so a
        // failure to show is recorded and the test goes on.
        EXPECT_TRUE(ui::ShowAt(pad));
    }
    // The middle of a sector's ring, or the pad's centre.
    static QPoint Centre(const Row &row)
    {
        // The radii are read from the loaded skin on each call, so the points follow whatever skin
        // is in force.
        const CSkinValues &skin = CGlobalAppData::Instance()->Skin();
        const double c = skin.ptzOutRadius;
        if (row.angle < 0)
            return QPoint(int(c), int(c));
        // Half way between the two circles. With radii 60 and 20 this is 40, which puts "up" at
        // 60,20, "right" at 100,60 and "up-right" at 88,32. The cosine is subtracted because y
        // grows downwards.
        const double r = (skin.ptzOutRadius + skin.ptzInRadius) / 2.0;
        const double a = row.angle * 3.14159265 / 180;
        return QPoint(int(std::lround(c + r * std::sin(a))), int(std::lround(c - r * std::cos(a))));
    }
};

// A null radius removes its key from the skin file. An ASSERT that fails in here ends only this
// helper, not the test that called it.
void SetPadSkin(const char *size, const char *outer, const char *inner)
{
    // The skin file is edited below, so the test first needs a copy of its own.
    ASSERT_TRUE(ui::OwnCopyOfTree());
    QSettings pictures(ui::TreeFile(QStringLiteral("Resources/buttons/PicSetting.Conf")), QSettings::IniFormat);
    pictures.setValue("PTZ_DIRECTION/size", size);
    if (outer)
        pictures.setValue("PTZ_DIRECTION/outRadious", outer);
    else
        pictures.remove("PTZ_DIRECTION/outRadious");
    if (inner)
        pictures.setValue("PTZ_DIRECTION/inRadious", inner);
    else
        pictures.remove("PTZ_DIRECTION/inRadious");
    // Writes the file out now; otherwise the reload could read the values from before.
    pictures.sync();
    ui::ReloadSkin();
}

} // namespace

// A click at each sector's centre, sent through the window so that the
// masks decide which button it reaches.
TEST(PtzPad, AClickAtEachSectorsCentreStartsAndStopsThatDirection)
{
    Pad p;
    EXPECT_EQ(p.pad.size(), QSize(127, 127));
    for (const Pad::Row &row : Pad::Rows()) {
        // The centre toggles instead of starting and stopping, and has a test of its own.
        if (row.angle < 0)
            continue;
        p.sent.clear();
        const QPoint at = Pad::Centre(row);
        ui::Press(&p.pad, at);
        ui::Release(&p.pad, at);
        const std::vector<Sent> expected = {{QLatin1String(row.name), row.code, 0},
                                            {QLatin1String(row.name), row.code, 1}};
        EXPECT_EQ(p.sent, expected) << row.name << " at " << at.x() << "," << at.y();
    }
}

TEST(PtzPad, TheCentreTogglesAndSendsOnlyAtTheRelease)
{
    Pad p;
    const QPoint centre = Pad::Centre(Pad::Rows().back());
    ui::Press(&p.pad, centre);
    EXPECT_TRUE(p.sent.empty());
    ui::Release(&p.pad, centre);
    EXPECT_TRUE(p.pad.m_btnCenter->isChecked());
    // The second click unchecks the button. Each release sends one report: action 0 when it
    // becomes checked, 1 when it becomes unchecked.
    ui::Click(&p.pad, centre);
    EXPECT_FALSE(p.pad.m_btnCenter->isChecked());
    const std::vector<Sent> expected = {{"centre", 40, 0}, {"centre", 40, 1}};
    EXPECT_EQ(p.sent, expected);
}

TEST(PtzPad, HoldingASectorStopsAtTheReleaseWhereverThePointerIs)
{
    Pad p;
    const Pad::Row &up = Pad::Rows().front();
    ui::Press(&p.pad, Pad::Centre(up));
    // The pointer leaves the "up" sector with the button held. The stop must still come from "up",
    // and no other button may report.
    ui::MoveTo(&p.pad, QPoint(120, 120));
    ui::Release(&p.pad, QPoint(120, 120));
    const std::vector<Sent> expected = {{"up", 0, 0}, {"up", 0, 1}};
    EXPECT_EQ(p.sent, expected);
}

TEST(PtzPad, MasksFollowTheSkinRadii)
{
    SetPadSkin("127:127", "60", "20");
    CPTZButtons pad;
    QPoint outer[16];
    pad.getPointFormCircle(60, 8, outer);
    // Points 0, 4, 8 and 12 are top, right, bottom and left. The three after each mirror points 1
    // to 3, so they do not run round the circle throughout: point 5 is 83,115, next to the bottom.
    // Point 1 lies 22.5 degrees from the top: 60 + 60 sin = 83 and 60 - 60 cos = 5.
    const QPoint expected[16] = {{60, 0},   {83, 5},   {102, 18}, {115, 37}, {120, 60}, {83, 115},
                                 {102, 102}, {115, 83}, {60, 120}, {37, 115}, {18, 102}, {5, 83},
                                 {0, 60},   {37, 5},   {18, 18},  {5, 37}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(outer[i], expected[i]) << "point " << i;

    // Three points of the outer circle and three of the inner one, from 22.5 degrees left of the
    // top to 22.5 degrees right of it.
    const QPolygon up({{37, 5}, {60, 0}, {83, 5}, {68, 42}, {60, 40}, {52, 42}});
    EXPECT_EQ(pad.m_btnTop->mask(), QRegion(up, Qt::OddEvenFill));
    // Every button covers the whole pad, so only the masks decide which one a press reaches.
    for (CPushButton *button : pad.findChildren<CPushButton *>()) {
        EXPECT_EQ(button->size(), QSize(127, 127));
        EXPECT_EQ(button->pos(), QPoint(0, 0));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(pad.m_btnCenter->isCheckable());
    EXPECT_TRUE(pad.m_btnCenter->m_bToggle);
    EXPECT_FALSE(pad.m_btnTop->m_bToggle);

    // The pad's pictures reach every button through its style sheet.
    QString normal, hover, checked, disable;
    // Fills the four paths through its arguments. The disabled picture is not looked for in the
    // style sheet.
    CGlobalAppData::Instance()->GetPicturePath("PTZ_DIRECTION", normal, hover, checked, disable, "PicSetting.Conf");
    for (const QString &picture : {normal, hover, checked})
        EXPECT_TRUE(pad.styleSheet().contains(picture)) << picture.toStdString();
}

TEST(PtzPad, WithoutRadiiNoButtonTakesAPress)
{
    SetPadSkin("", nullptr, nullptr);
    Pad p;
    EXPECT_EQ(p.pad.size(), QSize(127, 127));
    // The pad itself is shown, so a button that is not visible here was hidden on its own account.
    for (CPushButton *button : p.pad.findChildren<CPushButton *>())
        EXPECT_FALSE(button->isVisible());
    ui::Click(&p.pad, QPoint(62, 20));
    ui::Click(&p.pad, QPoint(0, 0));
    EXPECT_TRUE(p.sent.empty());
}

TEST(PushButton, BoldWhilePressedAndSilentWithoutACommand)
{
    CPushButton button;
    button.resize(40, 30);
    QSignalSpy sent(&button, &CPushButton::sig_btnClick);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.font().weight(), QFont::Bold);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.font().weight(), QFont::Normal);
    // No command has been set yet, so the press and release changed the font but sent nothing.
    EXPECT_EQ(sent.count(), 0);

    // Checking from code makes it bold and checked without a command.
    button.setCheckable(true);
    // With a command set, the silence checked below comes from SetBtnChecked() and not from a
    // missing command.
    button.SetPtzCommand(7);
    button.SetBtnChecked(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.font().weight(), QFont::Bold);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}
