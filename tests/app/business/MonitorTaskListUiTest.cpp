// The tour task list over a real MonitorScheme.xml: saving rows back,
// deleting tasks, and the operation log lines it queues.

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "LogicMsg.h"
#include "MonitorTaskList.h"
#include "MyListItem.h"
#include "UiHarness.h"
#include "XMLMonitorScheme.h"
#include "XMLTask.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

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

class TaskListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = ui::TreeFile(QStringLiteral("MonitorScheme.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kTaskListScheme) > 0);
        file.close();
        ASSERT_EQ(Scheme().loadFile(QFile::encodeName(path).constData()), 0);
        Inner_Msg drop;
        while (CGlobalAppData::Instance()->PopFronInnerMsg(drop) == 0) {
        }
    }
    void TearDown() override
    {
        CGlobalAppData::Instance()->Runtime().tourRunning = 0;
        CGlobalAppData::Instance()->Runtime().SetTourTaskName(QByteArray());
    }

    static XMLMonitorScheme &Scheme() { return CDataCenter::Instance()->m_monitorScheme; }

    // "id:name" of every task in the file on disk.
    std::string OnDisk() const
    {
        XMLMonitorScheme reread;
        if (reread.loadFile(QFile::encodeName(path).constData()) != 0)
            return "<unreadable>";
        std::string text;
        for (XMLTask *task = reread.firstTask(); task; task = reread.nextTask())
            text += std::to_string(task->m_id) + ':' + task->name() + ' ';
        return text;
    }

    static QStringList LogLines()
    {
        QStringList lines;
        Inner_Msg msg;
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
    list.newItem();
    ASSERT_EQ(list.count(), 4);
    XMLTask *fresh = CMonitorTaskList::EditCopy(list.item(3));
    EXPECT_EQ(list.item(3)->text(), ui::TestText(QStringLiteral("List.new Item")));
    EXPECT_EQ(QString::fromStdString(fresh->name()), ui::TestText(QStringLiteral("Monitor.New Task")));
    EXPECT_EQ(fresh->m_id, -1);
    fresh->setName("four");
    CMonitorTaskList::EditCopy(list.item(1))->setName("two-b");

    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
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
        runtime.tourRunning = *step.running ? 1 : 0;
        runtime.SetTourTaskName(step.running);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        if (step.removeRow < 0)
            list.onSaveTasks();
        else
            list.removeItem(list.item(step.removeRow));
        EXPECT_EQ(OnDisk(), step.disk);
        EXPECT_EQ(list.count(), step.rows);
        ASSERT_EQ(static_cast<int>(ui::Seams().boxes.size()), step.boxes);
        if (step.boxes)
            EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.Please first stop the task!")));
        EXPECT_EQ(LogLines(), step.log);
    }
    EXPECT_EQ(fresh->m_id, 4);

    // A row never saved goes without touching the file or the log.
    list.newItem();
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    list.removeItem(list.item(list.count() - 1));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(list.count(), 3);
}
