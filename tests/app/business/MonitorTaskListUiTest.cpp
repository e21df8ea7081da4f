// The tour task list over a real MonitorScheme.xml: saving rows back,
// deleting tasks, the operation log lines it queues, and the name it keeps.

#include "AlarmSourceList.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "LogicMsg.h"
#include "MonitorPlanWidget.h"
#include "MonitorTaskList.h"
#include "MyListItem.h"
#include "UiHarness.h"
#include "XMLMonitorScheme.h"
#include "XMLTask.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The highest id and idCreator are both 3, so the first task stored by a test gets id 4. Every
// task starts with one window, which OnDisk(true) prints as the last part of "1:one:1".
const char kTaskListScheme[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<MonitorScheme>
    <Tasks idCreator="3">
        <Task id="1" name="one" windows="1"/>
        <Task id="2" name="two" windows="1"/>
        <Task id="3" name="three" windows="1"/>
    </Tasks>
    <Projects/>
</MonitorScheme>
)";

// The scheme, the runtime info and the message queue belong to singletons that outlive a test, so
// the fixture reloads or empties them before each test and resets the runtime after it.
class TaskListTest : public ::testing::Test
{
protected:
    // Also called by hand in a loop below, so it must bring file and scheme back to the three
    // tasks however often it runs.
    void SetUp() override
    {
        path = ui::TreeFile(QStringLiteral("MonitorScheme.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kTaskListScheme) > 0);
        // The file is loaded again by path, so the buffered text has to be on disk before loadFile
        // opens it.
        file.close();
        ASSERT_EQ(Scheme().loadFile(QFile::encodeName(path).constData()), 0);
        Inner_Msg drop;
        // The pop returns 0 as long as it delivers a message. Emptying the queue here keeps an
        // earlier test's lines out of LogLines.
        while (CGlobalAppData::Instance()->PopFronInnerMsg(drop) == 0) {
        }
    }
    // A tour left marked as running under a task's name would make the list refuse to delete that
    // task in a later test.
    void TearDown() override
    {
        CGlobalAppData::Instance()->Runtime().tourRunning = 0;
        CGlobalAppData::Instance()->Runtime().SetTourTaskName(QByteArray());
    }

    static XMLMonitorScheme &Scheme() { return CDataCenter::Instance()->m_monitorScheme; }

    // "id:name" (with windows: "id:name:windows") of every task in the file on disk.
    std::string OnDisk(bool windows = false) const
    {
        // A separate scheme object parses the file, so the text shows what was written and not
        // what the shared scheme holds in memory.
        XMLMonitorScheme reread;
        // A returned marker takes the place of an assertion, which cannot leave a function that
        // returns a string; the caller's comparison then fails with it.
        if (reread.loadFile(QFile::encodeName(path).constData()) != 0)
            return "<unreadable>";
        std::string text;
        // Tasks come in the order of the file. Each one ends with a space, the last included, so
        // expected texts end in a space too: "1:one 2:two-b ".
        for (XMLTask *task = reread.firstTask(); task; task = reread.nextTask()) {
            text += std::to_string(task->m_id) + ':' + task->name();
            if (windows)
                text += ':' + std::to_string(task->m_windowCount);
            text += ' ';
        }
        return text;
    }

    static QStringList LogLines()
    {
        QStringList lines;
        Inner_Msg msg;
        // Takes out every queued message and drops those of other kinds, so each call returns just
        // the log lines queued since the call before.
        while (CGlobalAppData::Instance()->PopFronInnerMsg(msg) == 0)
            if (msg.type == MSG_PROMPT_INFO && msg.param == PROMPT_PARAM_OPERATION_LOG)
                lines << QString::fromUtf8(msg.text);
        return lines;
    }

    QString path;
};

} // namespace

TEST_F(TaskListTest, RowsSaveBackAndDeleteAsTheSchemeAndTheLogShow)
{
    CMonitorTaskList list;
    ASSERT_EQ(list.count(), 3);
    // The new row goes to the end, here index 3 after the three loaded tasks.
    list.newItem();
    ASSERT_EQ(list.count(), 4);
    // The pointer is the row's own task, not a copy made for the caller: setting its name below
    // changes what the next save writes, and its id is read again after the saves.
    XMLTask *fresh = CMonitorTaskList::EditCopy(list.item(3));
    EXPECT_EQ(list.item(3)->text(), ui::TestText(QStringLiteral("List.new Item")));
    EXPECT_EQ(QString::fromStdString(fresh->name()), ui::TestText(QStringLiteral("Monitor.New Task")));
    // An id of -1 marks a row that has no stored task yet. The first save replaces it with 4, and
    // that is how the second save knows to overwrite instead of appending.
    EXPECT_EQ(fresh->m_id, -1);
    fresh->setName("four");
    // Changes the second task in its row only; the file says "two" until the first save step.
    CMonitorTaskList::EditCopy(list.item(1))->setName("two-b");

    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    // The steps share one list and build on each other: each starts from the rows and the file the
    // step before left, so their order matters.
    const struct
    {
        const char *what;
        int removeRow;       // -1: save all instead
        const char *running; // the tour's task; "" none
        const char *disk;
        int rows;
        int boxes;
        QStringList log;
    } steps[] = {
        {"save all writes in place and appends the new task", -1, "", "1:one 2:two-b 3:three 4:four ", 4, 0, {}},
        {"a second save overwrites the appended task", -1, "", "1:one 2:two-b 3:three 4:four ", 4, 0, {}},
        {"the running task is not deleted", 0, "one", "1:one 2:two-b 3:three 4:four ", 4, 1, {}},
        {"another task is deleted while one runs", 2, "one", "1:one 2:two-b 4:four ", 3, 0,
         {ui::TestText(QStringLiteral("Tip.Del monitor task")) + QStringLiteral("[three]")}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        // An empty name means no tour runs. Flag and name are set together, because the refusal
        // needs both a running tour and the row's task being the one it runs: with "one" running,
        // row 0 stays and row 2 goes.
        runtime.tourRunning = *step.running ? 1 : 0;
        runtime.SetTourTaskName(step.running);
        ui::Seams().boxes.clear();
        // An answer is put ready in every step, although only the refused deletion brings up a
        // box; a box in another step shows as a wrong count.
        ui::Seams().boxAnswers = {1};
        if (step.removeRow < 0)
            list.onSaveTasks();
        else
            list.removeItem(list.item(step.removeRow));
        EXPECT_EQ(OnDisk(), step.disk);
        EXPECT_EQ(list.count(), step.rows);
        // Stops the test on a wrong count, since the text check below indexes the first box.
        ASSERT_EQ(static_cast<int>(ui::Seams().boxes.size()), step.boxes);
        if (step.boxes) {
            EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.Please first stop the task!")));
        }
        // Saving and the refused deletion leave no line. The real deletion leaves one, with the
        // deleted task's name in brackets.
        EXPECT_EQ(LogLines(), step.log);
    }
    // The id the first save gave is still there after the second save and after another row was
    // deleted.
    EXPECT_EQ(fresh->m_id, 4);

    // A row never saved goes without touching the file or the log.
    list.newItem();
    // The raw bytes are kept, so a change outside the ids and names that OnDisk prints would be
    // noticed as well.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The new row is the last of four, so the count falls back to the three rows that have stored
    // tasks.
    list.removeItem(list.item(list.count() - 1));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(list.count(), 3);
}

// The lists built on the managed list keep its object name, by which the
// skin's rule for it finds them.
TEST_F(TaskListTest, ListsOnTheManagedListKeepItsName)
{
    // A bare base list supplies the expected name, so the test does not repeat the name itself.
    const CListManageBase plain;
    const struct
    {
        const char *what;
        // Each list is built inside the check and handed over as the base type; the temporary
        // lives until the comparison is done.
        std::function<std::unique_ptr<CListManageBase>()> make;
    } lists[] = {
        {"the tour task list", [] { return std::make_unique<CMonitorTaskList>(); }},
        {"the alarm source list", [] { return std::make_unique<CAlarmSourceList>(); }},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(l.make()->objectName(), plain.objectName());
    }
}

// The list and the tour-plan editor wired as the business page wires them,
// driven through the editor's buttons: every row's task lands on its own
// stored task whatever order the rows were saved in.
TEST_F(TaskListTest, EachRowSavesOntoItsOwnTaskWhateverTheOrderOfSaves)
{
    // One user action. The row is the index at that moment, so an earlier deletion shifts the rows
    // that later steps mean.
    struct Step
    {
        char op;          // n: add a row; o: OK on row; a: Save all on row; e: edit row's windows; d: delete row
        int row;
        const char *name; // o, a: the name typed first for a row never saved; null types nothing
        int windows;      // e
    };
    const Step add{'n', 0, nullptr, 0};
    const auto ok = [](int row, const char *name) { return Step{'o', row, name, 0}; };
    const auto all = [](int row, const char *name) { return Step{'a', row, name, 0}; };
    const auto edit = [](int row, int windows) { return Step{'e', row, nullptr, windows}; };
    const auto del = [](int row) { return Step{'d', row, nullptr, 0}; };
    // The name a row keeps when it is saved without one being typed, as the first case's row 3 is.
    const std::string added = ui::TestText(QStringLiteral("Monitor.New Task")).toStdString();
    // In the first case Save all stores the current row 4 before row 3, so "b" gets id 4 and the
    // untouched row 5. In the second, OK on row 4 and then on row 3 gives ids 4 and 5, the reverse
    // of the row order, and later edits must follow the id.
    const struct
    {
        const char *what;
        // In the third case "c" gets id 4 and "b" id 5. Deleting row 4 removes "b", and deleting
        // row 0 moves "c" to row 3 and the unsaved row to 2. That row is then stored with id 6, as
        // the freed 5 is not used again.
        std::vector<Step> steps;
        std::string disk;
    } cases[] = {
        {"new rows, the later one named and saved with Save all",
         {add, add, all(4, "b")},
         "1:one:1 2:two:1 3:three:1 4:b:1 5:" + added + ":1 "},
        {"new rows saved with OK in reverse order, then edited",
         {add, add, ok(4, "b"), ok(3, "a"), edit(4, 4), edit(1, 9), all(3, nullptr)},
         "1:one:1 2:two:9 3:three:1 4:b:4 5:a:1 "},
        {"a saved row deleted between rows saved out of order",
         {add, add, add, ok(5, "c"), ok(4, "b"), del(4), del(0), edit(3, 4), all(2, "a")},
         "2:two:1 3:three:1 4:c:4 6:a:1 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs this once per test, but each case needs the three stored tasks again.
        // It comes before the list is built, because the list takes its rows from the scheme.
        SetUp();
        ui::Seams().boxes.clear();
        CMonitorTaskList list;
        CMonitorPlanWidget editor;
        QObject::connect(&list, &CListManageBase::itemCreated, &editor, &CMonitorPlanWidget::newTaskCreated);
        // The signal is overloaded, so the version carrying the item has to be named.
        QObject::connect(&list, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged), &editor,
                         &CMonitorPlanWidget::changeCurrentTask);
        // The new name goes to whichever row is current, which is why a step selects its row
        // before typing.
        QObject::connect(&editor, &CMonitorPlanWidget::taskNameChanged, &list, &CMonitorTaskList::setCurrentItemText);
        QObject::connect(&editor, &CMonitorPlanWidget::saveAll, &list, &CMonitorTaskList::onSaveTasks);
        editor.show();
        auto *name = ui::Find<QLineEdit>(&editor, QStringLiteral("TaskNameEdit"));
        for (const Step &step : c.steps) {
            // Handled ahead of the row check, since the row of an add step has no meaning.
            if (step.op == 'n') {
                list.newItem();
                continue;
            }
            ASSERT_LT(step.row, list.count());
            if (step.op == 'd') {
                list.removeItem(list.item(step.row));
                continue;
            }
            // Selecting the row hands its task to the editor. The pointers must be equal: the
            // editor works on the row's own task, so a later save of the list includes what was
            // edited.
            list.setCurrentItem(step.row);
            ASSERT_EQ(editor.currentTask(), CMonitorTaskList::EditCopy(list.item(step.row)));
            if (step.op == 'e') {
                // What the editor does to the row's task when a window's channels change.
                editor.currentTask()->changeWindows(step.windows);
                continue;
            }
            // A null name leaves the field as the selection filled it, so the save keeps the row's
            // present name.
            if (step.name)
                name->setText(QString::fromUtf8(step.name));
            QTest::mouseClick(ui::Find<QPushButton>(&editor, step.op == 'o' ? QStringLiteral("OKBtn")
                                                                             : QStringLiteral("saveAllBtn")),
                              Qt::LeftButton);
        }
        EXPECT_TRUE(ui::Seams().boxes.empty());
        EXPECT_EQ(OnDisk(true), c.disk);
        // Every row now holds a stored task: a second save adds nothing.
        EXPECT_EQ(list.saveTasks(), 0);
        EXPECT_EQ(OnDisk(true), c.disk);
        // The lines are thrown away; the call is there to empty the queue of what the deletions
        // logged.
        LogLines();
    }
}
