// The alarm sources and the alarm linkage page over a real store and a real
// device tree, offscreen: what the operator adds, edits, saves and cancels,
// and what reaches the store's model and alarmlink.xml.

#include "AddAlarmSourceDlg.h"
#include "alarmlink/AlarmLinkagePage.h"
#include "AlarmSourceList.h"
#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "DeviceTreeRows.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "MyDeviceListModel.h"
#include "MyListItem.h"
#include "StoredDevice.h"
#include "UiHarness.h"
#include "XMLAlarmLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace alarm_link_test {

constexpr int64_t kDvr = 10;    // "dvr1": recorder, 4 channels, 2 alarm inputs
constexpr int64_t kCamera = 2;  // nameless IP camera, 1 channel
constexpr int64_t kDecoder = 30; // "dec1": decoder, 4 outputs
constexpr int64_t kNvr = 40;    // "nvr": recorder, 8 channels

// A failed ASSERT leaves only this helper; SetUp carries on with the next device.
void StoreDevice(int64_t id, const char *name, int devType, int channels, int alarmInputs = 0)
{
    ASSERT_TRUE(wdtest::StoreTestDevice(id, 1, name, devType, channels, alarmInputs));
}

// Expected texts are looked up by key, so the tests don't repeat the wording shown to the
// operator.
QString T(const char *key)
{
    return ui::TestText(QString::fromUtf8(key));
}

// Puts the source list and the linkage page side by side, wired to each other by signals, over
// devices stored afresh for each test. Tests act on the widgets and then compare three places: the
// table on the page, the model in CDataCenter and the alarmlink.xml in a temporary folder.
class AlarmLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wdtest::StoreGroup(1, 1, "site");
        StoreDevice(kDvr, "dvr1", 1, 4, 2);
        StoreDevice(kCamera, "", 2, 1);
        StoreDevice(kDecoder, "dec1", 4, 4);
        StoreDevice(kNvr, "nvr", 1, 8);
        ASSERT_TRUE(m_dir.isValid());
        // Saves go to the temporary folder from here on, which lets the tests check whether
        // alarmlink.xml exists at all.
        CDataCenter::Instance()->m_userDir = m_dir.path();
        // Dropped after the devices are stored and before the page is made, so that the tree is
        // built from these devices and not from an earlier test's.
        CMyDeviceListModel::UnInstance();
        // "dec1" stands on the wall, as a saved TV-wall page publishes it.
        CDataCenter::Instance()->m_tvWallDecoders = {{uint64_t(kDecoder), nullptr}};

        m_host = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(m_host.get());
        list = new CAlarmSourceList(m_host.get());
        page = new CAlarmLinkagePage(m_host.get());
        list->setFixedWidth(200);
        row->addWidget(list);
        row->addWidget(page);
        // Starts hidden, so a visible page in a test is the work of sig_ShowAlarmPage or of a
        // source being shown.
        page->hide();
        // The list drives the page through the first two signals; the third runs the other way,
        // since the page edits the linkage but the list saves it.
        QObject::connect(list, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo, page,
                         &CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo);
        QObject::connect(list, &CAlarmSourceList::sig_ShowAlarmPage, page, &CAlarmLinkagePage::slot_ShowAlarmPage);
        QObject::connect(page, &CAlarmLinkagePage::sig_saveAlarmSource, list, &CAlarmSourceList::slot_saveAlarmSource);
        m_host->resize(1100, 780);
        ASSERT_TRUE(ui::ShowAt(*m_host, 0, 0));
    }
    void TearDown() override
    {
        // The widgets go before the device model, which the page's tree still shows.
        m_host.reset();
        CMyDeviceListModel::UnInstance();
        // The decoders and the backup state live in singletons and would otherwise carry over into
        // the next test.
        CDataCenter::Instance()->m_tvWallDecoders.clear();
        CGlobalAppData::Instance()->Runtime().backupState = Sys_Runtime_Info::BACKUP_STOPPED;
    }

    // Runs the add-source dialog through the list's add button: act gets the
    // open dialog; it stays open unless act ends it.
    void AddThroughDialog(const std::function<void(CAddAlarmSourceDlg &)> &act)
    {
        bool ran = false;
        // newItem blocks in the dialog's event loop, so the work is queued first and runs once
        // that loop turns. The captured locals outlive it because newItem returns only after the
        // dialog has closed.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<CAddAlarmSourceDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            act(*dialog);
            // A dialog that refused its input is still open here; unless it is closed, newItem
            // would not return.
            if (dialog->isVisible())
                dialog->reject();
        });
        list->newItem();
        // Without this check a dialog that never opened would pass unnoticed, together with the
        // expectations inside act.
        EXPECT_TRUE(ran);
    }
    // channel is an entry of the combo box, not a channel number: for "dvr1" entries 0 to 3 are
    // video channels 1 to 4, and entries 4 and 5 are alarm inputs 1 and 2.
    static void Choose(CAddAlarmSourceDlg &dialog, const QString &device, int channel)
    {
        auto *devices = ui::Find<QComboBox>(&dialog, QStringLiteral("m_cmbDevice"));
        devices->setCurrentIndex(devices->findText(device));
        ui::Find<QComboBox>(&dialog, QStringLiteral("m_cmbChannel"))->setCurrentIndex(channel);
        QTest::mouseClick(ui::Find<QWidget>(&dialog, QStringLiteral("m_btnOk")), Qt::LeftButton);
    }
    void AddSource(const QString &device, int channelEntry)
    {
        AddThroughDialog([&](CAddAlarmSourceDlg &d) { Choose(d, device, channelEntry); });
    }
    // The store's model holds these sources ("dev:channel:type").
    static void StoreSources(std::initializer_list<std::array<int64_t, 3>> sources)
    {
        // Fills the model behind the list's back; the rows appear only after
        // slot_refreshAllAlarmList. The last number of a source is its kind, 0 for a video channel
        // and 1 for an alarm input.
        CDataCenter *store = CDataCenter::Instance();
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        for (const auto &s : sources)
            store->m_alarmLink.addSource(static_cast<uint64_t>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]));
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    // number is the one shown, counted from 1, while the stored channels count from 0.
    QString RowText(const char *device, const char *kind, int number) const
    {
        return QStringLiteral("%1:%2%3").arg(QString::fromUtf8(device), T(kind)).arg(number);
    }
    // Reads the file anew on each call, so it shows what was written and not what the store holds
    // in memory.
    std::unique_ptr<XMLAlarmLink> FileModel() const
    {
        auto model = std::make_unique<XMLAlarmLink>();
        model->loadFile(QDir(m_dir.path()).filePath(QStringLiteral("alarmlink.xml")).toUtf8().constData());
        return model;
    }

    // --- the linkage page ---
    template <class W = QWidget>
    W *P(const char *name) const
    {
        return ui::Find<W>(page, QString::fromUtf8(name));
    }
    QTableWidget *Table() const { return P<QTableWidget>("m_tableAlarm"); }
    // kind 1 is a device's row and kind 2 a channel's row, whose channel counts from 0.
    QModelIndex TreeIndex(int64_t device, int kind, int channel = 0) const
    {
        return wdtest::DeviceTreeRow(*P<QTreeView>("m_treeDevice")->model(), kind, device, channel);
    }
    // The operator's double click on a tree row.
    void DoubleClickTree(int64_t device, int kind, int channel = 0) const
    {
        auto *tree = P<QTreeView>("m_treeDevice");
        const QModelIndex index = TreeIndex(device, kind, channel);
        ASSERT_TRUE(index.isValid());
        tree->expandAll();
        // The row has to be expanded and scrolled into view first, or its rectangle gives no point
        // in the viewport to click.
        tree->scrollTo(index);
        const QPoint at = tree->visualRect(index).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // setText does not emit textEdited, so this sets the value for the next add; the test that
    // edits a row's stay time types the keys instead.
    void SetStay(const QString &text) const { P<QLineEdit>("m_editStayTime")->setText(text); }
    // The columns are device, channel, window, stay time, preset and decoder output; column 6
    // holds the delete button and has no text to compare.
    QStringList TableRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << (Table()->item(row, c) ? Table()->item(row, c)->text() : QString());
        return cells;
    }
    void PressRow(int row) const
    {
        // Scrolled to first, because the press goes to a point of the viewport.
        Table()->scrollToItem(Table()->item(row, 0));
        QTest::mousePress(Table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Table()->visualItemRect(Table()->item(row, 0)).center());
        QTest::mouseRelease(Table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                            Table()->visualItemRect(Table()->item(row, 0)).center());
    }
    // The operator picks an entry of a combo box.
    static void Pick(QComboBox *combo, int index)
    {
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Boxes pile up over a test, so a test clears them before a step whose messages it compares.
    std::vector<QString> Boxes() const
    {
        std::vector<QString> texts;
        for (const auto &box : ui::Seams().boxes)
            texts.push_back(box.text);
        return texts;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_host;
    // Both belong to m_host as child widgets and are deleted with it.
    CAlarmSourceList *list = nullptr;
    CAlarmLinkagePage *page = nullptr;
};

TEST_F(AlarmLink, DialogListsChannelsThenInputsAndRefusesInsideItself)
{
    StoreSources({{{kDvr, 1, 0}}});
    // The dialog is never run: its OK slot is called directly and the outcome read from result(),
    // which needs no event loop.
    CAddAlarmSourceDlg dialog;
    auto *devices = ui::Find<QComboBox>(&dialog, QStringLiteral("m_cmbDevice"));
    auto *channels = ui::Find<QComboBox>(&dialog, QStringLiteral("m_cmbChannel"));
    auto *message = ui::Find<QLabel>(&dialog, QStringLiteral("m_lbMessages"));
    QStringList names;
    for (int i = 0; i < devices->count(); ++i)
        names << devices->itemText(i);
    // The order follows the device ids 2, 10, 30, 40, and the camera without a name is listed by
    // its address.
    EXPECT_EQ(names, QStringList({QStringLiteral("10.0.0.2"), QStringLiteral("dvr1"), QStringLiteral("dec1"),
                                  QStringLiteral("nvr")}));
    EXPECT_EQ(devices->currentIndex(), -1);
    EXPECT_TRUE(message->isHidden());

    // OK with nothing chosen stays open with the message.
    dialog.slot_onOk();
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(message->text(), T("System.Prompt") + QLatin1Char(':') + T("Tip.Please select the device and channel!"));
    // Rejected is also the value a new dialog starts with, so this shows that OK did not accept.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    devices->setCurrentIndex(1);
    ASSERT_EQ(channels->count(), 6);
    EXPECT_EQ(channels->currentIndex(), -1);
    // Four channels come first, then two inputs with a count of their own: entry 3 is channel 4,
    // entry 4 is input 1.
    EXPECT_EQ(channels->itemText(3), T("Alarm.Channel") + QStringLiteral("4"));
    EXPECT_EQ(channels->itemText(4), T("Alarm.Alarm Channel") + QStringLiteral("1"));

    struct Case
    {
        int entry;
        bool accepted; // video channel 1 is linked already
        int channel;
        int kind;
    };
    // Entry 1 is the stored source. Entry 5 has the same channel number 1 but is an alarm input, 5
    // - 4 = 1 with kind 1, so it is accepted.
    const Case cases[] = {{1, false, 1, 0}, {4, true, 0, 1}, {5, true, 1, 1}, {0, true, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Put back before each case, because an accepted case would otherwise make the next one
        // look accepted too.
        dialog.setResult(QDialog::Rejected);
        message->hide();
        channels->setCurrentIndex(c.entry);
        dialog.slot_onOk();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(message->isHidden(), c.accepted);
        // Device, channel and kind follow the choice even when it is refused.
        EXPECT_EQ(dialog.DeviceId(), kDvr);
        EXPECT_EQ(dialog.Channel(), c.channel);
        EXPECT_EQ(dialog.Kind(), c.kind);
        if (!c.accepted) {
            EXPECT_EQ(message->text(), T("System.Prompt") + QLatin1Char(':') +
                                           T("Tip.The alarm source is exist,please choose another source!"));
        }
    }
}

TEST_F(AlarmLink, AddedSourcesAreNamedAndReachTheStoreButNotTheFile)
{
    // Entry 4 is alarm input 1, stored as channel 0 of kind 1.
    AddSource(QStringLiteral("dvr1"), 4);
    AddSource(QStringLiteral("10.0.0.2"), 0);
    // The same number as a video channel is another source.
    AddSource(QStringLiteral("dvr1"), 0);
    // Cancelled: nothing.
    AddThroughDialog([](CAddAlarmSourceDlg &) {});
    // New rows are appended in the order they were added; sorting by key comes only with a
    // refresh.
    EXPECT_EQ(Rows(), QStringList({RowText("dvr1", "Alarm.Alarm Channel", 1), RowText("10.0.0.2", "Alarm.Channel", 1),
                                   RowText("dvr1", "Alarm.Channel", 1)}));
    EXPECT_TRUE(page->isVisible());
    // Three alarm types belong to a video channel, the source added last; an alarm input would
    // have one.
    EXPECT_EQ(P<QComboBox>("m_cmbAlarmType")->count(), 3);
    EXPECT_TRUE(CDataCenter::Instance()->ISAlarmSourceExist(kDvr, 0, 1));
    EXPECT_TRUE(CDataCenter::Instance()->ISAlarmSourceExist(kCamera, 0, 0));
    EXPECT_TRUE(CDataCenter::Instance()->ISAlarmSourceExist(kDvr, 0, 0));
    // Adding a source changes the store's model alone; the file waits for a save.
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("alarmlink.xml"))));

    // The duplicate is refused inside the dialog, which stays open.
    QString refused;
    AddThroughDialog([&](CAddAlarmSourceDlg &d) {
        Choose(d, QStringLiteral("dvr1"), 4);
        // Choose has already clicked OK, so a visible dialog means the source was refused.
        EXPECT_TRUE(d.isVisible());
        refused = ui::Find<QLabel>(&d, QStringLiteral("m_lbMessages"))->text();
    });
    EXPECT_TRUE(refused.endsWith(T("Tip.The alarm source is exist,please choose another source!")));
    EXPECT_EQ(list->count(), 3);
}

TEST_F(AlarmLink, RefreshListsInKeyOrderAndDropsSourcesOfDeletedDevicesAtTheNextWrite)
{
    // No device 77 is stored by the fixture, so its source stands for one whose device was
    // deleted.
    StoreSources({{{kCamera, 0, 0}}, {{kDvr, 2, 0}}, {{kDvr, 0, 1}}, {{77, 0, 0}}, {{kNvr, 3, 0}}});
    list->slot_refreshAllAlarmList();
    // "10:..." sorts before "2:...", and device 77 is gone.
    EXPECT_EQ(Rows(), QStringList({RowText("dvr1", "Alarm.Alarm Channel", 1), RowText("dvr1", "Alarm.Channel", 3),
                                   RowText("10.0.0.2", "Alarm.Channel", 1), RowText("nvr", "Alarm.Channel", 4)}));
    EXPECT_EQ(list->currentItem(), nullptr);
    // The refresh only leaves the row out; the source itself stays in the store until something is
    // written.
    EXPECT_TRUE(CDataCenter::Instance()->ISAlarmSourceExist(77, 0, 0));

    // Removing a middle row shows the source that moved into its place.
    qRegisterMetaType<CMyListItem *>();
    // The pointer type is registered first, so that the spy can keep the signal's second argument.
    QSignalSpy shown(list, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo);
    list->removeItem(1);
    ASSERT_EQ(shown.size(), 1);
    // Row 1 was channel 3 of "dvr1"; the camera moves up from row 2 and is announced under its new
    // row number.
    EXPECT_EQ(shown[0][0].toInt(), 1);
    EXPECT_EQ(shown[0][1].value<CMyListItem *>()->text(), RowText("10.0.0.2", "Alarm.Channel", 1));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(P<QComboBox>("m_cmbAlarmType")->count(), 3);

    // No Save was clicked: removing a row writes the file by itself, and that write also drops
    // device 77 from file and store.
    std::unique_ptr<XMLAlarmLink> file = FileModel();
    EXPECT_EQ(file->getSource(kDvr, 2, 0), nullptr);
    EXPECT_EQ(file->getSource(77, 0, 0), nullptr);
    EXPECT_NE(file->getSource(kDvr, 0, 1), nullptr);
    EXPECT_FALSE(CDataCenter::Instance()->ISAlarmSourceExist(77, 0, 0));

    // Removing the last rows hides the page.
    while (list->count() > 0)
        list->removeItem(list->count() - 1);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(FileModel()->getFirstSource(), nullptr);
}

TEST_F(AlarmLink, AlarmTypesFollowTheSourceKindAndOnlyTheFirstShowsRecording)
{
    AddSource(QStringLiteral("dvr1"), 0);
    auto *types = P<QComboBox>("m_cmbAlarmType");
    auto *recording = P<QGroupBox>("m_groupBoxLinkSave");
    const QString video[] = {T("Alarm.Motion"), T("Alarm.Shelter"), T("Alarm.Lost")};
    ASSERT_EQ(types->count(), 3);
    for (int i = 0; i < 3; ++i) {
        types->setCurrentIndex(i);
        EXPECT_EQ(types->itemText(i), video[i]);
        // The combo box carries the alarm type as item data, 1 to 3 for video, so entry and type
        // differ by one.
        EXPECT_EQ(types->itemData(i).toInt(), i + 1);
        EXPECT_EQ(recording->isVisible(), i == 0) << i;
    }
    // Entry 5 is the second alarm input, whose only type has the number 0. It is the first entry,
    // so the recording box shows again.
    AddSource(QStringLiteral("dvr1"), 5);
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0), T("Alarm.AlarmSensor"));
    EXPECT_EQ(types->itemData(0).toInt(), 0);
    EXPECT_TRUE(recording->isVisible());
}

TEST_F(AlarmLink, DoubleClicksAddPoliciesInTheSmallestFreeWindow)
{
    // Before any source: refused.
    ui::Seams().boxAnswers = {1};
    DoubleClickTree(kDvr, 2, 0);
    EXPECT_EQ(Boxes(), std::vector<QString>{T("Tip.Please first set the alarm source!")});

    AddSource(QStringLiteral("dvr1"), 0);
    struct StayCase
    {
        const char *text;
        const char *refusal; // null: added
    };
    // Both limits belong to the range: 10 seconds and 12 x 3600 = 43200 seconds are taken, 9 and
    // 43201 are not. Text that is no number gets the range message; only an empty field has one of
    // its own.
    const StayCase stays[] = {{"9", "Tip.The stay time should be between 10 seconds and 12 hours!"},
                              {"10", nullptr},
                              {"43200", nullptr},
                              {"43201", "Tip.The stay time should be between 10 seconds and 12 hours!"},
                              {"", "Tip.Stay time can't be empty!"},
                              {"ten", "Tip.The stay time should be between 10 seconds and 12 hours!"}};
    // Moves on only after a success, so the target refused with "9" is tried again with "10" and
    // must still be free.
    int channel = 0;
    for (const StayCase &c : stays) {
        SCOPED_TRACE(c.text);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        SetStay(QString::fromUtf8(c.text));
        const int rows = Table()->rowCount();
        DoubleClickTree(kDvr, 2, channel);
        if (c.refusal) {
            EXPECT_EQ(Boxes(), std::vector<QString>{T(c.refusal)});
            EXPECT_EQ(Table()->rowCount(), rows);
        } else {
            // No box used up the prepared answer, so it is removed before it can answer a later
            // one.
            ui::Seams().boxAnswers.clear();
            ASSERT_EQ(Table()->rowCount(), rows + 1);
            // Windows are handed out from 1 as shown: the first added row gets 1, the second 2.
            EXPECT_EQ(TableRow(rows), QStringList({QStringLiteral("dvr1"), QString::number(channel + 1),
                                                   QString::number(rows + 1), QString::fromUtf8(c.text),
                                                   T("Alarm.NoLink"), T("Alarm.NoLink")}));
            ++channel;
        }
    }
    ui::Seams().boxAnswers.clear();
    // A valid time again, so that the next refusal can only be about the target.
    SetStay(QStringLiteral("20"));
    // The same target again.
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    DoubleClickTree(kDvr, 2, 0);
    EXPECT_EQ(Boxes(), std::vector<QString>{T("Tip.This policy is exist!")});
    // A camera's device row stands for its channel 0; a recorder's adds nothing.
    P<QComboBox>("m_spPreset")->setCurrentIndex(7);
    DoubleClickTree(kCamera, 1);
    // Two rows from the stay times and the camera make three; the camera's policy takes the preset
    // chosen just before, 7.
    ASSERT_EQ(Table()->rowCount(), 3);
    EXPECT_EQ(TableRow(2), QStringList({QStringLiteral("10.0.0.2"), QStringLiteral("1"), QStringLiteral("3"),
                                        QStringLiteral("20"), QStringLiteral("7"), T("Alarm.NoLink")}));
    DoubleClickTree(kNvr, 1);
    EXPECT_EQ(Table()->rowCount(), 3);

    // Window 2 (shown 2) deleted by its button: the next add takes it.
    QWidget *remove = Table()->cellWidget(1, 6);
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(Table()->rowCount(), 2);
    DoubleClickTree(kDvr, 2, 3);
    // The new policy is appended as the last row although its window number lies between the
    // others.
    EXPECT_EQ(TableRow(2)[2], QStringLiteral("2"));

    // Fill the nine windows, then a tenth is refused.
    for (int c = 0; c < 6; ++c)
        DoubleClickTree(kNvr, 2, c);
    ASSERT_EQ(Table()->rowCount(), 9);
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    // Channel 7 is not a target yet, so the full set of windows is the only reason to refuse it.
    DoubleClickTree(kNvr, 2, 7);
    EXPECT_EQ(Boxes(), std::vector<QString>{T("Tip.All windows are exist!")});
    EXPECT_EQ(Table()->rowCount(), 9);
}

TEST_F(AlarmLink, RowEditsChangeOnlyTheirRowAndKeepWindowsAndDecoderOutputsDistinct)
{
    AddSource(QStringLiteral("dvr1"), 0);
    // The two rows start in windows 1 and 2, which the first cases below build on.
    for (int c = 0; c < 2; ++c)
        DoubleClickTree(kDvr, 2, c);
    ASSERT_EQ(Table()->rowCount(), 2);
    auto *decoders = P<QComboBox>("m_cmbDecoder");
    auto *outputs = P<QComboBox>("m_cmbDecoderChannel");
    // Entry 0 is no decoder: it stays when the wall has none, which is why the count falls to 1
    // and not to 0.
    ASSERT_EQ(decoders->count(), 2);
    EXPECT_EQ(decoders->itemText(1), QStringLiteral("dec1"));
    // Only the wall's decoders are offered, and the list follows the wall's saves.
    CDataCenter::Instance()->m_tvWallDecoders.clear();
    page->slot_updateDecoder();
    EXPECT_EQ(decoders->count(), 1);
    CDataCenter::Instance()->m_tvWallDecoders = {{uint64_t(kDecoder), nullptr}};
    page->slot_updateDecoder();
    ASSERT_EQ(decoders->count(), 2);

    // One edit of one row: act runs once the row is selected, then the cell at row and column must
    // read cell. A null refusal means that no box may appear.
    struct Case
    {
        const char *name;
        int row;
        std::function<void()> act;
        const char *refusal;
        int column;
        QString cell;
    };
    const QString bound = QStringLiteral("dec1:2");
    // The cases run in order and build on each other: window 5 set by the second case is still
    // expected by the third and by the one that shows the binding.
    const Case cases[] = {
        {"window taken", 0, [&] { Pick(P<QComboBox>("m_cmbWndNo"), 2); }, "Tip.Current window exits!", 2,
         QStringLiteral("1")},
        {"window free", 0, [&] { Pick(P<QComboBox>("m_cmbWndNo"), 5); }, nullptr, 2, QStringLiteral("5")},
        {"auto window ignored", 0, [&] { Pick(P<QComboBox>("m_cmbWndNo"), 0); }, nullptr, 2, QStringLiteral("5")},
        {"stay time typed", 1, [&] {
             // Typed by key, as an operator would. The 5 reaches the row as it stands, although
             // adding a policy asks for at least 10.
             P<QLineEdit>("m_editStayTime")->clear();
             QTest::keyClicks(P<QLineEdit>("m_editStayTime"), QStringLiteral("5"));
         },
         nullptr, 3, QStringLiteral("5")},
        {"preset", 1, [&] { Pick(P<QComboBox>("m_spPreset"), 255); }, nullptr, 4, QStringLiteral("255")},
        {"decoder output bound", 0, [&] {
             // The decoder is set without activated, since an activated decoder choice clears the
             // row's binding, as the last case shows; only the output is picked as by the
             // operator.
             decoders->setCurrentIndex(1);
             Pick(outputs, 2);
         },
         nullptr, 5, bound},
        {"decoder output taken", 1, [&] {
             // The same output as row 0 now has, so it is refused and the row keeps its old cell.
             decoders->setCurrentIndex(1);
             Pick(outputs, 2);
         },
         "Tip.The decorder channel is used!", 5, T("Alarm.NoLink")},
        {"row selection shows the binding", 0, [&] {
             // Nothing is edited here: selecting row 0 alone has to bring its decoder, output and
             // window back into the controls.
             EXPECT_EQ(decoders->currentIndex(), 1);
             EXPECT_EQ(outputs->currentIndex(), 2);
             EXPECT_EQ(P<QComboBox>("m_cmbWndNo")->currentIndex(), 5);
         },
         nullptr, 5, bound},
        {"a decoder choice unbinds", 0, [&] { Pick(decoders, 1); }, nullptr, 5, T("Alarm.NoLink")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers.clear();
        if (c.refusal)
            ui::Seams().boxAnswers = {1};
        PressRow(c.row);
        // Taken after the row is selected and before the edit, so any change to the other row, 1 -
        // row of the two, is the edit's doing.
        const QStringList other = TableRow(1 - c.row);
        c.act();
        EXPECT_EQ(Table()->item(c.row, c.column)->text(), c.cell);
        EXPECT_EQ(TableRow(1 - c.row), other);
        if (c.refusal)
            EXPECT_EQ(Boxes(), std::vector<QString>{T(c.refusal)});
        else
            EXPECT_TRUE(ui::Seams().boxes.empty());
    }
}

TEST_F(AlarmLink, SaveWritesEveryFieldAndCancelRestoresEveryAlarmType)
{
    AddSource(QStringLiteral("dvr1"), 0);
    auto *types = P<QComboBox>("m_cmbAlarmType");
    // Refusals of Save first.
    ui::Seams().boxAnswers = {1};
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    EXPECT_EQ(Boxes(), std::vector<QString>{T("Tip.Please add at least one linkage object!")});

    // Motion: two targets, one on a decoder output, recording for 80 s.
    SetStay(QStringLiteral("30"));
    P<QComboBox>("m_spPreset")->setCurrentIndex(3);
    DoubleClickTree(kDvr, 2, 1);
    DoubleClickTree(kCamera, 1);
    PressRow(1);
    // Binds the camera's policy, in row 1. Entry 4 of the outputs is stored as decoder channel 3,
    // since stored channels count from 0.
    P<QComboBox>("m_cmbDecoder")->setCurrentIndex(1);
    Pick(P<QComboBox>("m_cmbDecoderChannel"), 4);
    P<QCheckBox>("m_ckLinkSave")->setChecked(true);
    P<QComboBox>("m_cmbTimeAfter")->setCurrentIndex(3);
    P<QAbstractButton>("m_btnSound")->setChecked(true);
    P<QAbstractButton>("m_btnEmap")->setChecked(true);
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    // Video loss: one target, flags off.
    types->setCurrentIndex(2);
    DoubleClickTree(kNvr, 2, 7);
    P<QAbstractButton>("m_btnAlarmCap")->setChecked(true);
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);

    // Used on the file and on the store, and once more after Cancel, so all three are held to the
    // same fields.
    auto check = [&](XMLAlarmLink &model) {
        XMLAlarmSource *source = model.getSource(kDvr, 0, 0);
        ASSERT_NE(source, nullptr);
        XMLAlarmType *motion = source->getAlarmType(kMotionDetect);
        ASSERT_NE(motion, nullptr);
        // The shelter type was never given a policy, and a type left like that is not stored.
        EXPECT_EQ(source->getAlarmType(kVideoShelter), nullptr);
        // In order: map, capture, sound, record, time before, time after. With recording on, the
        // time before is saved as 0, and 80 is the chosen entry.
        EXPECT_EQ((std::array<int, 6>{motion->m_emap, motion->m_capture, motion->m_sound, motion->m_record,
                                      motion->m_timeBefore, motion->m_timeAfter}),
                  (std::array<int, 6>{1, 0, 1, 1, 0, 80}));
        ASSERT_EQ(motion->policies().size(), 2u);
        const XMLAlarmPolicy &a = motion->policies()[0];
        const XMLAlarmPolicy &b = motion->policies()[1];
        // Decoder 0 with channel -1 means no decoder output; window 0 is the one shown as 1.
        EXPECT_EQ((std::array<int64_t, 7>{int64_t(a.m_deviceId), a.m_channel, a.m_preset, a.m_window, a.m_stayTime,
                                          int64_t(a.m_decoder), a.m_decoderChannel}),
                  (std::array<int64_t, 7>{kDvr, 1, 3, 0, 30, 0, -1}));
        EXPECT_EQ((std::array<int64_t, 7>{int64_t(b.m_deviceId), b.m_channel, b.m_preset, b.m_window, b.m_stayTime,
                                          int64_t(b.m_decoder), b.m_decoderChannel}),
                  (std::array<int64_t, 7>{kCamera, 0, 3, 1, 30, kDecoder, 3}));
        XMLAlarmType *lost = source->getAlarmType(kVideoLost);
        ASSERT_NE(lost, nullptr);
        // Recording off keeps the times of new settings.
        EXPECT_EQ((std::array<int, 6>{lost->m_emap, lost->m_capture, lost->m_sound, lost->m_record, lost->m_timeBefore,
                                      lost->m_timeAfter}),
                  (std::array<int, 6>{0, 1, 0, 0, 10, 60}));
        ASSERT_EQ(lost->policies().size(), 1u);
        EXPECT_EQ(lost->policies()[0].m_channel, 7);
    };
    {
        SCOPED_TRACE("file");
        check(*FileModel());
    }
    {
        SCOPED_TRACE("store");
        CDataCenter *store = CDataCenter::Instance();
        // The check walks pointers into the shared model, so the lock is held until it is done.
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        check(store->m_alarmLink);
    }

    // Edits on two alarm types, then Cancel: both as saved.
    DoubleClickTree(kNvr, 2, 6);
    types->setCurrentIndex(0);
    // An edit of the second type, motion: its first target is deleted and the sound switched off.
    QTest::mouseClick(Table()->cellWidget(0, 6), Qt::LeftButton);
    P<QAbstractButton>("m_btnSound")->setChecked(false);
    types->setCurrentIndex(1);
    DoubleClickTree(kNvr, 2, 5);
    // Clicked while shelter is shown, yet the other types must come back as well; shelter itself
    // had nothing saved and ends up empty.
    QTest::mouseClick(P("m_btnCancel"), Qt::LeftButton);
    EXPECT_EQ(Table()->rowCount(), 0);
    types->setCurrentIndex(0);
    EXPECT_EQ(Table()->rowCount(), 2);
    EXPECT_TRUE(P<QAbstractButton>("m_btnSound")->isChecked());
    types->setCurrentIndex(2);
    EXPECT_EQ(Table()->rowCount(), 1);
    // Saving again proves that the cancelled edits are gone from the working model too, and not
    // just from the table.
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    check(*FileModel());
}

TEST_F(AlarmLink, ADeletedTargetStaysInTheFileUnlisted)
{
    AddSource(QStringLiteral("dvr1"), 0);
    DoubleClickTree(kCamera, 1);
    DoubleClickTree(kDvr, 2, 2);
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    ASSERT_TRUE(CDataCenter::Instance()->Devices().Remove(kCamera));
    // The rows and the table are rebuilt without the camera; the refresh selects nothing, so the
    // source is chosen by hand.
    list->slot_refreshAllAlarmList();
    list->setCurrentItem(0);
    ASSERT_EQ(Table()->rowCount(), 1);
    EXPECT_EQ(TableRow(0)[0], QStringLiteral("dvr1"));
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    const std::unique_ptr<XMLAlarmLink> file = FileModel();
    const XMLAlarmType *motion = file->getSource(kDvr, 0, 0)->getAlarmType(kMotionDetect);
    // One row is shown but two policies are saved, the unlisted one still first, so a table row
    // number is not an index into policies().
    ASSERT_EQ(motion->policies().size(), 2u);
    EXPECT_EQ(motion->policies()[0].m_deviceId, uint64_t(kCamera));
}

TEST_F(AlarmLink, PresetsOfferedStopAt255AndAStored256IsKept)
{
    StoreSources({{{kDvr, 0, 0}}});
    {
        CDataCenter *store = CDataCenter::Instance();
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmPolicy policy;
        policy.m_deviceId = kDvr;
        policy.m_channel = 2;
        // Put straight into the store, because the page's choices end at 255.
        policy.m_preset = 256;
        policy.m_stayTime = 20;
        policy.m_decoderChannel = -1;
        store->m_alarmLink.getSource(kDvr, 0, 0)->addAlarmType(kMotionDetect)->addPolicy(policy);
    }
    list->slot_refreshAllAlarmList();
    // A refresh alone selects no source, so the page stays hidden until one is chosen.
    EXPECT_FALSE(page->isVisible());
    list->setCurrentItem(0);
    ASSERT_TRUE(page->isVisible());
    auto *presets = P<QComboBox>("m_spPreset");
    // Entries 0 to 255 make 256, and each entry's index is its preset number.
    ASSERT_EQ(presets->count(), 256);
    EXPECT_EQ(presets->itemText(255), QStringLiteral("255"));
    ASSERT_EQ(Table()->rowCount(), 1);
    EXPECT_EQ(TableRow(0)[4], QStringLiteral("256"));
    PressRow(0);
    // The stored 256 has no entry, so the combo box shows none, while the table still gives the
    // number.
    EXPECT_EQ(presets->currentIndex(), -1);
    // Only the window is edited, entry 4 being stored as 3. Saving must not read the empty preset
    // choice back into the policy.
    Pick(P<QComboBox>("m_cmbWndNo"), 4);
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    const std::unique_ptr<XMLAlarmLink> file = FileModel();
    const XMLAlarmPolicy &saved = file->getSource(kDvr, 0, 0)->getAlarmType(kMotionDetect)->policies().at(0);
    EXPECT_EQ(saved.m_preset, 256);
    EXPECT_EQ(saved.m_window, 3);
}

TEST_F(AlarmLink, AStoredAfterTimeOutsideTheChoicesMustBeChosenBeforeRecordingIsSaved)
{
    // The second source is there to be switched to, which is how the unsaved edit is dropped
    // further down.
    StoreSources({{{kDvr, 0, 0}}, {{kDvr, 1, 0}}});
    {
        CDataCenter *store = CDataCenter::Instance();
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmType *motion = store->m_alarmLink.getSource(kDvr, 0, 0)->addAlarmType(kMotionDetect);
        motion->m_record = 1;
        // 45 is not among the times offered, so the page has nothing to select for it.
        motion->m_timeAfter = 45;
        XMLAlarmPolicy policy;
        policy.m_deviceId = kDvr;
        policy.m_channel = 3;
        policy.m_stayTime = 20;
        policy.m_decoderChannel = -1;
        motion->addPolicy(policy);
    }
    list->slot_refreshAllAlarmList();
    list->setCurrentItem(0);
    auto *after = P<QComboBox>("m_cmbTimeAfter");
    EXPECT_EQ(after->currentIndex(), -1);
    EXPECT_TRUE(P<QCheckBox>("m_ckLinkSave")->isChecked());
    ui::Seams().boxAnswers = {1};
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    EXPECT_EQ(Boxes(), std::vector<QString>{T("Tip.Please select the true alarm link record save time!")});
    // The refusal comes before anything is written, so there is no file yet.
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("alarmlink.xml"))));

    // Another source chosen drops the unsaved edit without a question.
    DoubleClickTree(kDvr, 2, 0);
    ASSERT_EQ(Table()->rowCount(), 2);
    list->setCurrentItem(1);
    list->setCurrentItem(0);
    // Back to the one stored policy: the target added above was in the working copy only.
    EXPECT_EQ(Table()->rowCount(), 1);

    after->setCurrentIndex(after->findText(QStringLiteral("40")));
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    // The boxes were not cleared since the refusal, so a count of one means that this save asked
    // nothing.
    EXPECT_EQ(ui::Seams().boxes.size(), 1u);
    const std::unique_ptr<XMLAlarmLink> file = FileModel();
    const XMLAlarmType *saved = file->getSource(kDvr, 0, 0)->getAlarmType(kMotionDetect);
    EXPECT_EQ(saved->m_timeAfter, 40);
    EXPECT_EQ(saved->m_timeBefore, 0);
    EXPECT_EQ(saved->policies().size(), 1u);
}

TEST_F(AlarmLink, AFileNotWrittenIsReportedAndTheEditsStay)
{
    AddSource(QStringLiteral("dvr1"), 0);
    DoubleClickTree(kDvr, 2, 1);
    // A folder where the file belongs: the file cannot be replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("alarmlink.xml")));
    ui::Seams().boxAnswers = {1};
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    EXPECT_EQ(Boxes(), std::vector<QString>{T("Tip.The alarm linkage could not be saved to its file!")});
    // The policy is still listed, so the operator can save again without entering it a second
    // time.
    EXPECT_EQ(Table()->rowCount(), 1);
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("alarmlink.xml")));
    QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
    // The second click alone writes the kept edit, once the folder is out of the way.
    EXPECT_EQ(FileModel()->getSource(kDvr, 0, 0)->getAlarmType(kMotionDetect)->policies().size(), 1u);
}

TEST_F(AlarmLink, SaveWhileTheBackupProgramRunsAsksToRestartIt)
{
    AddSource(QStringLiteral("dvr1"), 0);
    DoubleClickTree(kDvr, 2, 1);
    QSignalSpy restart(page, &CAlarmLinkagePage::sig_sendBackProgressInfo);
    // Set by hand, with no backup program behind it; TearDown puts the state back.
    CGlobalAppData::Instance()->Runtime().backupState = 2;
    // The spy keeps its signals across both rounds: none after the answer 0, one after the answer
    // 1, so its size equals the answer. This holds only in this order.
    for (const int answer : {0, 1}) {
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {answer};
        QTest::mouseClick(P("m_btnSave"), Qt::LeftButton);
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
        EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.The alarmlink record configure is changed,to restart the backup "
                                               "progress to use the new configure?"));
        EXPECT_EQ(restart.size(), answer);
        // Saved either way.
        EXPECT_NE(FileModel()->getSource(kDvr, 0, 0), nullptr);
    }
    EXPECT_EQ(restart[0][0].toInt(), 4);
}

TEST_F(AlarmLink, EveryChoiceAndNoticeButtonIsWideEnoughForItsText)
{
    page->show();
    // The fixture hid the page, so it is shown and its layout applied at once; before that the
    // widths would not be the final ones.
    page->layout()->activate();
    for (const char *name : {"m_cmbWndNo", "m_spPreset"}) {
        SCOPED_TRACE(name);
        auto *combo = ui::Find<QComboBox>(page, QString::fromLatin1(name));
        int widest = 0;
        // Measured with the combo box's own font, so the check holds for whichever font and texts
        // are in use.
        for (int i = 0; i < combo->count(); ++i)
            widest = qMax(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
        // The drop-down arrow takes its share beside the text.
        EXPECT_GE(combo->width(), widest + 20);
    }
    for (const char *name : {"m_btnEmap", "m_btnAlarmCap", "m_btnSound"}) {
        SCOPED_TRACE(name);
        auto *button = ui::Find<QWidget>(page, QString::fromLatin1(name));
        // The text is read as a property, which works for any widget class that has one.
        const QString text = button->property("text").toString();
        // An empty text would make the width check below pass without saying anything.
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(text) + 8);
    }
}

} // namespace alarm_link_test
