// The alarm ticker of the status bar: its ring of notice lines, their texts
// and their expiry on the clock seam, and which clicks ask for the panel.

#include "AlarmNoticeBar.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogRecords.h"
#include "RollingSubtitles.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int64_t kGateId = 21;     // named "Gate"
constexpr int64_t kNamelessId = 22; // no name, address only
constexpr int64_t kGoneId = 99;     // not in the store

class AlarmNoticeBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddDevice(kGateId, "Gate", "127.0.0.1");
        AddDevice(kNamelessId, "", "10.0.0.5");
        m_now = ui::Seams().now.toSecsSinceEpoch();
    }
    static void AddDevice(int64_t id, const char *name, const char *address)
    {
        ASSERT_TRUE(wdtest::StoredDevice(id).Name(name).Address(address).Channels(4).Store());
    }
    // Registers an entry as the message thread does; its id.
    uint32_t Entry(int type, int64_t device = kGateId, int channel = 0, qint64 age = 0)
    {
        Prompt_Info values;
        values.nAlarmType = static_cast<quint8>(type);
        values.bAlarm = type == PROMPT_OPERATION_LINE ? 0 : 1;
        values.lDeviceID = static_cast<quint64>(device);
        values.nChannel = static_cast<quint8>(channel);
        values.tTime = m_now - age;
        return CGlobalAppData::Instance()->CreatePromptInfo(values);
    }
    // One run of the strip: the text it shows.
    static QString Pass(CAlarmNoticeBar &bar)
    {
        auto *rolling = ui::Find<CRollingSubtitles>(&bar, QStringLiteral("m_rolling"));
        emit rolling->sig_nextItem();
        return rolling->m_label->text();
    }
    QString TimeOfDay(qint64 age = 0) const
    {
        return QDateTime::fromSecsSinceEpoch(m_now - age).toString(QStringLiteral("hh:mm:ss"));
    }

    // The line of a motion entry of Gate's channel index 1.
    QString TypeLine(qint64 age) const
    {
        return QStringLiteral("[%1] %2 Gate_%3")
                   .arg(ui::TestText(QStringLiteral("Alarm.Motion")), TimeOfDay(age),
                        ui::TestText(QStringLiteral("Alarm.ChannelNo")))
            + QLatin1Char('2');
    }

    qint64 m_now = 0;
};

TEST_F(AlarmNoticeBarTest, LineTexts)
{
    const QString tooLong(200, QChar(0x00E9)); // 400 bytes of UTF-8
    struct Case
    {
        const char *what;
        int type;
        int64_t device;
        int channel;
        QString text; // given with the row
        QString expected;
    };
    const QString t = TimeOfDay();
    const auto type = [](const char *key) { return QStringLiteral("[%1]").arg(ui::TestText(QLatin1String(key))); };
    const QString channelNo = ui::TestText(QStringLiteral("Alarm.ChannelNo"));
    const Case cases[] = {
        {"motion", 1, kGateId, 1, {}, type("Alarm.Motion") + " " + t + " Gate_" + channelNo + "2"},
        {"sensor", 0, kGateId, 0, {}, type("Alarm.AlarmSensor") + " " + t + " Gate_" + ui::TestText(QStringLiteral("Alarm.Alarm Channel")) + "1"},
        {"blind", 2, kGateId, 3, {}, type("Alarm.Shelter") + " " + t + " Gate_" + channelNo + "4"},
        {"loss", 3, kGateId, 2, {}, type("Alarm.Lost") + " " + t + " Gate_" + channelNo + "3"},
        {"disk full", 4, kGateId, 1, {}, type("Alarm.DiskFul") + " " + t + " Gate"},
        {"sound", 6, kGateId, 1, {}, type("Alarm.SoundDetect") + " " + t + " Gate"},
        {"disconnect has no channel part", 7, kGateId, 1, {}, type("Alarm.Disconnect") + " " + t + " Gate"},
        {"unknown code", 8, kGateId, 1, {}, " " + t + " Gate"},
        {"nameless device by address", 1, kNamelessId, 0, {}, type("Alarm.Motion") + " " + t + " 10.0.0.5_" + channelNo + "1"},
        {"deleted device: the time alone", 1, kGoneId, 1, {}, " " + t + " "},
        {"an alarm ignores a text", 1, kGateId, 0, QStringLiteral("ignored"), type("Alarm.Motion") + " " + t + " Gate_" + channelNo + "1"},
        {"operation text", PROMPT_OPERATION_LINE, kGateId, 0, QStringLiteral("Login dvr1"), QStringLiteral("Login dvr1")},
        {"operation of a deleted device", PROMPT_OPERATION_LINE, kGoneId, 0, QStringLiteral("Logout"), QStringLiteral("Logout")},
        // 255 bytes would split a two-byte character.
        {"long text cut at a character", PROMPT_OPERATION_LINE, kGateId, 0, tooLong, tooLong.left(127)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CAlarmNoticeBar bar;
        const uint32_t id = Entry(c.type, c.device, c.channel);
        if (c.type == PROMPT_OPERATION_LINE)
            bar.slot_InsertOneOperatetoTalbe(id, c.text);
        else
            bar.slot_InsertOneAlarmToTalbe(id);
        EXPECT_EQ(Pass(bar), c.expected);
    }
}

// Lines as the strip shows them run after run: the newest first, then the
// others newest first; five lines at most.
TEST_F(AlarmNoticeBarTest, RingOfFive)
{
    struct Case
    {
        int inserted;
        QStringList passes;
    };
    const Case cases[] = {
        {0, {"", ""}},
        {1, {"op1", "op1", "op1"}},
        {4, {"op4", "op3", "op2", "op1", "op4"}},
        {5, {"op5", "op4", "op3", "op2", "op1", "op5"}},
        {7, {"op7", "op6", "op5", "op4", "op3", "op7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inserted);
        CAlarmNoticeBar bar;
        for (int i = 1; i <= c.inserted; ++i)
            bar.slot_InsertOneOperatetoTalbe(Entry(PROMPT_OPERATION_LINE), QStringLiteral("op%1").arg(i));
        QStringList got;
        for (int i = 0; i < c.passes.size(); ++i)
            got << Pass(bar);
        EXPECT_EQ(got, c.passes);
    }
    // An unknown id stores nothing.
    CAlarmNoticeBar bar;
    bar.slot_InsertOneAlarmToTalbe(0x7FFFFFF0L);
    bar.slot_InsertOneOperatetoTalbe(-1L, QStringLiteral("none"));
    EXPECT_EQ(Pass(bar), QString());
    // A line shown while others arrive keeps its turn after them.
    bar.slot_InsertOneOperatetoTalbe(Entry(PROMPT_OPERATION_LINE), QStringLiteral("a"));
    EXPECT_EQ(Pass(bar), QStringLiteral("a"));
    bar.slot_InsertOneOperatetoTalbe(Entry(PROMPT_OPERATION_LINE), QStringLiteral("b"));
    EXPECT_EQ(Pass(bar), QStringLiteral("b"));
    EXPECT_EQ(Pass(bar), QStringLiteral("a"));
}

// A line is shown once more on the run that finds it over, then no more:
// 120 s past its event on the clock seam, its entry handled, handed back, or
// its id handed on to a newer entry.
TEST_F(AlarmNoticeBarTest, LinesExpire)
{
    enum Change { NONE, HANDLED, HANDED_BACK, ID_REUSED };
    struct Case
    {
        const char *what;
        qint64 age;          // seconds from the event to the insert
        qint64 laterSeconds; // the clock moves on before the first run
        Change change;       // before the first run
        bool shownAgain;     // on the second run
    };
    const Case cases[] = {
        {"fresh", 0, 0, NONE, true},
        {"at 120 s", 120, 0, NONE, true},
        {"at 121 s", 121, 0, NONE, false},
        {"over while waiting", 100, 21, NONE, false},
        {"an old event", 5000, 0, NONE, false},
        {"handled in the panel", 0, 0, HANDLED, false},
        {"handed back", 0, 0, HANDED_BACK, false},
        {"id now names a newer entry", 0, 0, ID_REUSED, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui::Seams().now = QDateTime::fromSecsSinceEpoch(m_now);
        CAlarmNoticeBar bar;
        const uint32_t id = Entry(1, kGateId, 1, c.age);
        bar.slot_InsertOneAlarmToTalbe(id);
        switch (c.change) {
        case NONE:
            break;
        case HANDLED:
            CGlobalAppData::Instance()->GetPromptInfo(id)->bDealed = 1;
            break;
        case HANDED_BACK:
            CGlobalAppData::Instance()->ErasePromptInfo(id);
            break;
        case ID_REUSED: {
            CGlobalAppData::Instance()->ErasePromptInfo(id);
            // Released records are reused oldest first: take them until ours.
            uint32_t reused = 0;
            for (int i = 0; i < 10000 && reused != id; ++i)
                reused = Entry(1, kGateId, 2);
            ASSERT_EQ(reused, id);
            break;
        }
        }
        ui::Seams().now = QDateTime::fromSecsSinceEpoch(m_now + c.laterSeconds);
        const QString expected = TypeLine(c.age);
        EXPECT_EQ(Pass(bar), expected);
        EXPECT_EQ(Pass(bar), c.shownAgain ? expected : QString());
    }
}

TEST_F(AlarmNoticeBarTest, LeftPressOnCaptionOrTextAsksForThePanel)
{
    CAlarmNoticeBar bar;
    bar.resize(600, 25);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto *rolling = ui::Find<CRollingSubtitles>(&bar, QStringLiteral("m_rolling"));
    rolling->m_label->setText(QStringLiteral("a notice"));
    rolling->m_label->adjustSize();
    rolling->m_label->move(0, 0);
    struct Case
    {
        QWidget *target;
        Qt::MouseButton button;
        int asks;
    };
    const Case cases[] = {
        {ui::Find(&bar, QStringLiteral("m_lbNotice")), Qt::LeftButton, 1},
        {rolling, Qt::LeftButton, 1},
        {rolling->m_label, Qt::LeftButton, 1},
        {ui::Find(&bar, QStringLiteral("m_lbIcon")), Qt::LeftButton, 0},
        {ui::Find(&bar, QStringLiteral("m_lbNotice")), Qt::RightButton, 0},
        {rolling->m_label, Qt::RightButton, 0},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.target, nullptr);
        SCOPED_TRACE(c.target->objectName().toStdString() + (c.button == Qt::LeftButton ? " left" : " right"));
        QSignalSpy asks(&bar, &CAlarmNoticeBar::sig_mousePress);
        QTest::mouseClick(c.target, c.button, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(asks.count(), c.asks);
    }
}

} // namespace
