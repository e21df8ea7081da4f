// The Business tab through the main window, with "dvr1" at the simulator: the
// container's entries by rights, the tour-plan editor over the real scheme
// file and device tree, and the storage plan's restart of the backup program.

#include "AppTree.h"
#include "BackupProgram.h"
#include "alarmlink/AlarmLinkagePage.h"
#include "AlarmSourceList.h"
#include "BusManagePage.h"
#include "CameraItem.h"
#include "DevSimProcess.h"
#include "DeviceNodeDrag.h"
#include "EMapEditPage.h"
#include "FixedText.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "MonitorPlanTable.h"
#include "MonitorPlanWidget.h"
#include "MonitorTaskList.h"
#include "MyTableItem.h"
#include "MyListItem.h"
#include "MyToolBox.h"
#include "StorePlanPage.h"
#include "TVWallPage.h"
#include "XMLMonitorScheme.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace apptest;

namespace business_page_test {

// Expected texts are given as language keys, such as "Tip.This task has exits!", and go through
// ui::TestText, so a comparison uses the result of that lookup and not the key.
QString T(const char *key)
{
    return ui::TestText(QString::fromUtf8(key));
}

CLanguageManage *BusinessLanguage()
{
    return CLanguageManage::Instance();
}

// pageType() gives a negative number past the last entry, which ends the loop without a separate
// count. An operator without Business rights therefore yields an empty list.
std::vector<int> EntryTypes(const CBusManagePage &page)
{
    std::vector<int> types;
    for (int i = 0; page.pageType(i) >= 0; ++i)
        types.push_back(page.pageType(i));
    return types;
}

XMLMonitorScheme &Scheme()
{
    return CDataCenter::Instance()->m_monitorScheme;
}

// nextTask() takes no position, so the walk's place is kept in the scheme itself. Collecting the
// pointers first keeps two walks from mixing. The tasks still belong to the scheme.
std::vector<XMLTask *> SchemeTasks()
{
    std::vector<XMLTask *> tasks;
    for (XMLTask *task = Scheme().firstTask(); task; task = Scheme().nextTask())
        tasks.push_back(task);
    return tasks;
}

QString SchemeFile()
{
    return QDir(CDataCenter::Instance()->m_userDir).filePath(QStringLiteral("MonitorScheme.xml"));
}

// A missing or unreadable file gives an empty array, so a later contains() check fails instead of
// the helper stopping the test.
QByteArray SchemeFileBytes()
{
    QFile file(SchemeFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Channels of a task's window as (device, channel, stream, stay).
std::vector<std::vector<int64_t>> Channels(const XMLTask *task, int window)
{
    // Windows and channels count from 0 here, while the editor's tables count from 1:
    // Channels(copy, 0) belongs to channelTable(1). A null task or a missing window gives an empty
    // list.
    std::vector<std::vector<int64_t>> out;
    if (const XMLWindow *w = task ? task->getWindow(window) : nullptr)
        for (const auto &c : w->channels())
            out.push_back({c->m_deviceId, c->m_channel, c->m_subStream, c->m_timeSpan});
    return out;
}

// The tree row of a device's video channel (from 0), searched below parent
// (the shared tree's kind-2 rows are video channels).
QModelIndex ChannelRow(const QAbstractItemModel &model, int64_t device, int channel,
                       const QModelIndex &parent = QModelIndex())
{
    // Depth first: a row is tested before the rows below it, and the first match ends the search.
    // An invalid index means that the device has no such channel in the tree, so callers must
    // check it before use.
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        if (row.data(DeviceNodeRole::Kind).toInt() == 2 && row.data(DeviceNodeRole::Id).toLongLong() == device
            && row.data(DeviceNodeRole::Channel).toInt() == channel)
            return row;
        const QModelIndex below = ChannelRow(model, device, channel, row);
        if (below.isValid())
            return below;
    }
    return {};
}

// A drag of a channel from the editor's own device tree dropped on a table.
// Offscreen there is no drag-and-drop session, so the drop handler gets the
// tree's drag data and the tree as its source directly.
void DropChannel(CMonitorPlanWidget *editor, CMonitorPlanTable *table, int64_t device, int channel)
{
    QTreeView *tree = editor->deviceTree();
    const QModelIndex row = ChannelRow(*tree->model(), device, channel);
    // A failed ASSERT leaves only this helper. The calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(row.isValid());
    // mimeData() hands over a new object which the caller has to delete, and it must live until
    // DropNodes() has read it.
    std::unique_ptr<QMimeData> data(tree->model()->mimeData({row}));
    EXPECT_TRUE(table->DropNodes(data.get(), tree));
}

// The texts of one table row in column order: device id, name, channel, stay in seconds, stream.
// The channel is shown from 1, so channel 2 in the scheme is expected as "3" here.
QStringList Row(int64_t device, const char *name, int channel, int stay, int stream)
{
    return {QString::number(device), QString::fromUtf8(name), QString::number(channel), QString::number(stay),
            QString::number(stream)};
}

void Click(QWidget *root, const char *button)
{
    QTest::mouseClick(ui::Find<QPushButton>(root, QString::fromLatin1(button)), Qt::LeftButton);
}

void ChooseWindows(CMonitorPlanWidget *editor, const char *count)
{
    auto *combo = ui::Find<QComboBox>(editor, QStringLiteral("WndNumComboBox"));
    // A count that the combo box doesn't offer makes findText() return -1, which clears the
    // choice.
    combo->setCurrentIndex(combo->findText(QString::fromLatin1(count)));
}

void SetStay(CMonitorPlanWidget *editor, int hours, int minutes, int seconds)
{
    auto *hour = ui::Find<QSpinBox>(editor, QStringLiteral("hourSpin"));
    auto *minute = ui::Find<QSpinBox>(editor, QStringLiteral("minSpin"));
    hour->setValue(hours);
    minute->setValue(minutes);
    // setValue() doesn't emit editingFinished, so it is emitted by hand once hours and minutes are
    // both set. It has to come before the seconds, whose minimum depends on them: with the minimum
    // still at 10, the 5 of 1:00:05 would be raised to 10.
    emit minute->editingFinished();
    ui::Find<QSpinBox>(editor, QStringLiteral("secSpin"))->setValue(seconds);
}

// Fixture with one simulated recorder and a logged-in admin. SetUp leaves the window closed, so a
// test can first put tasks into the scheme or change the configuration. The usual order is then
// OpenWindow, AddDvr if channels are needed, and OpenBusiness. AddDvr works through the window and
// so can't come first.
class BusinessWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp, or in the Login it calls, makes gtest skip the test body, so
        // no test runs without the simulator and a login.
        ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4", "--alarm-in", "2"})) << sim.LastError();
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        Login(QStringLiteral("admin"), kAdminPassword);
    }
    void TearDown() override
    {
        CloseWindow();
        // The runtime info is global and outlives the fixture. Without this reset a task marked as
        // running in one test would still lock the editor in the next.
        Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
        runtime.tourRunning = 0;
        runtime.SetTourTaskName(QByteArray());
    }
    void Login(const QString &user, const QString &password)
    {
        // The window goes first because its pages work on the data centre that is dropped next.
        // The Instance() call after that works on a new one, so pointers taken from Scheme()
        // before a Login must not be used after it.
        CloseWindow();
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(user, password), USER_PASSWORD_OK);
    }
    void OpenWindow()
    {
        window = std::make_unique<CMainWidget>(BusinessLanguage());
        window->resize(1280, 800);
        // isVisible() is true only when all parents are shown too, so the visibility checks on the
        // pages need the main window shown.
        window->show();
        // The window is the context object, so the connection ends with it and the lambda can't
        // run for a closed window. It also means a signal from another thread is delivered through
        // the event loop, which is why tests wait for log lines with WaitFor.
        QObject::connect(&window->Dispatch(), &CAppMsgDispatch::sig_InsertOperateInfo, window.get(),
                         [this](long, QString text) { logLines << text; });
    }
    void AddDvr()
    {
        // A device needs a group to belong to, so it goes into the first organisation in the data
        // centre.
        ORGINFO top;
        ASSERT_EQ(CDataCenter::Instance()->ReadFirstOrgInfo(top), 0);
        _DEVICE_INFO device;
        device.groupId = top.id;
        FixedText::Copy(device.name, "dvr1");
        FixedText::Copy(device.address, "127.0.0.1");
        FixedText::Copy(device.userName, DevSimProcess::kDefaultUser);
        FixedText::Copy(device.password, DevSimProcess::kDefaultPassword);
        // The port is asked from the simulator rather than fixed, and the same number is used
        // below to look up the stored device.
        device.port = sim.Port("dvr1");
        device.channelCount = 4;
        device.alarmInputs = 2;
        ASSERT_EQ(window->AddDevice(device), 0);
        CDeviceRef stored(
            CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:%1").arg(sim.Port("dvr1"))));
        ASSERT_TRUE(stored);
        // Set only after every step has worked. If an ASSERT above fails, AddDvr returns early and
        // dvrId stays 0.
        dvrId = stored->id;
    }
    // Returns null when the operator has no right to any Business entry, because no page is found
    // in the window then. The page belongs to the window and must not be used after CloseWindow().
    CBusManagePage *OpenBusiness()
    {
        window->intPageBusManage();
        return window->findChild<CBusManagePage *>();
    }
    // Also called when no window exists, as in the Login from SetUp. close() comes before the
    // reset so that the window gets its close event while it is still whole.
    void CloseWindow()
    {
        if (window)
            window->close();
        window.reset();
    }

    DevSimProcess sim;
    std::unique_ptr<CMainWidget> window;
    QStringList logLines;
    int64_t dvrId = 0;
};

TEST_F(BusinessWindow, EntriesFollowTheOperatorsRights)
{
    const QString password = QStringLiteral("Wall-pass-1");
    const struct
    {
        const char *user;
        // A bit mask. Bit 5 alone gives entry 2, bits 5 and 6 together give entries 2 and 4, and
        // bit 1 gives none of them. The admin's 0 isn't used, since that account already exists
        // and skips AddOperator.
        int rights;
        std::vector<int> types; // empty: the Business tab stays closed
    } cases[] = {
        {"admin", 0, {1, 2, 3, 4}},
        {"wall", (1 << 5) | (1 << 6), {2, 4}},
        {"decoder", 1 << 5, {2}},
        {"viewer", 1 << 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        const QString user = QString::fromLatin1(c.user);
        if (user == QStringLiteral("admin")) {
            Login(user, kAdminPassword);
        } else {
            // The account has to exist before the Login that switches to it, so it is added under
            // the login of the previous round.
            ASSERT_TRUE(AddOperator(user, c.rights, password));
            Login(user, password);
        }
        OpenWindow();
        CBusManagePage *page = OpenBusiness();
        if (c.types.empty()) {
            EXPECT_EQ(page, nullptr);
            // The page itself, for such an operator, is empty and opens nothing.
            CBusManagePage empty;
            empty.slot_showBusImage();
            EXPECT_TRUE(empty.isVisible());
            EXPECT_TRUE(EntryTypes(empty).empty());
            EXPECT_EQ(empty.shownPage(), nullptr);
            continue;
        }
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(EntryTypes(*page), c.types);
        EXPECT_EQ(page->toolBox()->currentIndex(), 0);
        // The first entry is open from the start, and which page that is depends on the rights:
        // the tour plan for the admin, the TV wall for "wall" and "decoder". The cast gives both
        // branches of the conditional one common type.
        QWidget *first = c.types.front() == CBusManagePage::TOOL_TOURPLAN ? static_cast<QWidget *>(page->planWidget())
                                                                          : page->tvWallPage();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(page->shownPage(), first);
        EXPECT_TRUE(first->isVisible());
    }
}

TEST_F(BusinessWindow, AlarmEntryMakesTheWallPageOnceAndAChoiceAgainClosesIt)
{
    OpenWindow();
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    QSignalSpy refresh(page, &CBusManagePage::sig_RefreshAlarmSourceList);
    CMyToolBox *box = page->toolBox();

    // Index 3 is the fourth entry. Choosing it creates the wall page as well, but leaves it hidden
    // behind the alarm linkage page.
    box->setCurrentItem(3);
    ASSERT_NE(page->tvWallPage(), nullptr);
    EXPECT_FALSE(page->tvWallPage()->isVisible());
    EXPECT_EQ(page->shownPage(), page->alarmLinkagePage());
    EXPECT_FALSE(page->planWidget()->isVisible());
    EXPECT_EQ(refresh.count(), 1);

    // Choosing the open entry again closes it. No page is shown then, and the alarm source list
    // isn't refreshed, so the count stays at 1 until the entry is opened again.
    box->setCurrentItem(3);
    EXPECT_EQ(page->shownPage(), nullptr);
    EXPECT_FALSE(page->alarmSourceList()->isVisible());
    EXPECT_FALSE(page->alarmLinkagePage()->isVisible());
    EXPECT_EQ(refresh.count(), 1);

    box->setCurrentItem(3);
    EXPECT_EQ(page->shownPage(), page->alarmLinkagePage());
    EXPECT_TRUE(page->alarmSourceList()->isVisible());
    EXPECT_EQ(refresh.count(), 2);

    // The TV-wall entry shows the page made for the alarm entry.
    CTVWallPage *wall = page->tvWallPage();
    box->setCurrentItem(1);
    EXPECT_EQ(page->tvWallPage(), wall);
    EXPECT_EQ(page->findChildren<CTVWallPage *>().size(), 1);
    EXPECT_TRUE(wall->isVisible());
    EXPECT_EQ(page->shownPage(), wall);
}

TEST_F(BusinessWindow, LeavingTheEmapAsksAndTheTourEntryStartsOnTheFirstTask)
{
    // The tasks are stored before the page is made, so the list has both rows when it is first
    // looked at.
    Scheme().addTask("morning", 1);
    Scheme().addTask("evening", 1);
    OpenWindow();
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    CMonitorTaskList *tasks = page->taskList();
    CMonitorPlanWidget *editor = page->planWidget();
    ASSERT_EQ(tasks->count(), 2);
    EXPECT_EQ(tasks->currentRow(), 0);
    // Pointers are compared on purpose: the editor works on the very copy held by the list item,
    // not on another copy and not on the scheme's task.
    EXPECT_EQ(editor->currentTask(), CMonitorTaskList::EditCopy(tasks->item(0)));
    tasks->setCurrentItem(1);
    EXPECT_EQ(editor->currentTask()->name(), "evening");

    CMyToolBox *box = page->toolBox();
    box->setCurrentItem(2);
    EXPECT_EQ(page->shownPage(), page->emapPage());
    page->emapPage()->setMapChanged(true);
    // The answer is queued before the action, because the question comes up inside
    // setCurrentItem() and has to be answered there. 1 is also the value of QDialog::Accepted.
    ui::Seams().boxAnswers.push_back(1);
    box->setCurrentItem(0);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.The map setting has changed,do you want to save now?"));
    // The row was 1 ("evening") before the e-map was opened. Going back to the tour entry puts it
    // on row 0 again, and the editor follows to "morning".
    EXPECT_EQ(tasks->currentRow(), 0);
    EXPECT_EQ(editor->currentTask()->name(), "morning");
    EXPECT_TRUE(editor->isVisible());

    // Coming back to the tab while the e-map entry is open asks too.
    box->setCurrentItem(2);
    page->emapPage()->setMapChanged(true);
    ui::Seams().boxAnswers.push_back(1);
    window->intPageMonitor();
    window->intPageBusManage();
    // The list of boxes isn't emptied in between, so 2 means one question for each of the two ways
    // of leaving the e-map.
    EXPECT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(page->shownPage(), editor);
}

TEST(BusinessSidePanel, LeftrightPutsItOnTheOtherSideWithItsWidthAndMargins)
{
    ASSERT_TRUE(ui::OwnCopyOfTree());
    for (int leftright : {0, 1}) {
        SCOPED_TRACE(leftright);
        {
            // The inner block ends the life of the QSettings object, which writes the values to
            // the file. ReloadSkin() below would otherwise read the file before the change is in
            // it.
            QSettings style(ui::TreeFile(QStringLiteral("Resources/OEMStyle.conf")), QSettings::IniFormat);
            style.setValue("MAININTERFACR_SEG/leftright", leftright);
            style.setValue("MAININTERFACR_SEG/playbackSideWidth", 190);
            // The four numbers are left, top, right and bottom, in the order of QMargins(2, 3, 4,
            // 5) below.
            style.setValue("MAININTERFACR_SEG/playbackSideContentMargin", "2:3:4:5");
        }
        ui::ReloadSkin();
        CBusManagePage page;
        page.resize(900, 500);
        ASSERT_TRUE(ui::ShowAt(page));
        QWidget *options = ui::Find(&page, QStringLiteral("Options"));
        QWidget *content = ui::Find(&page, QStringLiteral("widget"));
        // With 0 the side panel is expected left of the content, with 1 right of it.
        EXPECT_EQ(options->x() > content->x(), leftright != 0);
        EXPECT_EQ(options->width(), 190);
        EXPECT_EQ(options->layout()->contentsMargins(), QMargins(2, 3, 4, 5));
    }
}

TEST_F(BusinessWindow, WithoutTasksTheEditorIsOffAndAStayIsAtLeastTenSeconds)
{
    OpenWindow();
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    CMonitorPlanWidget *editor = page->planWidget();
    EXPECT_EQ(page->taskList()->count(), 0);
    EXPECT_FALSE(editor->isEnabled());

    auto *seconds = ui::Find<QSpinBox>(editor, QStringLiteral("secSpin"));
    const struct
    {
        int h, m, s;
        // The minimum of the seconds box is 10 while hours and minutes are both 0, and 0
        // otherwise. So 0:00:03 becomes 10, while 1:00:05 stays as it is and gives 3600 + 5 =
        // 3605.
        int minimum;
        const char *stay;
    } cases[] = {
        {0, 0, 0, 10, "10"}, {0, 1, 0, 0, "60"}, {1, 0, 5, 0, "3605"}, {0, 0, 3, 10, "10"}, {23, 59, 59, 0, "86399"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stay);
        // The editor is disabled without a task, but that only blocks user input. Values set from
        // code still take effect.
        SetStay(editor, c.h, c.m, c.s);
        EXPECT_EQ(seconds->minimum(), c.minimum);
        EXPECT_EQ(editor->getStayTime(), QString::fromLatin1(c.stay));
    }
}

TEST_F(BusinessWindow, ANewTaskIsSavedUnderACheckedNameAndLogged)
{
    OpenWindow();
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    CMonitorTaskList *tasks = page->taskList();
    CMonitorPlanWidget *editor = page->planWidget();
    // This adds only a list item with an edit copy. The scheme gets the task when OK is accepted,
    // which is why it must still be empty after each refusal below.
    tasks->newItem();
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(tasks->currentItem()->text(), T("List.new Item"));
    auto *name = ui::Find<QLineEdit>(editor, QStringLiteral("TaskNameEdit"));
    EXPECT_EQ(name->text(), T("New MonitorTask"));
    EXPECT_FALSE(name->isReadOnly());

    // The longest name accepted here is 63 bytes. The limit counts UTF-8 bytes and not characters:
    // 30 euro signs take 3 bytes each, 90 in all, and are refused.
    const QString ok(63, QLatin1Char('a'));
    const struct
    {
        QString name;
        const char *refusal; // null: saved
    } cases[] = {
        {QString(), "Tip.Task name is empty or longer than 64!"},
        {QString(64, QLatin1Char('a')), "Tip.Task name is empty or longer than 64!"},
        {QString(30, QChar(0x20AC)), "Tip.Task name is empty or longer than 64!"}, // 90 bytes
        {ok, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        name->setText(c.name);
        if (c.refusal)
            ui::Seams().boxAnswers.push_back(1);
        // Earlier refusals stay in the list of boxes, so the count before the click shows whether
        // this click brought one up.
        const size_t boxes = ui::Seams().boxes.size();
        Click(editor, "OKBtn");
        if (c.refusal) {
            ASSERT_EQ(ui::Seams().boxes.size(), boxes + 1);
            EXPECT_EQ(ui::Seams().boxes.back().text, T(c.refusal));
            EXPECT_TRUE(SchemeTasks().empty());
        } else {
            EXPECT_EQ(ui::Seams().boxes.size(), boxes);
        }
    }
    ASSERT_EQ(SchemeTasks().size(), 1u);
    EXPECT_EQ(SchemeTasks()[0]->name(), ok.toStdString());
    // After saving, the edit copy carries the id of the stored task, which ties the list item to
    // the task in the scheme.
    EXPECT_EQ(CMonitorTaskList::EditCopy(tasks->currentItem())->m_id, SchemeTasks()[0]->m_id);
    EXPECT_EQ(tasks->currentItem()->text(), ok);
    EXPECT_TRUE(SchemeFileBytes().contains(ok.toUtf8()));
    const QString line = T("Tip.Add new monitor task") + QStringLiteral("[") + ok + QStringLiteral("]");
    EXPECT_TRUE(WaitFor([&] { return logLines.contains(line); }));

    // A second new task of the same name is refused.
    tasks->newItem();
    name->setText(ok);
    ui::Seams().boxAnswers.push_back(1);
    Click(editor, "OKBtn");
    EXPECT_EQ(ui::Seams().boxes.back().text, T("Tip.This task has exits!"));
    EXPECT_EQ(SchemeTasks().size(), 1u);
}

TEST_F(BusinessWindow, WindowsKeepTheirChannelsUntilAChannelChangesAndDroppedRowsTakeStayAndStream)
{
    OpenWindow();
    AddDvr();
    XMLTask *stored = Scheme().addTask("wall", 16);
    ASSERT_EQ(stored->createWindows(16), 0);
    // Window 4 from 0 is the fifth window, and channel 2 from 0 is shown as 3. The row expected
    // below is therefore channel 3 with a stay of 30 and stream 1, in table 5.
    stored->getWindow(4)->addChannel(dvrId, 2, 1, 30, 0);
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    CMonitorPlanWidget *editor = page->planWidget();
    XMLTask *copy = editor->currentTask();
    ASSERT_NE(copy, nullptr);
    QTabBar *tabs = editor->tabBar();
    // There is one tab more than windows, 17 for 16 and 5 for 4, and the windows' tables are
    // numbered from 1.
    EXPECT_EQ(tabs->count(), 17);
    const QList<QStringList> fifth{Row(dvrId, "dvr1", 3, 30, 1)};
    EXPECT_EQ(editor->channelTable(5)->rowTexts(), fifth);

    // 16, 4, 16 with no change: windows 5 to 16 come back with their channel.
    ChooseWindows(editor, "4");
    EXPECT_EQ(tabs->count(), 5);
    ChooseWindows(editor, "16");
    EXPECT_EQ(tabs->count(), 17);
    editor->changeCurrentWnd(5);
    EXPECT_EQ(editor->channelTable(5)->rowTexts(), fifth);

    // A drop while 4 windows are chosen: rows take the chosen stay and
    // stream, and the edit copy loses windows 5 to 16.
    ChooseWindows(editor, "4");
    // 1 minute 5 seconds is the 65 expected in both rows. Index 1 of the stream box below stands
    // for stream 2.
    SetStay(editor, 0, 1, 5);
    ui::Find<QComboBox>(editor, QStringLiteral("StreamTypeComboBox"))->setCurrentIndex(1);
    DropChannel(editor, editor->channelTable(1), dvrId, 0);
    DropChannel(editor, editor->channelTable(1), dvrId, 3);
    const QList<QStringList> first{Row(dvrId, "dvr1", 1, 65, 2), Row(dvrId, "dvr1", 4, 65, 2)};
    EXPECT_EQ(editor->channelTable(1)->rowTexts(), first);
    EXPECT_EQ(copy->m_windowCount, 4);
    // The same two drops as in the table, but with channels from 0 and the stream before the stay.
    EXPECT_EQ(Channels(copy, 0), (std::vector<std::vector<int64_t>>{{dvrId, 0, 2, 65}, {dvrId, 3, 2, 65}}));
    ChooseWindows(editor, "16");
    EXPECT_TRUE(editor->channelTable(5)->rowTexts().isEmpty());

    // A drop from outside the program adds nothing.
    QTreeView *tree = editor->deviceTree();
    std::unique_ptr<QMimeData> data(tree->model()->mimeData({ChannelRow(*tree->model(), dvrId, 1)}));
    // An event built by hand has no drag under way, so its source() is null, as for a drag from
    // another program. The data is the tree's own, so only the missing source can make the
    // difference.
    QDropEvent foreign(QPointF(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(editor->channelTable(1), &foreign);
    EXPECT_EQ(editor->channelTable(1)->rowTexts(), first);

    // A deleted device's rows are gone the next time the window is shown.
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(dvrId));
    ASSERT_TRUE(device);
    window->DelDevice(*device.get());
    editor->changeCurrentWnd(1);
    EXPECT_TRUE(editor->channelTable(1)->rowTexts().isEmpty());
}

TEST_F(BusinessWindow, TheRunningTaskRefusesDropsRemovalsAndSaveButClears)
{
    OpenWindow();
    AddDvr();
    XMLTask *stored = Scheme().addTask("run", 1);
    ASSERT_EQ(stored->createWindows(1), 0);
    stored->getWindow(0)->addChannel(dvrId, 0, 1, 20, 0);
    // Saved first, so that the bytes kept in the next line come from a real file and a later write
    // would show up as a difference.
    ASSERT_EQ(Scheme().saveFile(), 0);
    const QByteArray before = SchemeFileBytes();
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    // Both values together mark "run" as the running task, and they are set before the page opens
    // so that the editor is locked when the task is first shown.
    runtime.tourRunning = 1;
    runtime.SetTourTaskName("run");

    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    CMonitorPlanWidget *editor = page->planWidget();
    ASSERT_TRUE(editor->isLocked());
    CMonitorPlanTable *table = editor->channelTable(1);
    const QList<QStringList> rows{Row(dvrId, "dvr1", 1, 20, 1)};
    ASSERT_EQ(table->rowTexts(), rows);

    // One answer for each refused action: the drop, the row's close button and OK. DropChannel
    // still expects true from DropNodes(), so a refused drop isn't reported through the return
    // value.
    ui::Seams().boxAnswers = {1, 1, 1};
    DropChannel(editor, table, dvrId, 1);
    // The row's own close button asks the table to remove it.
    editor->changeCurrentWnd(1);
    auto *close = table->getItems().first()->findChild<QToolButton *>();
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    Click(editor, "OKBtn");
    ASSERT_EQ(ui::Seams().boxes.size(), 3u);
    for (const auto &box : ui::Seams().boxes)
        EXPECT_EQ(box.text, T("Tip.Please first stop the task!"));
    EXPECT_EQ(table->rowTexts(), rows);
    // The stored task is looked up by its id in the scheme, apart from the editor's copy, to show
    // that none of the three actions reached it.
    EXPECT_EQ(Channels(Scheme().getTask(stored->m_id), 0), (std::vector<std::vector<int64_t>>{{dvrId, 0, 1, 20}}));
    EXPECT_EQ(SchemeFileBytes(), before);

    // Clear is allowed while the task runs because it empties only the table and the edit copy.
    // The stored task keeps its one channel and the file isn't written.
    Click(editor, "clearBtn");
    EXPECT_TRUE(table->rowTexts().isEmpty());
    EXPECT_TRUE(Channels(editor->currentTask(), 0).empty());
    EXPECT_EQ(Channels(Scheme().getTask(stored->m_id), 0).size(), 1u);
    EXPECT_EQ(SchemeFileBytes(), before);
}

TEST_F(BusinessWindow, SaveAllWritesEveryTasksChannels)
{
    OpenWindow();
    AddDvr();
    for (const char *name : {"a", "b"})
        ASSERT_EQ(Scheme().addTask(name, 1)->createWindows(1), 0);
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    CMonitorTaskList *tasks = page->taskList();
    CMonitorPlanWidget *editor = page->planWidget();
    DropChannel(editor, editor->channelTable(1), dvrId, 1);
    // Task "a" is left with its drop unsaved. Its edit copy must keep the channel while "b" is
    // shown, or saving all would lose it.
    tasks->setCurrentItem(1);
    EXPECT_TRUE(editor->channelTable(1)->rowTexts().isEmpty());
    DropChannel(editor, editor->channelTable(1), dvrId, 2);
    Click(editor, "saveAllBtn");

    // A separate scheme object reads the file again, so the checks see what was written and not
    // what is in memory.
    XMLMonitorScheme reread;
    ASSERT_EQ(reread.loadFile(QFile::encodeName(SchemeFile()).constData()), 0);
    // Neither stay nor stream was chosen, so the rows carry the editor's starting values: stream 1
    // and the smallest stay, 10 seconds.
    EXPECT_EQ(Channels(reread.getTask("a"), 0), (std::vector<std::vector<int64_t>>{{dvrId, 1, 1, 10}}));
    EXPECT_EQ(Channels(reread.getTask("b"), 0), (std::vector<std::vector<int64_t>>{{dvrId, 2, 1, 10}}));
    const QString line = T("Tip.Edit monitor task") + QStringLiteral("[b]");
    EXPECT_TRUE(WaitFor([&] { return logLines.contains(line); }));
}

TEST_F(BusinessWindow, AnUnwrittenSchemeIsReportedAndTheEditsStay)
{
    OpenWindow();
    AddDvr();
    ASSERT_EQ(Scheme().addTask("kept", 1)->createWindows(1), 0);
    // A folder can't be opened for writing as a file, so each save fails in the same way on every
    // platform and under any account.
    ASSERT_TRUE(QDir().mkpath(SchemeFile())); // a folder where the file goes
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    CMonitorPlanWidget *editor = page->planWidget();
    DropChannel(editor, editor->channelTable(1), dvrId, 0);
    ui::Seams().boxAnswers = {1, 1};
    Click(editor, "OKBtn");
    Click(editor, "saveAllBtn");
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    for (const auto &box : ui::Seams().boxes)
        EXPECT_EQ(box.text, T("Tip.Save monitor plan failed!"));
    // A failed save must not cost the user the work: the dropped channel is still both in the
    // table and in the edit copy, ready for another try.
    EXPECT_EQ(editor->channelTable(1)->rowTexts().size(), 1);
    EXPECT_EQ(Channels(editor->currentTask(), 0).size(), 1u);
}

TEST_F(BusinessWindow, ConfirmingTheStoragePlansRestartQuestionRestartsTheBackupProgram)
{
    BackupProgram backup;
    CDataCenter::Instance()->m_sysConfig.BackupPort = backup.Port();
    OpenWindow();
    AddDvr();
    CBusManagePage *page = OpenBusiness();
    ASSERT_NE(page, nullptr);
    page->initStoragePage();
    CStorePlanPage *plan = page->storePlanPage();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(page->shownPage(), plan);

    auto *tree = ui::Find<QTreeView>(plan, QStringLiteral("m_TreeDevice"));
    ASSERT_NE(tree, nullptr);
    // visualRect() is empty for rows under a collapsed parent and may lie outside the viewport, so
    // the tree is expanded and scrolled before the click point is taken.
    tree->expandAll();
    const QModelIndex row = ChannelRow(*tree->model(), dvrId, 1);
    ASSERT_TRUE(row.isValid());
    tree->scrollTo(row);
    const QPoint at = tree->visualRect(row).center();
    // Mouse events of an item view go to its viewport. The single click comes first because a
    // double click counts as one only on the row that was pressed last; on another row the view
    // takes it as a plain press.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(plan->selection().size(), 1u);

    ui::Seams().boxAnswers = {QDialog::Accepted};
    QTest::mouseClick(ui::Find<QWidget>(plan, QStringLiteral("m_btnSavePlan")), Qt::LeftButton);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.Restart the backup progress to use the configure?"));
    // The restart travels over a connection and arrives after the click has returned, hence the
    // wait. On failure, everything received so far is printed.
    EXPECT_TRUE(WaitFor([&] { return backup.All().contains("qprocess::restart\n"); }))
        << backup.All().toStdString();
    EXPECT_TRUE(WaitFor([&] { return logLines.contains(T("Tip.Edit backup configure!")); }));
    QFile file(QDir(CDataCenter::Instance()->m_userDir).filePath(QStringLiteral("backup.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // ChannelNo is 1 for the row picked as channel 1 above, so the backup file counts channels
    // from 0 like the scheme, not from 1 like the editor's table.
    EXPECT_TRUE(file.readAll().contains("DevID=\"" + QByteArray::number(static_cast<qlonglong>(dvrId)) +
                                        "\" ChannelNo=\"1\" Name=\"Channel1\""));
}

} // namespace business_page_test
