// The channel name and OSD page over the scripted host, opened from the
// navigation as an operator opens it, and its placement dialog driven by
// mouse events on Qt's offscreen platform.
#include "ChannelNameCfgWidget.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "OSDPlaseSetDlg.h"
#include "PictureButton.h"

#include "Configure.h"
#include "ui_ChannelNameCfgWidget.h"
#include "ui_OSDPlaseSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

QByteArray OsdEntryBytes(const QByteArray &record, int channel)
{
    return record.mid(kOsdHeaderBytes + channel * kOsdEntryBytes, kOsdEntryBytes);
}

void OsdPutInt(QByteArray &record, int channel, int offset, std::int32_t value)
{
    std::memcpy(record.data() + kOsdHeaderBytes + channel * kOsdEntryBytes + offset, &value, sizeof value);
}

std::int32_t OsdGetInt(const QByteArray &record, int channel, int offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, record.constData() + kOsdHeaderBytes + channel * kOsdEntryBytes + offset, sizeof value);
    return value;
}

// A record as the device would give it: every channel named and placed.
QByteArray OsdDeviceRecord()
{
    QByteArray record(kOsdRecordBytes, '\0');
    for (int c = 0; c < kOsdChannels; ++c) {
        OsdPutInt(record, c, 0, c);
        const QByteArray name = "cam" + QByteArray::number(c + 1);
        std::memcpy(record.data() + kOsdHeaderBytes + c * kOsdEntryBytes + kOsdNameOffset, name.constData(),
                    static_cast<size_t>(name.size()));
        OsdPutInt(record, c, kOsdNameLeftOffset, 100 * c);
        OsdPutInt(record, c, kOsdNameTopOffset, 200 * c);
        OsdPutInt(record, c, 140, 0x11111111 * (c % 3));
        OsdPutInt(record, c, kOsdTimeLeftOffset, 8192);
        OsdPutInt(record, c, kOsdTimeTopOffset, 8192);
        record[kOsdHeaderBytes + c * kOsdEntryBytes + kOsdNameShowOffset] = 1;
        record[kOsdHeaderBytes + c * kOsdEntryBytes + kOsdTimeShowOffset] = char(c % 2);
    }
    return record;
}

// The window on a device of 8 channels, 4 of them digital, over the scripted
// host answering as the device does (a channel's read fills that entry
// alone); saves of code 42 keep the whole record. Message boxes are answered
// with OK, the placement dialog by the test's hand (Cancel when none).
struct OsdPageFixture : ::testing::Test {
    ConfTestHost host;
    ConfModalScript modal;
    ConfTestWindow window{QSize(900, 600)};

    void SetUp() override
    {
        host.SetSummary(
            {{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::DigitalChannels, 4}});
        host.SetAbility({0, 3});
        host.SetDevice(42, {kOsdRecordBytes, kOsdHeaderBytes, kOsdEntryBytes, kOsdChannels},
                       OsdDeviceRecord());
        host.refusal = ConfTestHost::Refusal::WritesNothing;
        Place([](COSDPlaseSetDlg &) { return 0; });
    }

    // The system settings group, then the page's navigation button.
    CChannelNameCfgWidget *Open()
    {
        Configure_Refresh();
        return ConfOpenPage<CChannelNameCfgWidget>(1, 42);
    }
    // The operator picks a channel from the page's list.
    static void PickChannel(const Ui_CChannelNameCfgWidget &ui, int index)
    {
        ui.m_cmbChannel->setCurrentIndex(index);
        emit ui.m_cmbChannel->activated(index);
    }
    // Shows the placement dialog and drags the name's label to (150, 100) of
    // its picture; false when the dialog never showed.
    static bool DragNameTo150x100(COSDPlaseSetDlg &dialog)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        QTest::mousePress(dialog.Form().m_lbName, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QTest::mouseMove(&dialog, QPoint(150 + 1, 100 + 1 + 23));
        QTest::mouseRelease(dialog.Form().m_lbName, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        return true;
    }
    // The placement dialog's hand, which returns the dialog's result.
    void Place(std::function<int(COSDPlaseSetDlg &)> hand)
    {
        modal.answer = [hand](QDialog &dialog) { return hand(static_cast<COSDPlaseSetDlg &>(dialog)); };
    }
};

} // namespace

TEST_F(OsdPageFixture, ListsTheLocalChannelsAndShowsTheChosenChannelsEntry)
{
    CChannelNameCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(g_configWidget->ShownPage(), page);
    const Ui_CChannelNameCfgWidget &ui = page->Form();
    ASSERT_EQ(ui.m_cmbChannel->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui.m_cmbChannel->itemText(i), QStringLiteral("Channel%1").arg(i + 1));
        EXPECT_EQ(ui.m_cmbChannel->itemData(i).toInt(), i);
    }
    EXPECT_EQ(host.calls.back(), (ConfCall{'g', 42, 0}));
    EXPECT_EQ(ui.m_editName->text(), QStringLiteral("cam1"));
    EXPECT_FALSE(ui.m_spinNmLeft->isVisibleTo(page));

    // The third item reads channel 2 and shows its entry.
    PickChannel(ui, 2);
    EXPECT_EQ(host.calls.back(), (ConfCall{'g', 42, 2}));
    EXPECT_EQ(ui.m_editName->text(), QStringLiteral("cam3"));
    EXPECT_TRUE(ui.m_ckosdName->isChecked());
    EXPECT_FALSE(ui.m_ckOsdTime->isChecked());
    EXPECT_EQ(ui.m_spinNmLeft->value(), 200);
    EXPECT_EQ(ui.m_spinNmTop->value(), 400);

    // A failed read of the next channel shows that channel's entry as the
    // page holds it (never read: empty), not channel 2's values, and Save
    // sends nothing for it.
    host.getResults[42] = -1;
    PickChannel(ui, 3);
    EXPECT_EQ(modal.messages.back(), QStringLiteral("Config.tip.Get param error!"));
    EXPECT_EQ(ui.m_editName->text(), QString());
    EXPECT_EQ(ui.m_spinNmLeft->value(), 0);
    const size_t textsBefore = modal.messages.size();
    ui.m_btnSave->click();
    EXPECT_EQ(host.Count('s', 42), 0u);
    EXPECT_EQ(modal.messages.size(), textsBefore + 1);
}

TEST_F(OsdPageFixture, SaveWritesTheEditedEntryWithTheNameCutAtACharacter)
{
    CChannelNameCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CChannelNameCfgWidget &ui = page->Form();
    PickChannel(ui, 1);
    const QByteArray fetched(reinterpret_cast<const char *>(page->Record()), kOsdRecordBytes);

    // 13 characters of three bytes and a letter: 40 bytes.
    const QString longName = QString::fromUtf8("监控通道名称显示测试用长名A");
    ASSERT_EQ(longName.toUtf8().size(), 40);
    ui.m_editName->setText(longName);
    ui.m_ckosdName->setChecked(false);
    ui.m_ckOsdTime->setChecked(true);
    ui.m_btnSave->click();
    ASSERT_EQ(host.Count('s', 42), 1u);
    EXPECT_EQ(host.calls.back(), (ConfCall{'s', 42, 1}));
    EXPECT_EQ(modal.messages.back(), QStringLiteral("Error.SaveSuccess"));

    const QByteArray entry = OsdEntryBytes(host.LastSet(42), 1);
    const QByteArray name = entry.mid(kOsdNameOffset, kOsdNameBytes);
    EXPECT_EQ(name.left(30), longName.toUtf8().left(30));
    EXPECT_EQ(name.mid(30), QByteArray(2, '\0'));
    EXPECT_EQ(entry[kOsdNameShowOffset], 0);
    EXPECT_EQ(entry[kOsdTimeShowOffset], 1);
    // Everything else as fetched: the other entries, the carried area values.
    EXPECT_EQ(entry.mid(kOsdNameOffset + kOsdNameBytes, kOsdNameShowOffset - kOsdNameOffset - kOsdNameBytes),
              OsdEntryBytes(fetched, 1).mid(kOsdNameOffset + kOsdNameBytes,
                                            kOsdNameShowOffset - kOsdNameOffset - kOsdNameBytes));
    for (int c = 0; c < kOsdChannels; ++c) {
        if (c != 1) {
            EXPECT_EQ(OsdEntryBytes(host.LastSet(42), c), OsdEntryBytes(fetched, c)) << c;
        }
    }
}

TEST_F(OsdPageFixture, NoLocalChannelTellsAndSendsNothing)
{
    host.SetSummary({{ConfFact::Channels, 4}, {ConfFact::AlarmInputs, 4}, {ConfFact::DigitalChannels, 4}});
    CChannelNameCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Form().m_cmbChannel->count(), 0);
    page->Form().m_btnSave->click();
    EXPECT_EQ(host.Count('g', 42), 0u);
    EXPECT_EQ(host.Count('s', 42), 0u);
    EXPECT_EQ(modal.messages,
              QStringList({QStringLiteral("Config.tip.No local channel"),
                           QStringLiteral("Config.tip.No local channel")}));
}

// Where a label starts for a record's position, and what OK without a drag
// gives back.
TEST(OsdPlacementDialog, InitialPlacementAsATable)
{
    const struct {
        int left, top;
        bool show;
        QPoint at;
        int resultLeft, resultTop;
    } cases[] = {
        {4096, 4096, true, {300, 225}, 4096, 4096},
        {8192, 8192, true, {520, 430}, 8192, 8192},
        {0, 0, true, {0, 0}, 0, 0},
        {-40, 9000, true, {0, 430}, 0, 8192},
        {1234, 5678, false, {}, 1234, 5678},
    };
    for (const auto &c : cases) {
        COSDPlaseSetDlg dialog;
        ASSERT_EQ(dialog.BackRect().size(), QSize(600, 450));
        dialog.SetInitNameOsdPose(c.left, c.top, c.show);
        dialog.SetInitTimeOsdPose(c.left, c.top, c.show);
        for (QLabel *label : {dialog.Form().m_lbName, dialog.Form().m_lbTime}) {
            EXPECT_EQ(label->isVisibleTo(&dialog), c.show) << c.left;
            if (c.show) {
                EXPECT_EQ(label->pos(), c.at) << c.left;
            }
        }
        EXPECT_EQ(dialog.NameLeft(), c.resultLeft);
        EXPECT_EQ(dialog.NameTop(), c.resultTop);
        EXPECT_EQ(dialog.TimeLeft(), c.resultLeft);
        EXPECT_EQ(dialog.TimeTop(), c.resultTop);
        EXPECT_EQ(dialog.Form().m_lbName->text(), QStringLiteral("Config.OSDName"));
        EXPECT_EQ(dialog.Form().m_lbTime->text(), QStringLiteral("Config.OSDTime"));
    }
}

TEST(OsdPlacementDialog, DraggingALabelMovesItWithinTheArea)
{
    COSDPlaseSetDlg dialog;
    dialog.SetInitNameOsdPose(0, 0, true);
    dialog.SetInitTimeOsdPose(8192, 8192, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLabel *name = dialog.Form().m_lbName;
    const QPoint grab(10, 5);
    // The dialog's point that puts the label's corner at x, y of the area,
    // below the 23-pixel title bar.
    const auto mouseFor = [&](int x, int y) { return QPoint(x + grab.x(), y + grab.y() + 23); };
    QTest::mousePress(name, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(&dialog, mouseFor(150, 100));
    EXPECT_EQ(name->pos(), QPoint(150, 100));
    EXPECT_EQ(dialog.NameLeft(), 2048);
    EXPECT_EQ(dialog.NameTop(), 1820);

    // Towards the right edge it stops at 519; moves beyond are ignored.
    QTest::mouseMove(&dialog, mouseFor(519, 100));
    EXPECT_EQ(name->pos(), QPoint(519, 100));
    QTest::mouseMove(&dialog, mouseFor(520, 100));
    QTest::mouseMove(&dialog, mouseFor(700, 100));
    EXPECT_EQ(name->pos(), QPoint(519, 100));
    EXPECT_EQ(dialog.NameLeft(), 519 * 8192 / 600);
    QTest::mouseRelease(name, Qt::LeftButton, Qt::NoModifier, grab);
    // The time label never moved.
    EXPECT_EQ(dialog.TimeLeft(), 8192);
    EXPECT_EQ(dialog.Form().m_lbTime->pos(), QPoint(520, 430));
}

// The page hands the dialog the record's positions and the check boxes as
// they stand; OK fills the hidden positions, Cancel and Refresh drop them,
// Save writes them.
TEST_F(OsdPageFixture, PlacementReachesTheRecordOnlyThroughSave)
{
    CChannelNameCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CChannelNameCfgWidget &ui = page->Form();
    PickChannel(ui, 2);
    ui.m_ckOsdTime->setChecked(false);

    bool nameShown = false, timeShown = true;
    QPoint nameAt;
    Place([&](COSDPlaseSetDlg &dialog) {
        nameShown = dialog.Form().m_lbName->isVisibleTo(&dialog);
        timeShown = dialog.Form().m_lbTime->isVisibleTo(&dialog);
        nameAt = dialog.Form().m_lbName->pos();
        if (!DragNameTo150x100(dialog))
            return 0;
        return 0; // Cancel
    });
    ui.m_btnSet->click();
    EXPECT_TRUE(nameShown);
    EXPECT_FALSE(timeShown);
    EXPECT_EQ(nameAt, QPoint(200 * 600 / 8192, 400 * 450 / 8192));
    EXPECT_EQ(ui.m_spinNmLeft->value(), 200);

    // OK: the hidden positions take the results; the time keeps the record's.
    Place([&](COSDPlaseSetDlg &dialog) {
        if (!DragNameTo150x100(dialog))
            return 0;
        return 1;
    });
    ui.m_btnSet->click();
    EXPECT_EQ(ui.m_spinNmLeft->value(), 2048);
    EXPECT_EQ(ui.m_spinNmTop->value(), 1820);
    EXPECT_EQ(ui.m_spinTmLeft->value(), 8192);

    // Refresh reads the record again: the placement is lost.
    ui.m_btnRefresh->click();
    EXPECT_EQ(host.calls.back(), (ConfCall{'g', 42, 2}));
    EXPECT_EQ(ui.m_spinNmLeft->value(), 200);
    EXPECT_EQ(ui.m_spinNmTop->value(), 400);
    EXPECT_EQ(host.Count('s', 42), 0u);

    ui.m_btnSet->click();
    ui.m_btnSave->click();
    ASSERT_EQ(host.Count('s', 42), 1u);
    EXPECT_EQ(OsdGetInt(host.LastSet(42), 2, kOsdNameLeftOffset), 2048);
    EXPECT_EQ(OsdGetInt(host.LastSet(42), 2, kOsdNameTopOffset), 1820);
    EXPECT_EQ(OsdGetInt(host.LastSet(42), 2, kOsdTimeLeftOffset), 8192);
    EXPECT_EQ(OsdGetInt(host.LastSet(42), 2, kOsdTimeTopOffset), 8192);
}

} // namespace wdconf
