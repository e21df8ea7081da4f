// The alarm input and motion detection pages over a host that answers as
// the device plug-in does: a get of one entry fills that entry alone, a set
// of one entry writes that entry alone, and -1 reaches every entry.
#include "AlarmInCfgWidget.h"
#include "ButtonArrange.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
#include "MotionCfgWidget.h"
#include "HDDManager.h"
#include "NetCfgWidget.h"
#include "SysInfoHardDisk.h"
#include "RecordManagerWidget.h"
#include "PictureButton.h"
#include "SysInfoLog.h"
#include "VersionCfgWidget.h"
#include "RecordDaySet.h"
#include "RecordTimeSet.h"
#include "frame/MultiLanguage.h"
#include "frame/TipsDlg.h"
#include "PageAudit.h"
#include "ProgramStyle.h"

// The program's own dialog base, beside the library's of the same name.
#include "../../../app/controls/TitleDialog.h"

#include "Configure.h"
#include "ui_AlarmLinkageForm.h"
#include "ui_HDDManager.h"
#include "ui_NetCfgWidget.h"
#include "ui_PartitionDlg.h"
#include "ui_RecordDaySet.h"
#include "ui_RecordManagerWidget.h"
#include "ui_RecordTimeSet.h"
#include "ui_SysInfoHardDisk.h"
#include "ui_SysInfoLog.h"
#include "ui_VersionCfgWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QDate>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {
namespace alarm_pages_test {

// One per-entry record as a device holds it.
struct EntryLayout {
    // The code names the kind of request. It is the number in each recorded call, so the calls
    // expected of the alarm input page read {'g', 61, n} for a get and {'s', 61, n} for a set.
    int code;
    int recordBytes;
    int firstEntry; // offset of entry 0 of the set the page uses
    int entryBytes;
    // The alarm input and motion layouts leave this default. The others give their own count, and
    // a record that is one single entry gives 1.
    int entries = 32; // what a set of all entries writes
};
// The values go in by position: code, record size, offset of entry 0, entry size. Entry n starts
// at firstEntry + n * entryBytes, so the header in front of entry 0 stays outside what a request
// for one entry touches.
constexpr EntryLayout kAlarmInLayout{61, kAlarmInRecordBytes, kAlarmInHeaderBytes, kAlarmInEntryBytes};
constexpr EntryLayout kMotionLayout{62, kMotionRecordBytes, kMotionHeaderBytes, kMotionEntryBytes};
// The record is a single entry at offset 0, so a request for -1 moves all of it. The disk and
// version layouts are built the same way.
constexpr EntryLayout kNetLayout{41, kNetRecordBytes, 0, kNetRecordBytes, 1};
constexpr EntryLayout kRecordLayout{101, kRecordScheduleBytes, 0, kRecordEntryBytes, kRecordChannels};
constexpr EntryLayout kDiskLayout{138, kDiskRecordBytes, 0, kDiskRecordBytes, 1};
constexpr EntryLayout kVersionLayout{31, kVersionRecordBytes, 0, kVersionRecordBytes, 1};

// The kit's host answering one per-entry code as the device plug-in does,
// over a summary and every ability: a get of one entry fills that entry
// alone, a set of one entry writes that entry alone, -1 reaches every entry,
// and a refused read writes nothing. The device's record starts as a pattern.
struct DeviceLikeHost : ConfTestHost {
    // Members are initialised in the order they are declared, not in the order written here.
    // Start() already uses code, so code has to stay declared above device.
    DeviceLikeHost(const EntryLayout &layout, int channels, int alarmIn, int alarmOut) :
        code(layout.code), device(Start(layout, channels, alarmIn, alarmOut))
    {
    }
    // The pointer leads into the device's own record, so a test that writes through it changes
    // what the next read returns. After a save the tests that need the stored bytes ask for the
    // entry again or index device directly.
    char *Entry(int index) { return DeviceEntry(code, index); }
    std::vector<ConfCall> PageCalls() const { return CallsOf(code); }

    // Kept above device because Start(), which sets device, reads it.
    const long code;
    QByteArray &device;

private:
    // Sets up the base host while the members are still being initialised and returns the record
    // the base keeps, so device is a reference and not a copy. Summary and abilities come first,
    // then the record and the way a refused read behaves.
    QByteArray &Start(const EntryLayout &layout, int channels, int alarmIn, int alarmOut)
    {
        SetSummary({{ConfFact::Channels, channels},
                    {ConfFact::AlarmInputs, alarmIn},
                    {ConfFact::AlarmOutputs, alarmOut}});
        SetAbility({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // The record starts as a pattern and not as zeros, so a byte that a page drops, clears or
        // writes by mistake differs from the expected record. Tests that depend on a field's value
        // must set that field first.
        SetDevice(code, {layout.recordBytes, layout.firstEntry, layout.entryBytes, layout.entries},
                  ConfPattern(layout.recordBytes, 5, 13));
        // With nothing written on a refusal, a page that shows the picked entry after a failed
        // read can only be showing what it held before, which the failed pick tests look for.
        refusal = Refusal::WritesNothing;
        return Device(code);
    }
};

// The window over the device-like host, the page opened from its
// navigation button as the operator opens it.
struct AlarmPagesFixture : ::testing::Test {
    // A fixture member, so it is still alive when TearDown() closes the library window that was
    // opened in it.
    QWidget parent;
    // Collects the texts of the message boxes in messages and answers them from answers. A 0
    // stands for Cancel and serves one box. With no answer queued the box is accepted, which is
    // why tests queue {0} once and then simply repeat the click.
    ConfModalScript boxes;

    // The page of code, opened from its button in group; null (and the
    // test failed) when none opens.
    template <typename T>
    T *Open(DeviceLikeHost &host, int code, int group = 2)
    {
        // The order matters: the window is made in parent, then refreshed, and the recorded calls
        // are dropped before the page opens. What PageCalls() shows afterwards is therefore the
        // page's own first read and nothing from the start-up.
        Configure_Init(&parent);
        parent.resize(900, 700);
        Configure_Refresh();
        host.calls.clear();
        // This check does not stop the test, so a failure falls through to the cast below. Callers
        // have to test the returned pointer before they use it.
        EXPECT_NE(ConfOpenPage<QWidget>(group, code), nullptr);
        return Page<T>(code);
    }
    // Runs after the test body and also after AuditDisabled() has closed the window itself, so in
    // the audit tests Configure_UnInit() is called again with nothing open.
    void TearDown() override { Configure_UnInit(); }

    // Shows the place show() gives (null on failure) and returns what the
    // page audit finds on its visible, disabled buttons that are check boxes
    // or radio buttons (choices) or are not; count is how many it audited.
    // The place is hidden again, the window closed.
    QStringList AuditDisabled(const std::function<QWidget *()> &show, bool choices, int &count)
    {
        // Reset before anything can fail, so a place that is not shown reports 0 audited buttons
        // and one fault, and the caller's minimum count fails along with its fault check.
        count = 0;
        QWidget *shown = show();
        if (!shown)
            return {QStringLiteral("the place is not shown")};
        shown->show();
        // Waits until the window system has really put the window on screen, so the buttons are
        // audited in their laid out and styled state.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        QStringList faults;
        // The search goes through the whole tree under the place, including pages that are
        // currently hidden. The visibility test below drops the buttons of those.
        for (QAbstractButton *button : shown->findChildren<QAbstractButton *>()) {
            // Sorts each button into one of two groups so that a single walk serves both audits:
            // with choices true the check boxes and radio buttons are taken, with choices false
            // the remaining buttons.
            const bool choice = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
            if (choice == choices && button->isVisible() && !button->isEnabled()) {
                ++count;
                faults << pageaudit::Faults(*button);
            }
        }
        shown->hide();
        // Only places shown in parent hold the library's window. It is closed here so that the
        // next place can start it again over another host. Dialogs and planted windows belong to
        // the test that made them.
        if (shown == &parent)
            Configure_UnInit();
        return faults;
    }

    // The cast gives null when the page is missing or is of another class, so a wrong code shows
    // up as a failed pointer check in the test.
    template <typename T>
    static T *Page(int code)
    {
        return dynamic_cast<T *>(g_configWidget->Page(code));
    }
    // Setting the index from code does not raise activated, which Qt sends for a choice made by
    // the user, so it is raised by hand. It is raised even when the index stays the same, and
    // picking an entry twice relies on that.
    static void Pick(QComboBox *selector, int index)
    {
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    }
    // Types through key events because setText() passes by the validator and the input limits.
    // Selecting the old text first makes the first key replace it. Return ends the edit, but
    // QLineEdit reports it as finished only when the validator accepts the text.
    static void TypeHold(QLineEdit *edit, const char *text, bool finish)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
        if (finish)
            QTest::keyClick(edit, Qt::Key_Return);
    }
};

// Copies the bytes with memcpy because record offsets need not suit the type's alignment. The byte
// order is the machine's own. Callers name T so that the field width is fixed: PutLE<int64_t>(at,
// 7) fills 8 bytes, while a plain 7 would fill the size of an int.
template <typename T>
void PutLE(char *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// Prepares input 3 (entry 2) with known values, edits it through the controls and compares the
// whole record after the save. Edits and expected bytes are paired one by one, so a change to
// either list needs the matching change in the other.
TEST_F(AlarmPagesFixture, AlarmInputPickReadsOnceAndSaveWritesTheControlsOfThatInputOnly)
{
    DeviceLikeHost host(kAlarmInLayout, 8, 4, 2);
    // Entry 2 is changed before the page opens. The page reads entry 0 at first, so these values
    // can reach the controls only through the pick.
    char *second = host.Entry(2);
    second[kAlarmInType] = 1;
    second[kAlarmInEnable] = 0;
    char *link = second + kAlarmInLinkage;
    // Bound bytes as a device sends them, 0 or 1; the reserved bytes keep
    // their pattern.
    link[kLinkScreenPrompt] = 1;
    // Starts at 0 so that one click on the mail box later has to turn it into 1.
    link[kLinkMailSend] = 0;
    // The four target lists lose their pattern first, so the bits set below are the only ones on
    // and the tick state of each row's box can be foretold.
    for (int list : {kLinkAlarmOut, kLinkRecord, kLinkSnap, kLinkTour})
        std::memset(link + list, 0, kLinkTargets);
    // One target of eight is on, so the row's own box must come up clear. The record row below has
    // all eight buttons on and its box must be ticked.
    link[kLinkSnap + 3] = 1;
    link[kLinkTour + 30] = 1; // beyond the buttons
    std::memset(link + kLinkRecord, 1, 8); // every channel button records
    link[kLinkAlarmOut] = 0;
    // The device has two outputs and only the second is linked, which leaves the row's box clear.
    // A click on that box then has to link both.
    link[kLinkAlarmOut + 1] = 1;
    PutLE<int64_t>(link + kLinkAlarmOutDelay, 7);
    PutLE<int64_t>(link + kLinkRecordDelay, 120);
    auto *page = Open<CAlarmInCfgWidget>(host, 61);
    ASSERT_NE(page, nullptr);
    const Ui_AlarmLinkageForm &form = page->Form();
    EXPECT_EQ(g_configWidget->ShownPage(), page);
    // Opening costs exactly one read, that of entry 0, the input the page shows first.
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 61, 0}}));
    // Four inputs and the item for all of them. That last item has index 4, the same as the number
    // of inputs.
    ASSERT_EQ(form.m_cmbSelector->count(), 5);
    EXPECT_EQ(form.m_cmbSelector->itemText(4), QStringLiteral("Config.All"));
    // The button rows follow the device and not the record: with 8 channels button 7 exists and
    // button 8 is null. The outputs row ends after button 1 in the same way.
    for (auto *row : {form.m_btnRecordWidget, form.m_btnTurnWidget, form.m_btnCaptureWidget})
        EXPECT_TRUE(row->Button(7) && !row->Button(8));
    EXPECT_TRUE(form.m_btnAlarmoutWidget->Button(1) && !form.m_btnAlarmoutWidget->Button(2));

    // Picking an input reads it alone; picking it again reads nothing.
    host.calls.clear();
    // The first pick loads entry 2 and the second finds it loaded, so one get is recorded for the
    // two.
    Pick(form.m_cmbSelector, 2);
    Pick(form.m_cmbSelector, 2);
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 61, 2}}));
    EXPECT_EQ(form.m_cmbType->currentData().toInt(), 1);
    EXPECT_FALSE(form.m_ckEnable->isChecked());
    EXPECT_FALSE(form.m_edAlarmoutDelay->isEnabled()) << "greyed while the input is not watched";
    EXPECT_TRUE(form.m_ckRecord->isChecked());
    EXPECT_FALSE(form.m_ckSnap->isChecked());
    EXPECT_FALSE(form.m_ckAlarmOut->isChecked());
    EXPECT_EQ(form.m_edAlarmoutDelay->text(), QStringLiteral("7")) << "a fetched value below 10 is shown as it came";
    EXPECT_EQ(form.m_edRecodDelay->text(), QStringLiteral("120"));

    // The operator's edits.
    form.m_ckEnable->click();
    // The linkage controls follow the enable box at once, without a save. They must be enabled
    // here, because the clicks and typing below would not reach disabled controls.
    EXPECT_TRUE(form.m_edAlarmoutDelay->isEnabled());
    form.m_cmbType->setCurrentIndex(0);
    emit form.m_cmbType->activated(0);
    form.m_ckMailsend->click();
    form.m_ckAlarmOut->click();
    form.m_ckRecord->click(); // all off
    form.m_btnRecordWidget->Button(5)->click();
    form.m_ckTurn->click(); // all on
    // Return finishes the edit and the 5 is raised to the minimum of 10 on the spot. The motion
    // page treats the same edit differently and raises it at save.
    TypeHold(form.m_edAlarmoutDelay, "5", true);
    EXPECT_EQ(form.m_edAlarmoutDelay->text(), QStringLiteral("10"));
    // The first three keys give 300, and the fourth would give 3001, which is refused as it is
    // typed. No Return is sent, so the save has to take the text as it stands.
    TypeHold(form.m_edRecodDelay, "3001", false);
    EXPECT_EQ(form.m_edRecodDelay->text(), QStringLiteral("300")) << "past 300 cannot be typed";

    // Taken before the save. The non-const data() call on the next line gives expected a buffer of
    // its own, so writing the wanted bytes does not alter the device.
    QByteArray expected = host.device;
    char *want = expected.data() + kAlarmInHeaderBytes + 2 * kAlarmInEntryBytes;
    char *wantLink = want + kAlarmInLinkage;
    want[kAlarmInType] = 0;
    want[kAlarmInEnable] = 1;
    wantLink[kLinkMailSend] = 1;
    wantLink[kLinkAlarmOut] = 1;
    wantLink[kLinkAlarmOut + 1] = 1;
    // Eight bytes are cleared, one for each channel button, and then button 5 alone is set.
    // Targets from 8 on keep what the device sent.
    std::memset(wantLink + kLinkRecord, 0, 8);
    wantLink[kLinkRecord + 5] = 1;
    // Ticking the row's box sets the eight buttons. The target at 30, which has no button, was 1
    // before and must still be 1 after the save.
    std::memset(wantLink + kLinkTour, 1, 8);
    PutLE<int64_t>(wantLink + kLinkAlarmOutDelay, 10);
    PutLE<int64_t>(wantLink + kLinkRecordDelay, 300);
    // Looks through the full list of kLinkTargets and not just the buttons on screen, so a target
    // without a button also makes the result 1.
    const auto anyOf = [&](int list) {
        for (int k = 0; k < kLinkTargets; ++k)
            if (wantLink[list + k])
                return 1;
        return 0;
    };
    wantLink[kLinkRecordAny] = static_cast<char>(anyOf(kLinkRecord));
    wantLink[kLinkTourAny] = static_cast<char>(anyOf(kLinkTour));
    // The snap row was not edited, yet its summary byte is expected to be worked out again at
    // save: target 3 is on, so it becomes 1 in place of the pattern byte.
    wantLink[kLinkSnapAny] = static_cast<char>(anyOf(kLinkSnap));
    wantLink[kLinkAlarmOutAny] = static_cast<char>(anyOf(kLinkAlarmOut));

    host.calls.clear();
    boxes.messages.clear();
    form.m_btnSave->click();
    // One set for entry 2 and no get: the save neither writes other inputs nor reads the entry
    // back.
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'s', 61, 2}}));
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Error.SaveSuccess")});
    // Compared byte by byte so that a failure names the first offset that differs. The comparison
    // covers the header and the other inputs as well.
    for (int i = 0; i < kAlarmInRecordBytes; ++i)
        ASSERT_EQ(host.device[i], expected[i]) << "byte " << i;
}

// A contact type no item carries and a failed read on a pick.
TEST_F(AlarmPagesFixture, AlarmInputKeepsAnUnknownTypeAndShowsAFailedPickAsHeld)
{
    DeviceLikeHost host(kAlarmInLayout, 8, 4, 2);
    host.Entry(0)[kAlarmInType] = 2;
    host.Entry(0)[kAlarmInEnable] = 1;
    host.Entry(0)[kAlarmInLinkage + kLinkMailSend] = 1;
    // Only the read of entry 3 is refused. Entry 0 loads normally and gives the page visible
    // values that must not remain after the failed pick.
    host.refusedReads.insert({host.code, 3});
    auto *page = Open<CAlarmInCfgWidget>(host, 61);
    ASSERT_NE(page, nullptr);
    const Ui_AlarmLinkageForm &form = page->Form();
    EXPECT_TRUE(form.m_ckMailsend->isChecked());
    // Saving without an edit shows what happens to a type the selector has no item for: the 2 has
    // to reach the device again and not be replaced by an item's value.
    form.m_btnSave->click();
    EXPECT_EQ(host.Entry(0)[kAlarmInType], 2) << "sent back as fetched";

    // The save above has left its own message, so the list is emptied before the failing pick.
    boxes.messages.clear();
    Pick(form.m_cmbSelector, 3);
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Config.tip.Get param error!")});
    EXPECT_FALSE(form.m_ckMailsend->isChecked()) << "input 4 as held, not input 1's values";
    EXPECT_FALSE(form.m_ckEnable->isChecked());
    // The linkage boxes are disabled because the held entry has its enable flag off.
    EXPECT_FALSE(form.m_ckMailsend->isEnabled());
}

// "All": entry 0 shown, read and written with -1, copied over every input
// with its schedule, and the "any" bytes follow the whole lists.
TEST_F(AlarmPagesFixture, AlarmInputAllSaveCopiesTheFirstInputOverEveryInput)
{
    DeviceLikeHost host(kAlarmInLayout, 8, 4, 2);
    // The weekly schedule is cleared so that the dialog opens on sections of zeros and the later
    // checks see just the section set there.
    std::memset(host.Entry(0) + kAlarmInWeek, 0, kWeekScheduleBytes);
    host.Entry(0)[kAlarmInLinkage + kLinkSnap + 20] = 1; // beyond the buttons
    // The summary byte says 0 although target 20 is on. The save has to rebuild it from the whole
    // list, which makes it 1.
    host.Entry(0)[kAlarmInLinkage + kLinkSnapAny] = 0;
    auto *page = Open<CAlarmInCfgWidget>(host, 61);
    ASSERT_NE(page, nullptr);
    const Ui_AlarmLinkageForm &form = page->Form();
    host.calls.clear();
    // Index 4 is the item after the four inputs and stands for all of them, so the read goes out
    // with -1.
    Pick(form.m_cmbSelector, 4);
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 61, -1}}))
        << "entry 0 alone is loaded: a save of all needs every entry read";
    host.calls.clear();
    Pick(form.m_cmbSelector, 4);
    EXPECT_TRUE(host.PageCalls().empty()) << "every entry is loaded now";
    // Refresh reads again even though the entries are loaded, unlike a repeated pick.
    form.m_btnRefresh->click();
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 61, -1}}));

    // A schedule through the weekly dialog: Tuesday's first section, copied
    // to every day by the day dialog.
    bool sawWeekly = false;
    // The timer is set before the click because the click on m_btnTimeset returns only when the
    // dialog is closed. The queued function runs inside the dialog's own event loop. A failed
    // ASSERT in it leaves only the function, so sawWeekly carries the result to the test.
    QTimer::singleShot(0, page, [&] {
        auto *weekly = qobject_cast<CRecordTimeSet *>(QApplication::activeModalWidget());
        ASSERT_NE(weekly, nullptr);
        sawWeekly = true;
        // Nested for the same reason: the day dialog opens from a click further down and blocks
        // there, and this function then finds it as the active modal window.
        QTimer::singleShot(0, weekly, [] {
            auto *day = qobject_cast<CTimeSect *>(QApplication::activeModalWidget());
            ASSERT_NE(day, nullptr);
            day->findChild<QCheckBox *>(QStringLiteral("m_copyall_checkbox"))->click();
            day->findChild<QAbstractButton *>(QStringLiteral("m_btnOK"))->click();
            EXPECT_FALSE(day->isVisible()) << "the day dialog refused its sections";
            // Closes a day dialog that stayed open. Without this its event loop would go on and
            // the test would not end.
            if (day->isVisible())
                day->reject();
        });
        // Written straight into the dialog's own table, where index 2 is Tuesday. It has to be in
        // place before the day dialog is opened from that day's row.
        weekly->m_timeSect[2][0].enable = 1;
        weekly->m_timeSect[2][0].beginHour = 8;
        weekly->m_timeSect[2][0].endHour = 12;
        weekly->DayRow(2)->Form().m_btnSet->click();
        // Reached only when the day dialog has closed, so the weekly dialog is accepted with the
        // copied sections already in it.
        weekly->Form().m_btnOk->click();
    });
    form.m_btnTimeset->click();
    ASSERT_TRUE(sawWeekly);

    host.calls.clear();
    form.m_btnSave->click();
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'s', 61, -1}}));
    const char *first = host.Entry(0);
    // The operator never touched the snap row. The 1 comes from target 20, which has no button on
    // an 8 channel device.
    EXPECT_EQ(first[kAlarmInLinkage + kLinkSnapAny], 1);
    for (int d = 0; d < 7; ++d) {
        RQ_TSECT section;
        // A day is 6 sections of 28 bytes, 168 in all, so the first section of day 2 lies 336
        // bytes into the week.
        std::memcpy(&section, first + kAlarmInWeek + d * 6 * 28, sizeof section);
        EXPECT_EQ(section.enable, 1) << d;
        EXPECT_EQ(section.beginHour, 8) << d;
        EXPECT_EQ(section.endHour, 12) << d;
    }
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(std::memcmp(host.Entry(i), first, kAlarmInEntryBytes), 0) << i;
    // The record has room for more inputs than the device's four. Entry 4 must still hold its
    // pattern, which shows that the copy stops at the device's count.
    EXPECT_NE(std::memcmp(host.Entry(4), first, kAlarmInEntryBytes), 0) << "no fifth input";

    // Cancel of the weekly dialog leaves the schedule.
    const QByteArray before(first + kAlarmInWeek, kWeekScheduleBytes);
    // The dialog is changed and then cancelled, and the page is saved after that. The change would
    // show in the record if the dialog worked on the page's own schedule.
    QTimer::singleShot(0, page, [] {
        if (auto *weekly = qobject_cast<CRecordTimeSet *>(QApplication::activeModalWidget())) {
            weekly->m_timeSect[0][0].enable = 1;
            weekly->Form().m_btnCanel->click();
        }
    });
    form.m_btnTimeset->click();
    form.m_btnSave->click();
    EXPECT_EQ(QByteArray(host.Entry(0) + kAlarmInWeek, kWeekScheduleBytes), before);
}

// The motion page works on set 0 alone: sets 1 and 2 go back as the host
// left them, the grid travels with the copy to all, and a typed alarm
// output hold time below 10 is raised at save.
TEST_F(AlarmPagesFixture, MotionAllSaveTouchesSetZeroOnlyAndRaisesATypedHoldTime)
{
    DeviceLikeHost host(kMotionLayout, 8, 4, 2);
    // Detection is switched on so that the linkage controls are enabled and can be typed into and
    // clicked.
    host.Entry(0)[kMotionEnable] = 1;
    // One byte of the region, at offset 167, is set by hand. The page offers no edit for it in
    // this test, so finding it after the save shows that the region is carried along unchanged.
    host.Entry(0)[kMotionRegion + 32 * 5 + 7] = 1;
    auto *page = Open<CMotionCfgWidget>(host, 62);
    ASSERT_NE(page, nullptr);
    const Ui_AlarmLinkageForm &form = page->Form();
    // The page uses the same form class as the alarm input page but gives its selector another
    // object name.
    EXPECT_EQ(form.m_cmbSelector->objectName(), QStringLiteral("m_cmbChannel"));
    ASSERT_EQ(form.m_cmbSelector->count(), 9);
    // Index 8 follows the eight channels and stands for all of them. The refresh after it loads
    // every entry anew.
    Pick(form.m_cmbSelector, 8);
    form.m_btnRefresh->click();
    EXPECT_TRUE(form.m_ckEnable->isChecked());

    // The validator does not accept 5 here, so Return does not finish the edit and the text stays
    // as typed. The recording time below does get raised to 10 at Return. The minimum for this
    // field therefore has to be applied when saving.
    TypeHold(form.m_edAlarmoutDelay, "5", true);
    EXPECT_EQ(form.m_edAlarmoutDelay->text(), QStringLiteral("5")) << "not acceptable input, so not finished";
    TypeHold(form.m_edRecodDelay, "5", true);
    EXPECT_EQ(form.m_edRecodDelay->text(), QStringLiteral("10"));
    form.m_ckSnap->click();

    // A copy of the record before the save, used twice below: for the sets behind set 0 and for
    // the channel after the device's last one.
    const QByteArray fetched = host.device;
    host.calls.clear();
    form.m_btnSave->click();
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'s', 62, -1}}));
    // The size of set 0. Sets 1 and 2 begin right after it, at kMotionHeaderBytes + setBytes, and
    // from there to the end the sent record must equal the fetched one.
    const int setBytes = kMotionEntries * kMotionEntryBytes;
    EXPECT_EQ(host.LastSet().mid(kMotionHeaderBytes + setBytes), fetched.mid(kMotionHeaderBytes + setBytes))
        << "sets 1 and 2 as fetched";
    const char *first = host.Entry(0);
    int64_t hold = 0;
    // Copied out as a 64-bit value. The 5 still standing in the edit was raised to 10 on its way
    // into the record.
    std::memcpy(&hold, first + kMotionLinkage + kLinkAlarmOutDelay, sizeof hold);
    EXPECT_EQ(hold, 10);
    EXPECT_EQ(first[kMotionRegion + 32 * 5 + 7], 1);
    EXPECT_EQ(first[kMotionLinkage + kLinkSnapAny], 1);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(std::memcmp(host.Entry(i), first, kMotionEntryBytes), 0) << i;
    // Entry 8 lies in set 0 but belongs to no channel of this device. The copy over all channels
    // has to leave it alone.
    EXPECT_EQ(std::memcmp(host.Entry(8), fetched.constData() + kMotionHeaderBytes + 8 * kMotionEntryBytes,
                          kMotionEntryBytes),
              0)
        << "channels past the device's count stay";
}

// The table fixes what counts as an address: four parts parted by single dots, each from 0 to 255,
// with no blanks, signs or letters and no part of four digits. The last case starts with a
// full-width digit, which Unicode counts as a digit but which must not pass.
TEST(ConfNetPage, DottedIpv4)
{
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"192.168.1.10", true}, {"0.0.0.0", true},      {"255.255.255.255", true}, {"256.1.1.1", false},
        {"192.168.1", false},   {"1.2.3.4.5", false},   {"1..2.3", false},         {" 1.2.3.4", false},
        {"1.2.3.4 ", false},    {"a.b.c.d", false},     {"1.2.3.-4", false},       {"0001.2.3.4", false},
        {"", false},            {"１.2.3.4", false},
    };
    // Decoded as UTF-8 so that the full-width digit arrives as one character.
    for (const auto &c : cases)
        EXPECT_EQ(CNetCfgWidget::IsDottedIpv4(QString::fromUtf8(c.text)), c.ok) << c.text;
}

// The network page: DHCP from the flags, written to all four switches; the
// MAC address back byte for byte; a port change announced once; a bad fixed
// address refused before anything is sent.
TEST_F(AlarmPagesFixture, NetworkPageModeMacPortsAndAddressCheck)
{
    DeviceLikeHost host(kNetLayout, 8, 4, 2);
    char *record = host.device.data();
    // The pattern is wiped first so that the text fields end after the strings copied in and no
    // leftover byte is taken for part of an address.
    std::memset(record, 0, kNetRecordBytes);
    std::strcpy(record + kNetIp, "10.1.2.3");
    std::strcpy(record + kNetMask, "255.255.0.0");
    std::strcpy(record + kNetGateway, "10.1.0.1");
    for (int i = 0; i < kNetMacBytes; ++i)
        record[kNetMac + i] = static_cast<char>(0xC0 + i); // no zero, not UTF-8
    PutLE<int32_t>(record + kNetTcpPort, 6036);
    // Above the largest port number. The spin box can show 65535 at most, so just loading this
    // record makes the shown value differ from the stored one.
    PutLE<int32_t>(record + kNetHttpPort, 70000);
    PutLE<int32_t>(record + kNetUdpPort, 6037);
    // This is 6: bit 0 is off and bits 1 and 2 are on. The page has to read it as DHCP.
    PutLE<int32_t>(record + kNetFlags, 0x7 & ~1);
    // A switch that is neither 0 nor 1. It must not decide the mode shown, and a save writes it
    // with the others.
    record[kNetDhcpSwitches + 2] = 9;
    const QByteArray fetched = host.device;
    auto *page = Open<CNetCfgWidget>(host, 41, 1);
    ASSERT_NE(page, nullptr);
    const Ui_CNetCfgWidget &form = page->Form();
    // The record is a single entry, so the page asks for it with -1.
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 41, -1}}));
    EXPECT_EQ(form.m_cmbSet->currentIndex(), 1) << "DHCP from the flags";
    EXPECT_FALSE(form.m_editIp->isEnabled());
    EXPECT_FALSE(form.m_editMac->isEnabled());
    EXPECT_TRUE(form.m_spinBoxUdpPort->isHidden());
    EXPECT_EQ(form.m_spinBoxHttpPort->value(), 65535) << "clamped into the range";
    // Every port's label from its language key.
    EXPECT_EQ(form.m_lbtcpPort->text(), QStringLiteral("Config.Net.Tcp port"));
    EXPECT_EQ(form.m_lbhttpport->text(), QStringLiteral("ConfigNet.HttpPort"));

    // The clamped port counts as a change: the notice, then the result.
    boxes.messages.clear();
    // Nothing was edited, yet 65535 differs from the fetched 70000 and the notice about a changed
    // port comes first.
    form.m_btnSave->click();
    EXPECT_EQ(boxes.messages,
              (QStringList{QStringLiteral("ConfigNet.NeedReboot"), QStringLiteral("Error.SaveSuccess")}));
    QByteArray expected = fetched;
    // With DHCP chosen every switch becomes 1, including the one that held 9. Apart from these and
    // the clamped port the record must come back unchanged.
    std::memset(expected.data() + kNetDhcpSwitches, 1, kNetDhcpSwitchCount);
    PutLE<int32_t>(expected.data() + kNetHttpPort, 65535);
    EXPECT_EQ(host.device, expected);
    boxes.messages.clear();
    // The stored port is now 65535 as shown, so the second save finds no change and gives the
    // result alone.
    form.m_btnSave->click();
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Error.SaveSuccess")}) << "announced once";

    // Fixed address: the edits follow; a bad one is refused, nothing sent.
    form.m_cmbSet->setCurrentIndex(0);
    EXPECT_TRUE(form.m_editIp->isEnabled());
    const struct {
        QLineEdit *edit;
        const char *text;
    } bad[] = {{form.m_editIp, "10.1.2"}, {form.m_editsubMask, "255.255.0.256"}, {form.m_editmask, ""}};
    for (const auto &b : bad) {
        // The valid text is put back at the end of each round, so every round has exactly one bad
        // address and each of the three edits is tested by itself.
        const QString good = b.edit->text();
        b.edit->setText(QLatin1String(b.text));
        host.calls.clear();
        boxes.messages.clear();
        form.m_btnSave->click();
        EXPECT_TRUE(host.PageCalls().empty()) << b.text;
        EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Config.Net.InvalidAddress")}) << b.text;
        b.edit->setText(good);
    }
    form.m_editIp->setText(QStringLiteral("10.1.2.99"));
    // The new TCP port brings the notice back: it appears for each save that changes a port and
    // not just once per page.
    form.m_spinBoxTcpPort->setValue(7000);
    boxes.messages.clear();
    form.m_btnSave->click();
    EXPECT_EQ(boxes.messages,
              (QStringList{QStringLiteral("ConfigNet.NeedReboot"), QStringLiteral("Error.SaveSuccess")}));
    std::memset(expected.data() + kNetDhcpSwitches, 0, kNetDhcpSwitchCount);
    // The whole field is cleared before the new address is copied in, so the bytes after the text
    // are expected to be zero and not remains of the old address.
    std::memset(expected.data() + kNetIp, 0, kNetAddressBytes);
    std::strcpy(expected.data() + kNetIp, "10.1.2.99");
    PutLE<int32_t>(expected.data() + kNetTcpPort, 7000);
    EXPECT_EQ(host.device, expected) << "the flags word and the MAC as fetched";
}

// The version page reads each text within its field, even one the device
// did not end, shows counts in decimal, and never writes.
TEST_F(AlarmPagesFixture, VersionPageShowsTheRecordInEightRows)
{
    DeviceLikeHost host(kVersionLayout, 8, 4, 2);
    char *record = host.device.data();
    std::memset(record, 0, kVersionRecordBytes);
    // These 16 bytes fill the field completely and the serial number follows at offset 16. A read
    // that looked for the end of the text would run on into "SN-0042".
    std::memcpy(record, "NVRxxxxxxxxxxxxx", 16); // no end inside the field
    std::memcpy(record + 16, "SN-0042", 7);
    // Seven ASCII characters and one character of three UTF-8 bytes make the 10 bytes. The row
    // must show it decoded as UTF-8.
    std::memcpy(record + 272, "V2.1.0 \xe7\x89\x88", 10);
    std::memcpy(record + 528, "2026-01-02 03:04:05", 19);
    // The counts lie in the record in another order than in the table: 4 and 0 here are the alarm
    // inputs and outputs, which fill the last two rows, while 8 and -1 fill the two rows before
    // them.
    PutLE<int32_t>(record + 560, 4);
    PutLE<int32_t>(record + 564, 0);
    PutLE<int32_t>(record + 568, 8);
    PutLE<int32_t>(record + 572, -1);
    auto *page = Open<CVersionCfgWidget>(host, 31, 0);
    ASSERT_NE(page, nullptr);
    QTableWidget *table = page->Form().m_tableWidget;
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 31, -1}}));
    const char *const shown[kVersionRows] = {"NVRxxxxxxxxxxxxx", "V2.1.0 \xe7\x89\x88", "SN-0042",
                                             "2026-01-02 03:04:05", "8", "-1", "4", "0"};
    const char *const keys[kVersionRows] = {"Config.ver.DevType",   "Config.ver.version",   "Config.ver.SerioNum",
                                            "Config.ver.BuildTime", "Config.ver.ByChnNum",  "Config.ver.DigChnNum",
                                            "Config.ver.AlarmInNum", "Config.ver.AlarmOutNum"};
    // Stops the test if the rows are missing, because the loop below uses the items without
    // checking them.
    ASSERT_EQ(table->rowCount(), kVersionRows);
    for (int r = 0; r < kVersionRows; ++r) {
        // No language is loaded in this test, so each label shows its bare key.
        EXPECT_EQ(table->item(r, 0)->text(), QLatin1String(keys[r])) << r;
        EXPECT_EQ(table->item(r, 1)->text(), QString::fromUtf8(shown[r])) << r;
        // A cell counts as editable only when its item allows editing and the table has a trigger
        // that starts it. Lacking either one is enough.
        EXPECT_FALSE(table->item(r, 1)->flags() & Qt::ItemIsEditable && table->editTriggers()) << r;
    }
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(page->findChildren<QToolButton *>().size(), 0) << "no save, no refresh";
}

// The readable texts of log entries, by type name and detail.
TEST(ConfLogPage, TranslateGivesTheReadableDetail)
{
    // Built without the configuration window or a host: translate() is called directly and needs
    // neither.
    CSysInfoLog page(nullptr);
    // Besides the texts that can be turned into readable ones, the table holds details that lack a
    // part or carry an unknown word; most of these must come back unchanged. In the FileSearch
    // rows the numbers of the time are joined without padding: 2024-3-9 8:05:07 gives 202439:857.
    // A normal ShutDown gives an empty text.
    const struct {
        const char *type;
        const char *detail;
        const char *readable;
    } cases[] = {
        {"LogIn", "user1,GUI", "InfoLog.User:user1 InfoLog.LoginInType:Manager-UserLoginType.GUI"},
        {"LogOut", "admin,WEB", "InfoLog.User:admin InfoLog.LoginOutType:Manager-UserLoginType.WEB"},
        {"LogIn", "nocomma", "nocomma"},
        {"FileSearch", "2024-3-9 8:05:07, 1, A", "InfoLog.SearchAlarm [202439:857 Channel1]"},
        {"FileSearch", "2024-3-9 8:05:07, 2, *", "InfoLog.SearchAll [202439:857 Channel2]"},
        {"FileSearch", "2024-3-9 8:05:07, 2, M", "InfoLog.SearchDetect [202439:857 Channel2]"},
        {"FileSearch", "2024-3-9 8:05:07, 2, H", "InfoLog.SearchHand [202439:857 Channel2]"},
        {"FileSearch", "2024-3-9 8:05:07, 2, Z", "2024-3-9 8:05:07, 2, Z"},
        {"FileSearch", "2024-3-9 8:05", "2024-3-9 8:05"},
        {"ShutDown", "Power off[Abnormal]", "Power off,(InfoLog.Abnormal)"},
        {"ShutDown", "Power off[Normal]", ""},
        {"ShutDown", "Power off", "Power off"},
        {"SaveConfig", "Encode", "InfoLog.Encode"},
        {"FileAccessError", "R:/rec/a.dat", "InfoLog.ReadFileFailed[/rec/a.dat]"},
        {"FileAccessError", "W", "InfoLog.WriteFileFailed[]"},
        {"FileAccessError", "D:x", "InfoLog.DeleteFileFailed[x]"},
        {"FileAccessError", "X:x", "X:x"},
        {"SetDriverType", "Disk1,ReadOnly", "InfoLog.ReadOnlyDisk1"},
        {"SetDriverType", "Disk1", "Disk1"},
        {"EventStart", "LossDetect3", "InfoLog.LossDetect3 InfoLog.Channel"},
        {"EventLatch", "MotionDetect", "InfoLog.MotionDetect InfoLog.Channel"},
        {"EventStart", "", "InfoLog.LocalAlarm InfoLog.Channel"},
        {"EventStop", "NetAbort", "InfoLog.NetAbort"},
        {"EventStop", "Unknown", "Unknown"},
        {"FileAccess", "PlayBack,ch1", "InfoLog.PlayBack[ch1]"},
        {"FileAccess", "Copy,ch1", "Copy,ch1"},
        {"Record", "Timing,ch2", "InfoLog.Timingch2"},
        {"Record", "Timing", "Timing"},
        {"Update", "bad image", "InfoLog.UpdateFailedbad image"},
        {"Reboot", "by user", "by user"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(page.translate(c.type, c.detail), QString::fromUtf8(c.readable)) << c.type << " " << c.detail;
    // A null type or a null detail gives an empty text and must not be read.
    EXPECT_EQ(page.translate(nullptr, "x"), QString());
    EXPECT_EQ(page.translate("LogIn", nullptr), QString());
}

// A log of entries as a device keeps it: a read from a position returns up
// to 128 entries and each entry names the position after it; a set clears
// it. The start position of each read is kept.
void ServeLog(ConfTestHost &host, int entries, std::vector<int> &positions)
{
    host.SetSummary({{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::AlarmOutputs, 2}});
    host.SetAbility({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The function keeps references to host and positions, so both have to outlive the reads. The
    // number of entries is copied.
    host.answers[32] = [&host, entries, &positions](const ConfGet &get) {
        // Once a set of code 32 has been recorded the log counts as cleared, and later searches
        // find nothing without any further change to the host.
        const int count = host.Count('s', 32) ? 0 : entries;
        int32_t position = 0;
        // The start position is the second 32-bit word of the request.
        std::memcpy(&position, static_cast<const char *>(get.input) + 4, 4);
        positions.push_back(position);
        auto *out = static_cast<unsigned char *>(get.output);
        int n = 0;
        // Stops at the end of the log or at a full page, whichever comes first. With 300 entries a
        // read from 256 returns 44, and a read at or past the end returns none.
        for (int i = position; i < count && n < kLogPageEntries; ++i, ++n) {
            unsigned char *entry = out + 4 + n * kLogEntryBytes;
            std::memset(entry, 0, kLogEntryBytes);
            std::memcpy(entry, "LogIn", 5);
            // The entry's number is part of the user name, so a test can tell from a row's text
            // which position it came from.
            const QByteArray detail = QByteArray("user") + QByteArray::number(i) + ",GUI";
            std::memcpy(entry + kLogDetail, detail.constData(), static_cast<size_t>(detail.size()));
            // Year, month and day come first, the fourth word is not part of the shown time, and
            // hour, minute and second follow. Entry 0 thus reads 2024-01-02 03:04:00, and the
            // seconds go up by one with each entry and start again after 59.
            const int32_t time[8] = {2024, 1, 2, 0, 3, 4, i % 60, 0};
            std::memcpy(entry + kLogTime, time, sizeof time);
            const int32_t next = i + 1;
            std::memcpy(entry + kLogPosition, &next, 4);
        }
        // The number of entries goes into the first word, in front of the entries, and is written
        // last because it is known only after the loop.
        std::memcpy(out, &n, 4);
        return 0;
    };
}

// Works without the fixture, so it opens and closes the window itself. The log has 300 entries,
// which gives two full pages of 128 and a last one of 44.
TEST(ConfLogPage, SearchPagesForwardAndBackAndClearAsksFirst)
{
    QWidget parent;
    ConfTestHost host;
    std::vector<int> positions;
    ServeLog(host, 300, positions);
    ConfModalScript boxes;
    Configure_Init(&parent);
    Configure_Refresh();
    // Opens the page directly by its code. The page makes no read here, since a log is read only
    // when the operator searches.
    g_configWidget->slot_CfgBtnClicked(32);
    auto *page = dynamic_cast<CSysInfoLog *>(g_configWidget->Page(32));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(positions.empty()) << "nothing is read before a search";
    const Ui_CSysInfoLog &form = page->Form();
    QTableWidget *table = form.m_listResult;

    form.m_btnSearch->click();
    ASSERT_EQ(table->rowCount(), 128);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("2024-01-02 03:04:00"));
    EXPECT_EQ(table->item(0, 2)->text(),
              QStringLiteral("LogType.LogIn[InfoLog.User:user0 InfoLog.LoginInType:Manager-UserLoginType.GUI]"));
    // A full page is taken as a sign that more may follow. The last page has 44 rows, so there the
    // button goes off.
    EXPECT_TRUE(form.m_btnNextPage->isEnabled()) << "a full page";
    EXPECT_FALSE(form.m_btnPrePage->isEnabled());

    form.m_btnNextPage->click(); // entries 128-255
    form.m_btnNextPage->click(); // 256-299: the last page
    EXPECT_EQ(table->rowCount(), 44);
    EXPECT_EQ(table->item(0, 2)->text().contains(QStringLiteral("user256")), true);
    EXPECT_FALSE(form.m_btnNextPage->isEnabled());
    EXPECT_TRUE(form.m_btnPrePage->isEnabled());
    form.m_btnPrePage->click();
    form.m_btnPrePage->click(); // from page 1: position 0
    // Going back from the last page starts at 256 - 126 - 44 = 86, with 44 being the rows shown at
    // that moment. The step after that arrives at 0. Since each read is recorded, this one list
    // checks the whole walk in both directions.
    EXPECT_EQ(positions, (std::vector<int>{0, 128, 256, 256 - 126 - 44, 0}));
    EXPECT_FALSE(form.m_btnPrePage->isEnabled());
    EXPECT_TRUE(form.m_btnNextPage->isEnabled());
    EXPECT_EQ(table->rowCount(), 128);

    // Clear: Cancel sends nothing; OK clears, empties and says so.
    boxes.messages.clear();
    // Answers the first question with Cancel. The second click finds no answer queued and is
    // accepted, which is why the question appears twice in the messages.
    boxes.answers = {0};
    form.m_btnRemove->click();
    EXPECT_EQ(host.Count('s', 32), 0u);
    EXPECT_EQ(table->rowCount(), 128);
    form.m_btnRemove->click();
    EXPECT_EQ(host.Count('s', 32), 1u);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(boxes.messages,
              (QStringList{QStringLiteral("LogInfo.SureToClear"), QStringLiteral("LogInfo.SureToClear"),
                           QStringLiteral("Error.SaveSuccess"), QStringLiteral("LogInfo.ClearSuccess")}));
    // The table was already emptied, so this search shows that the device's log is gone as well
    // and not just the rows on screen.
    form.m_btnSearch->click();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(form.m_btnNextPage->isEnabled());
    // Needed here because no fixture does it, and it has to come before parent and host go out of
    // scope.
    Configure_UnInit();
}

// Record schedule offsets for the tests: a section's fields and a day.
constexpr int kSchedSect = 28;
// Six sections of 28 bytes make 168 bytes a day. In each section the first 4 bytes stand before
// the times, and six words of hours, minutes and seconds follow.
constexpr int kSchedDay = 6 * kSchedSect;

// Writes the times of one section and its kind, which is kept in a separate table of words after
// day and section. For day 2, section 1 the section starts 336 + 28 = 364 bytes into the week and
// the kind is word 13, at byte 52. The section's first 4 bytes are left as they are.
void SchedSection(char *entry, int day, int section, int bh, int bm, int eh, int em, int kind)
{
    char *at = entry + kRecordWeek + day * kSchedDay + section * kSchedSect;
    const int32_t words[6] = {bh, bm, 0, eh, em, 0};
    std::memcpy(at + 4, words, sizeof words);
    std::memcpy(entry + kRecordKinds + (day * 6 + section) * 4, &kind, 4);
}

struct RecordScheduleFixture : AlarmPagesFixture {
    // A member and not a local of the test, so SetUp() can fill it before the page opens and it
    // still answers while TearDown() closes the window.
    DeviceLikeHost host{kRecordLayout, 8, 4, 2};
    CRecordManagerWidget *page = nullptr;

    void SetUp() override
    {
        for (int c = 0; c < kRecordChannels; ++c) {
            char *entry = host.Entry(c);
            PutLE<int32_t>(entry + kRecordPrerecord, 5);
            entry[kRecordRedundancy] = 0;
            PutLE<int32_t>(entry + kRecordLength, 60);
            PutLE<int32_t>(entry + kRecordMode, 2);
            // Every section gets times of its own, so a mix-up of day or section shows. Section s
            // of day d runs from s:(10+d) to (s+1):(20+d) with a kind from 1 to 7; day 2, section
            // 1 is 1:12 to 2:22 with kind 4. Each begins before it ends, so an unedited day can be
            // saved.
            for (int d = 0; d < 7; ++d)
                for (int s = 0; s < 6; ++s)
                    SchedSection(entry, d, s, s, 10 + d, s + 1, 20 + d, 1 + (s + d) % 7);
        }
        page = Open<CRecordManagerWidget>(host, 101, 4);
        ASSERT_NE(page, nullptr);
    }
    void Day(int day) { page->Form().m_cmbWeek->setCurrentIndex(day); }
    // Uses setText(), which passes by any validator, so that times the operator could not type,
    // such as 24:30, reach the check made at save.
    void Times(int section, const char *bh, const char *bm, const char *eh, const char *em)
    {
        const char *texts[4] = {bh, bm, eh, em};
        for (int f = 0; f < 4; ++f)
            page->Section(section).times[f]->setText(QLatin1String(texts[f]));
    }
};

TEST_F(RecordScheduleFixture, ADaysSectionsAndKindsLandInThatChannelOnly)
{
    if (!page)
        return;
    const Ui_CRecordManagerWidget &form = page->Form();
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 101, 0}}));
    EXPECT_EQ(form.m_cmbChannel->count(), 9);
    EXPECT_TRUE(form.m_btnCopy->isHidden());
    Day(2);
    // The begin minute of a section is 10 plus the day, so 12 proves that day 2 is shown.
    EXPECT_EQ(page->Section(1).times[1]->text(), QStringLiteral("12"));
    // The kind is a set of bits with the normal tick in bit 0. Section 1 of day 2 has kind 4, so
    // the box must be clear.
    EXPECT_EQ(page->Section(1).normal->isChecked(), ((1 + (1 + 2) % 7) & 1) != 0);
    Times(0, "8", "0", "12", "30");
    page->Section(0).normal->setChecked(true);
    page->Section(0).motion->setChecked(true);
    page->Section(0).alarm->setChecked(false);
    form.m_ckReduance->setChecked(true);
    form.m_spPrecord->setValue(30);
    // Choosing this mode stores 1 in place of the 2 set up before. The section area is switched
    // off with it, so the times had to be entered first.
    form.m_rdAll->click();
    EXPECT_FALSE(form.widget_2->isEnabled()) << "at once";

    QByteArray expected = host.device;
    char *want = expected.data();
    SchedSection(want, 2, 0, 8, 0, 12, 30, kRecordKindNormal | kRecordKindMotion);
    want[kRecordRedundancy] = 1;
    PutLE<int32_t>(want + kRecordPrerecord, 30);
    PutLE<int32_t>(want + kRecordMode, 1);
    host.calls.clear();
    form.m_btnSave->click();
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'s', 101, 0}}));
    // The whole record is compared, so the sections that were not edited, the other days and the
    // other channels are all covered by one check.
    EXPECT_EQ(host.device, expected);

    // An edit dropped by a day change; a channel picked again comes from memory.
    Times(1, "3", "3", "4", "4");
    // Going to another day and back without a save has to bring back the stored section, which
    // begins at hour 1 and not at the 3 just entered.
    Day(3);
    Day(2);
    EXPECT_EQ(page->Section(1).times[0]->text(), QStringLiteral("1"));
    host.calls.clear();
    // Channel 2 is read at the first pick. Channel 1 was loaded at opening and channel 2 is loaded
    // by then, so the next two picks read nothing.
    form.m_cmbChannel->setCurrentIndex(1);
    form.m_cmbChannel->setCurrentIndex(0);
    form.m_cmbChannel->setCurrentIndex(1);
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 101, 1}}));
}

// Refused before anything is sent: a ticked section that ends before it
// begins, a time past 24:00.
TEST_F(RecordScheduleFixture, BadSectionsAreRefusedWithAMessage)
{
    if (!page)
        return;
    const Ui_CRecordManagerWidget &form = page->Form();
    // Equal begin and end times are accepted, and a reversed section passes while no kind is
    // ticked. The limit of 24:00 holds even without a tick: 24:01 is refused in a section that
    // would not record, while 24:00 itself is allowed as an end.
    const struct {
        const char *bh, *bm, *eh, *em;
        bool kind;
        bool sent;
    } cases[] = {
        {"12", "0", "8", "0", true, false},  {"8", "0", "8", "0", true, true},   {"12", "0", "8", "0", false, true},
        {"24", "1", "24", "0", false, false}, {"0", "0", "24", "0", true, true}, {"23", "59", "24", "30", true, false},
    };
    for (const auto &c : cases) {
        // Each case is named in the failure output by its times, because they all run through the
        // same lines.
        SCOPED_TRACE(std::string(c.bh) + ":" + c.bm + "-" + c.eh + ":" + c.em);
        Times(0, c.bh, c.bm, c.eh, c.em);
        // All three boxes are set in each round, so no tick from the case before decides the
        // outcome.
        page->Section(0).normal->setChecked(c.kind);
        page->Section(0).motion->setChecked(false);
        page->Section(0).alarm->setChecked(false);
        host.calls.clear();
        boxes.messages.clear();
        form.m_btnSave->click();
        EXPECT_EQ(host.PageCalls().size(), c.sent ? 1u : 0u);
        EXPECT_EQ(boxes.messages,
                  QStringList{c.sent ? QStringLiteral("Error.SaveSuccess")
                                     : QStringLiteral("Config.Record.InvalidSection")});
    }
}

// All days and all channels: day 0 with its hidden sections over every day,
// channel 1's record over every channel of the device, sent with -1.
TEST_F(RecordScheduleFixture, AllDaysAndAllChannelsCopy)
{
    if (!page)
        return;
    const Ui_CRecordManagerWidget &form = page->Form();
    // Changed on the device after the page has read channel 1, so the page sees it only through
    // the read of all channels. An 8 lies outside the bits of the three boxes.
    PutLE<int32_t>(host.Entry(0) + kRecordKinds, 8);
    host.calls.clear();
    form.m_cmbChannel->setCurrentIndex(8);
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 101, -1}}))
        << "channel 1's record alone is loaded: a save of all needs every channel read";
    host.calls.clear();
    form.m_btnRefresh->click();
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 101, -1}}));
    // The item for all days shows day 0. What is saved from here goes to all seven days.
    Day(kRecordAllDays);
    EXPECT_FALSE(page->Section(0).normal->isChecked() || page->Section(0).motion->isChecked() ||
                 page->Section(0).alarm->isChecked())
        << "a kind of 8 ticks nothing";
    // Puts a recognisable section into the shown day: 1:02 to 3:04 in section 1.
    Times(1, "1", "2", "3", "4");
    const QByteArray before = host.device;
    host.calls.clear();
    form.m_btnSave->click();
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'s', 101, -1}}));
    const char *first = host.Entry(0);
    int32_t kind = -1;
    std::memcpy(&kind, first + kRecordKinds, 4);
    EXPECT_EQ(kind, 0) << "saving the day writes 0 into a word of 8";
    // A day's kinds are six words, 24 bytes, so day d starts at d * 24. Comparing whole days also
    // covers the sections the page does not show.
    for (int d = 1; d < 7; ++d) {
        EXPECT_EQ(std::memcmp(first + kRecordWeek + d * kSchedDay, first + kRecordWeek, kSchedDay), 0) << d;
        EXPECT_EQ(std::memcmp(first + kRecordKinds + d * 24, first + kRecordKinds, 24), 0) << d;
    }
    int32_t hour = 0;
    // Section 1 starts 28 bytes into day 0, and its begin hour follows the first 4 bytes of the
    // section.
    std::memcpy(&hour, first + kRecordWeek + kSchedSect + 4, 4);
    EXPECT_EQ(hour, 1);
    for (int c = 1; c < 8; ++c)
        EXPECT_EQ(std::memcmp(host.Entry(c), first, kRecordEntryBytes), 0) << c;
    // The record holds more channels than this device has. Those from 8 on must keep their bytes
    // from before the save.
    for (int c = 8; c < kRecordChannels; ++c)
        EXPECT_EQ(std::memcmp(host.Entry(c), before.constData() + c * kRecordEntryBytes, kRecordEntryBytes), 0) << c;
}

// A mode no button carries goes back as fetched; a failed read on a pick
// shows the picked channel as held.
TEST_F(RecordScheduleFixture, UnknownModeIsKeptAndAFailedPickShowsTheChannelAsHeld)
{
    if (!page)
        return;
    const Ui_CRecordManagerWidget &form = page->Form();
    // Set before channel 2 is picked for the first time, so the pick reads it.
    PutLE<int32_t>(host.Entry(1) + kRecordMode, 3);
    form.m_cmbChannel->setCurrentIndex(1);
    // The section area stays usable in a mode the page has no button for. It is switched off for
    // the mode of m_rdAll.
    EXPECT_TRUE(form.widget_2->isEnabled());
    form.m_btnSave->click();
    int32_t mode = 0;
    std::memcpy(&mode, host.Entry(1) + kRecordMode, 4);
    EXPECT_EQ(mode, 3);

    // Channel 3 has not been loaded yet, so its pick has to read and meets the refusal.
    host.refusedReads.insert({host.code, 2});
    Day(0);
    form.m_cmbChannel->setCurrentIndex(2);
    EXPECT_EQ(form.m_spLength->value(), 0) << "channel 3 as held, not channel 2's 60";
    EXPECT_EQ(page->Section(0).times[2]->text(), QStringLiteral("0"));
}

TEST(ConfCapacityText, Capa2StrTable)
{
    // Units count up from 0 for KB to 3 for TB, and values outside that range get no unit. A value
    // is divided by 1024 until it is below 1024 or TB is reached. Decimals are cut, not rounded:
    // 1048575 MB is 1023.999 GB and reads 1023.99. The lowest 64-bit number is written as a
    // subtraction because its digits alone do not fit the type.
    const struct {
        long long value;
        int unit;
        const char *text;
    } cases[] = {
        {0, 1, "0.00 MB"},
        {1023, 1, "1023.00 MB"},
        {1024, 1, "1.00 GB"},
        {1536, 1, "1.50 GB"},
        {1048575, 1, "1023.99 GB"},
        {1048576, 1, "1.00 TB"},
        {5000000, 1, "4.76 TB"},
        {500, 0, "500.00 KB"},
        {2048, 0, "2.00 MB"},
        {1LL << 40, 1, "1048576.00 TB"},
        {1LL << 45, 3, "35184372088832.00 TB"},
        {-1536, 1, "-1.50 GB"},
        {-1023, 2, "-1023.00 GB"},
        {5, 4, "5.00"},
        {5, -1, "5.00"},
        {(1LL << 32) * 1024 * 1024 * 1024, 0, "4294967296.00 TB"},
        {9223372036854775807LL, 0, "8589934591.99 TB"},
        {-9223372036854775807LL - 1, 0, "-8589934592.00 TB"},
    };
    for (const auto &c : cases) {
        char out[64];
        // The buffer is twice the 32 bytes the function may use and is filled with a marker, so
        // the loop below can tell whether anything was written beyond them.
        std::memset(out, 'x', sizeof out);
        Capa2Str(out, c.value, c.unit);
        EXPECT_STREQ(out, c.text) << c.value << " " << c.unit;
        for (size_t i = 32; i < sizeof out; ++i)
            ASSERT_EQ(out[i], 'x') << "wrote past 32 bytes";
    }
}


// A partition of the disk record as a device fills it.
void DiskPut(char *record, int disk, int number, int partitions, int part, int type, uint32_t totalMb,
             uint32_t freeMb, int status, std::array<int, 6> start = {2024, 5, 6, 7, 8, 9},
             std::array<int, 6> end = {2024, 5, 7, 1, 2, 3})
{
    // The position in the record (disk) and the number the disk carries (number) are separate, so
    // tests can make them differ. The record's own count of disks, its first word, is not written
    // here and has to be set by the caller.
    char *entry = record + kDiskFirstEntry + disk * kDiskEntryBytes;
    PutLE<int32_t>(entry, number);
    // This count belongs to the disk and not to the partition, so several calls for one disk must
    // pass the same value, or the last one decides.
    PutLE<int32_t>(entry + 4, partitions);
    char *p = entry + kDiskFirstPartition + part * kDiskPartitionBytes;
    PutLE<int32_t>(p + kPartType, type);
    PutLE<uint32_t>(p + kPartTotalMb, totalMb);
    PutLE<uint32_t>(p + kPartFreeMb, freeMb);
    PutLE<int32_t>(p + kPartStatus, status);
    // Each of the two arrays holds year, month, day, hour, minute and second. The first three go
    // to the date and the last three to the time.
    for (int k = 0; k < 3; ++k) {
        PutLE<int32_t>(p + kPartStartDate + 4 * k, start[k]);
        PutLE<int32_t>(p + kPartStartTime + 4 * k, start[3 + k]);
        PutLE<int32_t>(p + kPartEndDate + 4 * k, end[k]);
        PutLE<int32_t>(p + kPartEndTime + 4 * k, end[3 + k]);
    }
}

// Both views of the hard-disk page: rows of two disks with their own
// numbers, 64-bit sums, dates with a month and day of 0 read as 1 and a
// date that is no calendar date as "-", and the indicator by row.
TEST_F(AlarmPagesFixture, HardDiskPageShowsBothViewsSumsAndTheIndicator)
{
    DeviceLikeHost host(kDiskLayout, 8, 4, 2);
    char *record = host.device.data();
    std::memset(record, 0, kDiskRecordBytes);
    PutLE<int32_t>(record, 2);
    // Month and day are 0 here and must be read as 1, which gives 2015-01-01 in the time view.
    DiskPut(record, 0, 0, 2, 0, kPartReadWrite, 1000, 400, 0, {2015, 0, 0, 8, 5, 9});
    DiskPut(record, 0, 0, 2, 1, 2, 500, 100, 7, {2024, 1, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0});
    // Beyond 32 bits of MB when summed.
    DiskPut(record, 1, 2, 2, 0, kPartSnapshot, 4000000000u, 4000000000u, 0, {2024, 2, 30, 0, 0, 0});
    // The second large partition brings the total to 8000001500 MB, beyond the 4294967295 that 32
    // bits can hold. Divided by 1048576 this is 7629.39 TB, while a 32-bit sum would wrap round to
    // a much smaller figure.
    DiskPut(record, 1, 2, 2, 1, 1, 4000000000u, 4000000000u, 0);
    const QByteArray fetched = host.device;
    auto *page = Open<CSysInfoHardDisk>(host, 138, 0);
    ASSERT_NE(page, nullptr);
    const Ui_CSysInfoHardDisk &form = page->Form();
    QTableWidget *disk = form.m_listDisk;
    QTableWidget *time = form.m_listTime;
    EXPECT_EQ(host.PageCalls(), (std::vector<ConfCall>{{'g', 138, -1}}));
    ASSERT_EQ(disk->rowCount(), 5);
    ASSERT_EQ(time->rowCount(), 5);
    // The first row is the sum over the disks. The labels are built from the disk's number plus
    // one, so the disk numbered 2 in position 1 shows as 3-1 and 3-2. A null marks a cell that is
    // not checked.
    const char *const rows[5][5] = {
        {"Config.OneClick.All", "-", "7629.39 TB", "3814.69 TB", nullptr},
        {"1-1", "Config.HDDManager.ReadWriteDriver", "1000.00 MB", "400.00 MB", "Config.HDDManager.StateOK"},
        {"1-2", "Config.HDDManager.EventDriver", "500.00 MB", "100.00 MB", "Config.HDDManager.StateErr"},
        {"3-1", "Config.HDDManager.SnapShotDriver", "3814.69 TB", "3814.69 TB", "Config.HDDManager.StateOK"},
        {"3-2", "Config.HDDManager.ReadOnlyDriver", "3814.69 TB", "3814.69 TB", "Config.HDDManager.StateOK"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            if (rows[r][c]) {
                EXPECT_EQ(disk->item(r, c)->text(), QLatin1String(rows[r][c])) << r << "," << c;
            }
    EXPECT_EQ(time->item(1, 1)->text(), QStringLiteral("2015-01-01 08:05:09"));
    EXPECT_EQ(time->item(2, 2)->text(), QStringLiteral("-")) << "year 0";
    EXPECT_EQ(time->item(3, 1)->text(), QStringLiteral("-")) << "30 February";
    EXPECT_EQ(time->item(3, 0)->text(), QStringLiteral("3-1"));
    EXPECT_EQ(host.device, fetched);

    // The indicator follows the clicked row and cannot be clicked itself.
    emit disk->cellClicked(3, 1);
    EXPECT_TRUE(page->Indicators()[2]->isChecked());
    EXPECT_EQ(page->SelectedDisk(), 2);
    EXPECT_FALSE(page->Indicators()[0]->isEnabled());
    // The sum row belongs to no disk, so choosing it clears the indicators.
    emit disk->cellClicked(0, 0);
    for (QRadioButton *radio : page->Indicators())
        EXPECT_FALSE(radio->isChecked());

    // The view switch names the view it goes to; a refresh keeps the view.
    EXPECT_FALSE(disk->isHidden());
    EXPECT_TRUE(time->isHidden());
    form.m_bBtnChange->click();
    EXPECT_TRUE(disk->isHidden());
    EXPECT_FALSE(time->isHidden());
    EXPECT_EQ(form.m_bBtnChange->text(), QStringLiteral("Config.HDDInfo.InfoTypeCapa"));
    // The time view drives the same indicators. Row 2 is 1-2, a partition of disk number 0.
    emit time->cellClicked(2, 0);
    EXPECT_TRUE(page->Indicators()[0]->isChecked());

    // Counts past the record are held to it; a count of 0 leaves the sums.
    PutLE<int32_t>(record, 9);
    PutLE<int32_t>(record + kDiskFirstEntry + 4, 3);
    for (int d = 2; d < kDiskMaxDisks; ++d)
        DiskPut(record, d, d, 1, 0, kPartReadWrite, 10, 1, 0);
    // Choosing the open page again reads the record again, which is how the changed bytes get into
    // the tables.
    g_configWidget->slot_CfgBtnClicked(138);
    // The sum row, two partitions on each of the first two disks and one on each of the six disks
    // filled in by the loop make 11 rows.
    EXPECT_EQ(disk->rowCount(), 1 + 2 + 2 + 6);
    EXPECT_TRUE(disk->isHidden()) << "the view stays";
    std::memset(record, 0, 4);
    g_configWidget->slot_CfgBtnClicked(138);
    ASSERT_EQ(disk->rowCount(), 1);
    EXPECT_EQ(disk->item(0, 2)->text(), QStringLiteral("0.00 MB"));
    EXPECT_EQ(disk->item(0, 3)->text(), QStringLiteral("0.00 MB"));

    // One disk with a read-write and an event partition: the event
    // partition's free space is not counted.
    std::memset(record, 0, kDiskRecordBytes);
    PutLE<int32_t>(record, 1);
    DiskPut(record, 0, 0, 2, 0, kPartReadWrite, 1000, 400, 0);
    DiskPut(record, 0, 0, 2, 1, 2, 500, 100, 0);
    g_configWidget->slot_CfgBtnClicked(138);
    ASSERT_EQ(disk->rowCount(), 3);
    // 1500 MB divided by 1024 is 1.46 GB, so the event partition's 500 MB do count in the total.
    // Its 100 MB of free space do not.
    EXPECT_EQ(disk->item(0, 2)->text(), QStringLiteral("1.46 GB"));
    EXPECT_EQ(disk->item(0, 3)->text(), QStringLiteral("400.00 MB"));
}

// The division dialog keeps the two parts summing to the disk's total.
TEST(ConfDiskDivision, PartsFollowEachOther)
{
    // The total is 1500. A field above it is held to 1500, an empty one counts as 0, and the other
    // field always gets the remainder. The last case has more digits than 32 bits can hold and
    // still has to end as 1500.
    const struct {
        bool recordField;
        const char *typed;
        const char *record;
        const char *picture;
    } cases[] = {
        {true, "1200", "1200", "300"}, {true, "2000", "1500", "0"}, {false, "", "1500", "0"},
        {false, "600", "900", "600"},  {true, "0", "0", "1500"},    {false, "99999999999", "0", "1500"},
    };
    for (const auto &c : cases) {
        PartitionDlg dialog;
        dialog.SetParam(1000, 500);
        QLineEdit *edit = c.recordField ? dialog.Form().Edit_Video : dialog.Form().Edit_Picture;
        // setText() raises the change signal just as typing does, so the correction can be checked
        // without key events. The typed field itself may be rewritten, as when 2000 becomes 1500.
        edit->setText(QLatin1String(c.typed));
        EXPECT_EQ(dialog.Form().Edit_Video->text(), QLatin1String(c.record)) << c.typed;
        EXPECT_EQ(dialog.Form().Edit_Picture->text(), QLatin1String(c.picture)) << c.typed;
        EXPECT_EQ(dialog.RecordPart() + dialog.PicturePart(), 1500) << c.typed;
    }
}

// The disks of code 138 answered from the device's record; the control
// records of code 139 kept whole.
struct StorageFixture : AlarmPagesFixture {
    DeviceLikeHost host{kDiskLayout, 8, 4, 2};
    HDDManager *page = nullptr;

    void SetUp() override
    {
        char *record = host.device.data();
        std::memset(record, 0, kDiskRecordBytes);
        PutLE<int32_t>(record, 2);
        DiskPut(record, 0, 0, 2, 0, kPartReadWrite, 1000, 400, 0);
        DiskPut(record, 0, 0, 2, 1, kPartSnapshot, 500, 100, 0);
        // Number and position differ on purpose: the number gives the label 6-1, while the control
        // records must name the position, 1.
        DiskPut(record, 1, 5, 1, 0, 1, 2000, 10, 3); // disk number 5 in position 1
        // The page opens under code 139 but reads the disks with 138, the code this host answers
        // from its record.
        page = Open<HDDManager>(host, 139, 3);
        ASSERT_NE(page, nullptr);
    }
    // The control records sent, in order.
    std::vector<QByteArray> Controls() const
    {
        // Picks out the sets of code 139 among everything sent to the host. Tests clear host.sets
        // before an action in order to see that action's record alone.
        std::vector<QByteArray> controls;
        for (const auto &set : host.sets)
            if (set.first == 139)
                controls.push_back(set.second);
        return controls;
    }
    // Selecting a row from code does not raise cellClicked, so the signal is raised as well. The
    // page then sees both the highlight and the click.
    void Click(int row)
    {
        QTableWidget *table = page->Form().m_HDinfo_list;
        table->selectRow(row);
        emit table->cellClicked(row, 2);
    }
    // Builds an expected control record from six words: the action, the disk's position, a 0, the
    // partition type to set, and the sizes of the record and picture parts in MB. The bytes are
    // copied, so the result does not depend on the local array.
    static QByteArray Control(std::array<int32_t, 6> words)
    {
        return QByteArray(reinterpret_cast<const char *>(words.data()), kDiskControlBytes);
    }
};

TEST_F(StorageFixture, ActionsAskFirstAndAddressTheDiskByItsIndex)
{
    if (!page)
        return;
    QTableWidget *table = page->Form().m_HDinfo_list;
    // Open() has dropped the earlier calls, so the first one left is the page's own read of the
    // disks.
    EXPECT_EQ(host.calls.front(), (ConfCall{'g', 138, -1}));
    ASSERT_EQ(table->rowCount(), 3);
    const char *const labels[3][2] = {{"1", "1-1"}, {"2", "1-2"}, {"3", "6-1"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table->item(r, 0)->text(), QLatin1String(labels[r][0]));
        EXPECT_EQ(table->item(r, 1)->text(), QLatin1String(labels[r][1]));
    }
    EXPECT_EQ(table->item(2, 3)->text(), QStringLiteral("Config.HDDManager.StateErr"));

    // Nothing selected: nothing asked, nothing sent.
    ConfModalScript boxes;
    // With no row chosen the button does nothing at all. It must not even ask, because there is no
    // disk to name in a control record.
    page->Form().m_btnFormat->click();
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(Controls().empty());

    Click(2);
    // Position 1 and not the disk's number 5. This value becomes the second word of each control
    // below.
    EXPECT_EQ(page->SelectedDiskIndex(), 1);
    const struct {
        QToolButton *button;
        const char *question;
        QByteArray control;
    } actions[] = {
        {page->Form().m_btnReadWrite, "Tip.HDDManager.TipSetToReadWriteDriver", Control({0, 1, 0, 0, 0, 0})},
        {page->Form().m_btnOnlyRead, "Tip.HDDManager.TipSetToReadOnlyDriver", Control({0, 1, 0, 1, 0, 0})},
        {page->Form().m_btnRedundant, "Tip.HDDManager.TipSetToReduDriver", Control({0, 1, 0, 3, 0, 0})},
        {page->Form().m_btnRecovery, "Tip.HDDManager.TipFormatDisk", Control({1, 1, 0, 0, 0, 0})},
        {page->Form().m_btnFormat, "Tip.HDDManager.TipFormatDisk", Control({3, 1, 0, 0, 0, 0})},
    };
    // Each action runs twice: first with Cancel, which must send nothing, and then accepted. The
    // row is clicked just once before the loop, so the page has to restore the selection after
    // each rebuild or the next action would do nothing.
    for (const auto &a : actions) {
        boxes.messages.clear();
        boxes.answers = {0};
        host.sets.clear();
        a.button->click();
        EXPECT_TRUE(Controls().empty()) << a.question << ": Cancel sends nothing";
        EXPECT_EQ(boxes.messages, QStringList{QLatin1String(a.question)});
        boxes.messages.clear();
        a.button->click();
        ASSERT_EQ(Controls().size(), 1u) << a.question;
        EXPECT_EQ(Controls()[0], a.control) << a.question;
        EXPECT_EQ(boxes.messages,
                  (QStringList{QLatin1String(a.question), QStringLiteral("Error.SaveSuccess")}));
        // The table is rebuilt from a new read, so it shows what the device made of the action.
        EXPECT_EQ(host.calls.back(), (ConfCall{'g', 138, -1})) << "read again after the success";
        EXPECT_EQ(page->SelectedDiskIndex(), 1) << "the same partition is highlighted again";
        EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    }

    // A rebuild without the partition clears the selection.
    PutLE<int32_t>(host.device.data(), 1);
    g_configWidget->slot_CfgBtnClicked(139);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(page->SelectedDiskIndex(), -1);
    host.sets.clear();
    boxes.messages.clear();
    page->Form().m_btnFormat->click();
    EXPECT_TRUE(Controls().empty());
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(StorageFixture, DivisionSendsNewSizesOnlyWhenChanged)
{
    if (!page)
        return;
    // Hides the fixture's member of the same name, so the messages and answers below are those of
    // this object.
    ConfModalScript boxes;
    Click(1); // disk 1, its second partition: the division is of the disk
    // Enters a size for the record part and accepts the dialog. The timer has to be set before the
    // click, because the click returns only after the dialog has closed. Both parts are checked
    // first: 1000 and 500 are the disk's two partitions, although only the second one was clicked.
    const auto divide = [&](const char *record) {
        QTimer::singleShot(0, page, [record] {
            auto *dialog = qobject_cast<PartitionDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->Form().Edit_Video->text(), QStringLiteral("1000"));
            EXPECT_EQ(dialog->Form().Edit_Picture->text(), QStringLiteral("500"));
            dialog->Form().Edit_Video->setText(QLatin1String(record));
            dialog->Form().m_OKBtn->click();
        });
        page->Form().m_btnPartition->click();
    };
    // The same size as before: the page says so and sends nothing, without asking for
    // confirmation.
    divide("1000");
    EXPECT_TRUE(Controls().empty());
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Tip.HDDManager.SettingSameAsOldAndNoExecute")});
    boxes.messages.clear();
    // Refuses the confirmation that follows the dialog. The dialog itself is accepted in this
    // round, and its own Cancel is tested at the end.
    boxes.answers = {0};
    divide("1200");
    EXPECT_TRUE(Controls().empty()) << "Cancel sends nothing";
    boxes.messages.clear();
    divide("1200");
    ASSERT_EQ(Controls().size(), 1u);
    // Action 2 on disk 0 with both sizes. Only 1200 was entered, and the 300 is what remains of
    // the total of 1500.
    EXPECT_EQ(Controls()[0], Control({2, 0, 0, 0, 1200, 300}));
    EXPECT_EQ(boxes.messages.value(0), QStringLiteral("Tip.HDDManager.NeedRebootSueToExecute"));
    // Cancel of the dialog itself.
    host.sets.clear();
    QTimer::singleShot(0, page, [] {
        if (auto *dialog = qobject_cast<PartitionDlg *>(QApplication::activeModalWidget()))
            dialog->Form().m_CancelBtn->click();
    });
    page->Form().m_btnPartition->click();
    EXPECT_TRUE(Controls().empty());
}

// A dialog of the program with check boxes and radio buttons, ticked and
// not, that its settings leave disabled.
class DisabledChoicesDialog : public ::CTitleDialog
{
public:
    DisabledChoicesDialog()
    {
        auto *body = new QWidget(this);
        auto *column = new QVBoxLayout(body);
        const char *const texts[] = {"Check the time daily", "Monday", "JPEG", "BMP"};
        for (int i = 0; i < 4; ++i) {
            // The cast gives both branches of the conditional a common type. Without it the two
            // unrelated button pointers would not compile together.
            QAbstractButton *choice = i < 2 ? static_cast<QAbstractButton *>(new QCheckBox(QLatin1String(texts[i])))
                                            : new QRadioButton(QLatin1String(texts[i]));
            // The even ones are ticked, which gives one ticked and one clear choice of each kind,
            // so both looks go through the audit.
            choice->setChecked(i % 2 == 0);
            column->addWidget(choice);
        }
        bodyLayout()->addWidget(body);
        // Disabling the parent disables the four choices inside it, as a settings dialog does with
        // a group that does not apply.
        body->setEnabled(false);
    }
};

// A disabled check box or radio button looks disabled against itself
// enabled, wherever the operator meets one under the program's skin: its
// text dimmed as other disabled text is and its box no brighter (the page
// audit's measure), on the program's dialogs and on the library's pages.
TEST_F(AlarmPagesFixture, DisabledChoicesLookDisabledAsTheProgramShowsThem)
{
    // Lives for the whole test, because the audit measures the look the program gives. An empty
    // style sheet would make the results meaningless, so the test stops there.
    const ProgramStyle style;
    ASSERT_FALSE(qApp->styleSheet().isEmpty()) << "build the wd_skin target";
    DeviceLikeHost motion(kMotionLayout, 8, 4, 2);
    for (int i = 0; i < 8; ++i) {
        // With detection off the page disables its linkage boxes. The screen prompt is set on the
        // next line so that at least one of the disabled boxes is ticked.
        motion.Entry(i)[kMotionEnable] = 0;
        motion.Entry(i)[kMotionLinkage + kLinkScreenPrompt] = 1;
    }
    DeviceLikeHost disks(kDiskLayout, 8, 4, 2);
    std::memset(disks.device.data(), 0, kDiskRecordBytes);
    PutLE<int32_t>(disks.device.data(), 2);
    DiskPut(disks.device.data(), 0, 0, 1, 0, kPartReadWrite, 1000, 400, 0);
    DiskPut(disks.device.data(), 1, 1, 1, 0, kPartReadWrite, 1000, 400, 0);

    // Declared outside the table because the function returns a plain pointer that AuditDisabled()
    // goes on using after the function has ended.
    std::unique_ptr<DisabledChoicesDialog> dialog;
    const struct {
        const char *what;
        std::function<QWidget *()> show; // null on failure
    } places[] = {
        {"a dialog of the program",
         [&]() -> QWidget * {
             dialog = std::make_unique<DisabledChoicesDialog>();
             dialog->show();
             return dialog.get();
         }},
        {"the motion detection page with detection off",
         [&]() -> QWidget * {
             // Two hosts exist at the same time, so each place installs its own before the page
             // opens and starts reading.
             motion.Install();
             Open<QWidget>(motion, 62);
             return &parent;
         }},
        {"the hard disk page, a disk chosen",
         [&]() -> QWidget * {
             disks.Install();
             auto *page = Open<CSysInfoHardDisk>(disks, 138, 0);
             if (!page)
                 return nullptr;
             // Choosing the first disk ticks its indicator and leaves the other clear. The
             // indicators are disabled in any case, so both states are audited.
             emit page->Form().m_listDisk->cellClicked(1, 0);
             return &parent;
         }},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.what);
        int disabled = 0;
        const QStringList faults = AuditDisabled(place.show, true, disabled);
        // Keeps the test from passing without having looked at anything, which would happen if a
        // page stopped disabling its choices.
        EXPECT_GE(disabled, 2) << "the place shows disabled choices";
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A window with one button disabled, given its own look: a fault planted
// for the page audit to find.
std::unique_ptr<QWidget> PlantedButton(QToolButton *button)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    // The window takes ownership of the button, so callers create it with new and do not delete
    // it.
    button->setParent(window.get());
    // The same size as the pictures made by SquarePicture(), so they cover the button exactly.
    button->setFixedSize(90, 24);
    button->setEnabled(false);
    layout->addWidget(button);
    return window;
}

// A picture of a square of one colour on a clear ground, of the button's size.
QString SquarePicture(const QTemporaryDir &folder, const char *name, const QColor &colour)
{
    QImage image(90, 24, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared before the square is drawn.
    image.fill(Qt::transparent);
    // The square is 12 by 12 pixels and lies in the middle: 39 columns are free on each side and 6
    // rows above and below.
    for (int y = 6; y < 18; ++y)
        for (int x = 39; x < 51; ++x)
            image.setPixelColor(x, y, colour);
    // The file lives as long as the temporary folder, so the folder must outlast the buttons' use
    // of the path.
    const QString path = folder.filePath(QLatin1String(name));
    image.save(path);
    return path;
}

// The library's pages in English, as the program shows them, for one test.
struct EnglishPages {
    EnglishPages()
    {
        // Looks for the language file relative to the program's own folder, so the test does not
        // depend on the working directory.
        Configure_Language(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../Language/English.ini"));
    }
    // Other tests compare bare language keys such as Config.All, so the texts must not stay loaded
    // after this test.
    ~EnglishPages() { ResetConfigureLanguageForTest(); }
    // Not copyable, because the destructor of a copy would reset the language while the original
    // is still in use.
    EnglishPages(const EnglishPages &) = delete;
    EnglishPages &operator=(const EnglishPages &) = delete;
};

// A disabled button looks disabled against itself enabled, wherever the
// operator meets one under the program's skin: its text reads weaker than
// enabled (by 1.5, and still at 3:1), its icon or picture stands out no more,
// and a checked one still shows that it is (the page audit's measures). The
// audit finds a face planted to break it.
TEST_F(AlarmPagesFixture, DisabledButtonsLookDisabledAsTheProgramShowsThem)
{
    const ProgramStyle style;
    ASSERT_FALSE(qApp->styleSheet().isEmpty()) << "build the wd_skin target";
    const EnglishPages english;
    // Checks one known text to see that the language file was really found. With bare keys on the
    // buttons the widths and faces audited would not be those the operator sees.
    ASSERT_EQ(CMultiLanguage::ConvertString(QStringLiteral("Config.HDDManager.ClearDisk")),
              QStringLiteral("Format"))
        << "build the wd_stage_language target";
    // Detection off with linkage set: the channels chosen stay checked.
    DeviceLikeHost motion(kMotionLayout, 8, 4, 2);
    for (int i = 0; i < 8; ++i)
        motion.Entry(i)[kMotionEnable] = 0;
    ConfTestHost log;
    std::vector<int> positions;
    // Ten entries are less than a page, so after a search neither paging button has anywhere to go
    // and both are disabled.
    ServeLog(log, 10, positions);
    DeviceLikeHost disks(kDiskLayout, 8, 4, 2);
    std::memset(disks.device.data(), 0, kDiskRecordBytes);
    PutLE<int32_t>(disks.device.data(), 2);
    DiskPut(disks.device.data(), 0, 0, 2, 0, kPartReadWrite, 1000, 400, 0);
    DiskPut(disks.device.data(), 0, 0, 2, 1, kPartSnapshot, 500, 100, 0);
    DiskPut(disks.device.data(), 1, 1, 1, 0, kPartReadWrite, 1000, 400, 0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The dark square is the enabled look and the white one the disabled look, the reverse of what
    // a disabled button should do.
    const QString dim = SquarePicture(folder, "dim.png", QColor(80, 84, 92));
    const QString bright = SquarePicture(folder, "bright.png", Qt::white);

    std::unique_ptr<QWidget> planted;
    // Keeps the window alive during the audit. Each new plant replaces the one before and so
    // deletes it together with its button.
    const auto plant = [&](QToolButton *button) {
        planted = PlantedButton(button);
        return planted.get();
    };
    // A text button on the enabled face of the skin, disabled as given.
    const auto plantText = [&](const char *disabled) {
        // Created without a parent, since PlantedButton() gives it one.
        auto *button = new QToolButton;
        button->setText(QStringLiteral("Format"));
        button->setStyleSheet(
            QStringLiteral("QToolButton{background-color:#3a3f4a;color:#dce0e6;border:1px solid #75797f;}"
                           "QToolButton:disabled{%1}")
                .arg(QLatin1String(disabled)));
        return plant(button);
    };
    const struct {
        const char *what;
        std::function<QWidget *()> show; // null on failure
        const char *fault;               // what the audit says; none on a real page
    } places[] = {
        {"the storage manager, no partition chosen",
         [&]() -> QWidget * {
             disks.Install();
             return Open<HDDManager>(disks, 139, 3) ? &parent : nullptr;
         },
         nullptr},
        {"the log page with one page found",
         [&]() -> QWidget * {
             log.Install();
             // The log host is a plain ConfTestHost, which Open() does not accept, so the same
             // opening steps are written out here.
             Configure_Init(&parent);
             parent.resize(900, 700);
             Configure_Refresh();
             auto *page = dynamic_cast<CSysInfoLog *>(ConfOpenPage<QWidget>(0, 32));
             if (!page)
                 return nullptr;
             // Paging and its disabled buttons are settled by a search, and the page makes none by
             // itself.
             page->Form().m_btnSearch->click();
             return &parent;
         },
         nullptr},
        {"the motion detection page with detection off, channels linked",
         [&]() -> QWidget * {
             motion.Install();
             return Open<CMotionCfgWidget>(motion, 62) ? &parent : nullptr;
         },
         nullptr},
        {"planted: a face that sinks under white text",
         [&] { return plantText("background-color:#22252c;color:white;border-color:#22252c;"); },
         "not dimmed by 1.5:1"},
        {"planted: a text dimmed below 3:1", [&] { return plantText("color:#5a5f6a;border-color:#3a3f4a;"); },
         "\"Format\" reads at"},
        {"planted: a picture brighter when disabled",
         [&] {
             auto *button = new QToolButton;
             button->setStyleSheet(QStringLiteral("QToolButton{border:0px;background-image:url(%1);}"
                                                  "QToolButton:disabled{background-image:url(%2);}")
                                       .arg(dim, bright));
             return plant(button);
         },
         "disabled, its picture stands out at"},
        {"planted: an icon brighter when disabled",
         [&] {
             auto *button = new QToolButton;
             QIcon icon;
             icon.addFile(dim, {}, QIcon::Normal);
             // Without a picture of its own for the disabled state Qt would derive a greyed one
             // from the normal picture, and there would be no fault to find.
             icon.addFile(bright, {}, QIcon::Disabled);
             button->setIcon(icon);
             // Shows the icon at the size of its picture, so the square is not scaled.
             button->setIconSize(QSize(90, 24));
             button->setStyleSheet(QStringLiteral("QToolButton{border:0px;}"));
             return plant(button);
         },
         "disabled, its icon stands out at"},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.what);
        int disabled = 0;
        const QStringList faults = AuditDisabled(place.show, false, disabled);
        // At least one button has to be audited, or an empty fault list would prove nothing.
        EXPECT_GE(disabled, 1) << "the place shows disabled buttons";
        const QString said = faults.join(QLatin1Char('\n'));
        // A planted place must bring up its particular fault, and a part of the message is enough
        // because the measured figures vary. A real page must have no faults at all.
        if (place.fault)
            EXPECT_TRUE(said.contains(QLatin1String(place.fault))) << said.toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << said.toStdString();
    }
}

} // namespace alarm_pages_test
} // namespace wdconf
