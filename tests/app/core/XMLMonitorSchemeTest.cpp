/*
 * Exercises a monitor scheme: tasks that own numbered windows, windows that hold channels, and
 * projects that schedule tasks by id. The tests build a model through the add calls or from XML
 * text, save and reload it, and compare files with a golden copy and models through short text
 * summaries. loadFile remembers its path even when it fails, and saveFile(nullptr) writes to that
 * path, so a scheme has to load before it can save. Windows and schemes keep their iteration
 * position inside the object, so the order of calls decides what the cycling checks see.
 */
#include "XMLMonitorScheme.h"
#include "XmlFileTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace xmltest;

namespace {

// Builds the model stored in the golden MonitorScheme.xml, so a change here needs the same change
// there. Task ids follow the order of the addTask calls: Lobby gets 1 and the hall gets 2, and the
// project items refer to those numbers. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void FillSampleScheme(XMLMonitorScheme &scheme)
{
    XMLTask *lobby = scheme.addTask("Lobby", 4);
    // addTask only records the window count. The window objects must be created before getWindow
    // has anything to add channels to. Windows 1 and 3 stay without channels, which also has to
    // survive the round trip.
    ASSERT_EQ(lobby->createWindows(4), 0);
    lobby->getWindow(0)->addChannel(1, 0, 0, 10, -1);
    lobby->getWindow(0)->addChannel(1, 1, 1, 20, 3);
    lobby->getWindow(2)->addChannel(2, 5, 0, 30, -1);
    scheme.addTask("Hall \"B\" & \xC3\xBC", 9); // no window objects

    XMLProject *day = scheme.addProject("Day");
    day->addTaskItem(1, 480, 1020);
    day->addTaskItem(2, 1020, 1439);
}

// The channels of a window as "device:channel:sub:span:preset" texts.
std::vector<std::string> Channels(const XMLWindow *window)
{
    // Turning the channels into text compares them by value, where the pointers of two schemes
    // would differ, and makes a mismatch readable in the test output.
    std::vector<std::string> out;
    for (const auto &c : window->channels())
        out.push_back(std::to_string(c->m_deviceId) + ':' + std::to_string(c->m_channel) + ':'
                      + std::to_string(c->m_subStream) + ':' + std::to_string(c->m_timeSpan) + ':'
                      + std::to_string(c->m_presetPos));
    return out;
}

} // namespace

TEST(XMLMonitorScheme, WritesTheGoldenLayoutAndReadsItBack)
{
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("MonitorScheme.xml").toUtf8();
    XMLMonitorScheme scheme;
    EXPECT_EQ(scheme.loadFile(path), -102) << "no file yet; the path is remembered";
    // Filling comes after the load because a failed load empties the model.
    FillSampleScheme(scheme);
    // The null argument means the path remembered from the failed load above.
    ASSERT_EQ(scheme.saveFile(nullptr), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("MonitorScheme.xml")));
    EXPECT_TRUE(XmllintAccepts(path));

    XMLMonitorScheme back;
    ASSERT_EQ(back.loadFile(path), 0);
    // The counter holds the last id given out, not the next one: two tasks took 1 and 2, so a
    // further addTask would give 3.
    EXPECT_EQ(back.idCreator(), 2);
    const XMLTask *lobby = back.getTask("Lobby");
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->m_id, 1);
    EXPECT_EQ(lobby->m_windowCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Channels(lobby->getWindow(i)), Channels(scheme.getTask(1)->getWindow(i))) << i;
    // Windows are counted from 0, so a task of 4 has 0 to 3 and index 4 gives null.
    EXPECT_EQ(lobby->getWindow(4), nullptr);
    const XMLTask *hall = back.getTask(2);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->name(), "Hall \"B\" & \xC3\xBC");

    // What the reader does not keep: end times read back as 0, and a task
    // gets its window objects on reading.
    EXPECT_EQ(hall->m_windowCount, 9);
    EXPECT_NE(hall->getWindow(8), nullptr);
    const XMLProject *day = back.getProject("Day");
    ASSERT_NE(day, nullptr);
    ASSERT_EQ(day->items().size(), 2u);
    EXPECT_EQ(day->items()[0]->m_taskId, 1);
    EXPECT_EQ(day->items()[0]->m_beginTime, 480u);
    EXPECT_EQ(day->items()[0]->m_endTime, 0u);
    EXPECT_EQ(day->items()[1]->m_beginTime, 1020u);
}

TEST(XMLMonitorScheme, CycleNextChannel)
{
    XMLWindow window(0);
    EXPECT_EQ(window.cycleNextChannel(1), nullptr);
    window.addChannel(1, 0, 0, 10, -1); // A
    window.addChannel(1, 1, 0, 10, -1); // B
    window.addChannel(1, 2, 0, 10, -1); // C

    // Each row: the argument and the channel number expected back.
    const struct { int advance; int channel; } steps[] = {
        {1, 0}, {1, 1}, {1, 2}, {1, 0}, // A B C A
        {0, 0}, {1, 1},                 // 0 restarts at A, then B
        {5, 2}, {0, 0},
    };
    // All rows run on one window, so each starts where the row before stopped and their order
    // matters. The argument is not a distance: after B, the row with 5 gives C, one step on, where
    // five steps through three channels would end at A. The first row gives A itself, because a
    // window that has shown nothing yet starts at its first channel.
    for (const auto &s : steps) {
        const XMLChannel *c = window.cycleNextChannel(s.advance);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_channel, s.channel);
    }

    // Removing the channel shown goes on with the one after it.
    EXPECT_EQ(window.cycleNextChannel(1)->m_channel, 1);
    // The last row of the table left A on show, so the call above moved to B, which is device 1,
    // channel 1. With B gone the cycle must give C, neither skipping it nor falling back to A.
    EXPECT_EQ(window.delChannel(1, 1), 0);
    EXPECT_EQ(window.cycleNextChannel(1)->m_channel, 2);
    EXPECT_EQ(window.delChannel(1, 9), -1);

    // Clearing must also drop the cycling position, so that the channel added next is found as the
    // first one.
    window.clearChannels();
    EXPECT_EQ(window.cycleNextChannel(1), nullptr);
    window.addChannel(4, 7, 0, 5, -1);
    EXPECT_EQ(window.cycleNextChannel(1)->m_channel, 7);
    EXPECT_EQ(window.cycleNextChannel(1)->m_channel, 7) << "a single channel every time";

    window.addChannel(4, 8, 0, 5, -1);
    // Channel 7 was shown last and 8 now follows it, so getting 7 again shows that the reset
    // rewound the cycle.
    window.ResetXmlWindow();
    EXPECT_EQ(window.cycleNextChannel(1)->m_channel, 7);
    // The cycling call just before does not use up the first channel of this walk. Unlike cycling,
    // nextChannel does not wrap: it gives 7, then 8, then null.
    EXPECT_EQ(window.nextChannel()->m_channel, 7) << "from the start position";
    EXPECT_EQ(window.nextChannel()->m_channel, 8);
    EXPECT_EQ(window.nextChannel(), nullptr);
    window.addChannel(4, 9, 0, 5, -1);
    EXPECT_EQ(window.nextChannel(), nullptr) << "past the end until firstChannel";
    EXPECT_EQ(window.firstChannel()->m_channel, 7);
}

// Each row is one file: the result, the last error, and a summary of the
// tasks read ("id:name:windows:channels in window 0").
TEST(XMLMonitorScheme, ReadingRules)
{
    // Window numbers in the file start at 1 while getWindow counts from 0. In the first row wndNO
    // 1 becomes window 0, and 0 and 3 fall outside a task of two windows, so one channel is left
    // and the summary reads 3:T:2:1. In the presetPos row the read stops at the second channel of
    // B: A and the first channel stay, and C is never reached.
    const struct {
        const char *name;
        const char *xml;
        int result;
        // Expected to be empty when loading succeeds.
        const char *error;
        // A dash in the last place means getWindow(0) gave null, as for the task with 70 windows,
        // which is not the same as a window with 0 channels.
        std::vector<std::string> tasks;
    } cases[] = {
        {"wndNO 0 and beyond the window count are skipped",
         R"(<MonitorScheme><Tasks idCreator="3"><Task id="3" name="T" windows="2">
              <Window wndNO="0"><Channel id="1" no="1" subStream="0" timeSpan="5" presetPos="-1"/></Window>
              <Window wndNO="3"><Channel id="1" no="3" subStream="0" timeSpan="5" presetPos="-1"/></Window>
              <Window wndNO="1"><Channel id="1" no="2" subStream="0" timeSpan="5" presetPos="-1"/></Window>
            </Task></Tasks></MonitorScheme>)",
         0, "", {"3:T:2:1"}},
        {"a window count above 64 is kept without windows",
         R"(<MonitorScheme><Tasks idCreator="1"><Task id="1" name="Big" windows="70">
              <Window wndNO="1"><Channel id="1" no="1" subStream="0" timeSpan="5" presetPos="-1"/></Window>
            </Task></Tasks></MonitorScheme>)",
         0, "", {"1:Big:70:-"}},
        {"Channel without presetPos keeps what came before",
         R"(<MonitorScheme><Tasks idCreator="2"><Task id="1" name="A" windows="1"/>
              <Task id="2" name="B" windows="1"><Window wndNO="1">
                <Channel id="1" no="1" subStream="0" timeSpan="5" presetPos="-1"/>
                <Channel id="1" no="2" subStream="0" timeSpan="5"/></Window></Task>
              <Task id="3" name="C" windows="1"/></Tasks></MonitorScheme>)",
         -202, "Not Found Attribute=[presetPos]", {"1:A:1:0", "2:B:1:1"}},
        {"Task without windows",
         R"(<MonitorScheme><Tasks idCreator="1"><Task id="1" name="A"/></Tasks></MonitorScheme>)",
         -202, "Not Found Attribute=[windows]", {}},
        {"Tasks without idCreator",
         R"(<MonitorScheme><Tasks><Task id="1" name="A" windows="1"/></Tasks></MonitorScheme>)",
         -202, "Not Found Attribute=[idCreator]", {}},
        {"ITask without beginTime",
         R"(<MonitorScheme><Projects><Project name="P"><ITask id="1"/></Project></Projects></MonitorScheme>)",
         -202, "Not Found Attribute=[beginTime]", {}},
        {"no root", R"(<Scheme/>)", -201, "Not Found Root Node", {}},
        {"not XML", R"(<MonitorScheme><Tasks)", -102, "Load File Failed", {}},
    };
    QTemporaryDir tmp;
    const QString path = tmp.filePath("MonitorScheme.xml");
    for (const auto &c : cases) {
        WriteAll(path, c.xml);
        XMLMonitorScheme scheme;
        // This task must be gone after every row, including those that fail, so loading empties
        // the model even when the root is wrong or the text is not XML.
        scheme.addTask("gone", 1);
        EXPECT_EQ(scheme.loadFile(path.toUtf8()), c.result) << c.name;
        EXPECT_EQ(scheme.lastError(), c.error) << c.name;
        std::vector<std::string> tasks;
        for (const XMLTask *t = scheme.firstTask(); t; t = scheme.nextTask()) {
            const XMLWindow *w = t->getWindow(0);
            tasks.push_back(std::to_string(t->m_id) + ':' + t->name() + ':' + std::to_string(t->m_windowCount)
                            + ':' + (w ? std::to_string(w->channels().size()) : std::string("-")));
        }
        EXPECT_EQ(tasks, c.tasks) << c.name;
    }
}

TEST(XMLMonitorScheme, TaskIdsAndDeletion)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("MonitorScheme.xml");
    // Task 7 appears twice in the project, so that deleting it has to remove more than one item.
    // Item 8 names a task the file does not contain; reading accepts that, and the first task
    // added below receives exactly this id.
    WriteAll(path, R"(<MonitorScheme><Tasks idCreator="7"><Task id="7" name="Old" windows="1"/></Tasks>
        <Projects><Project name="P"><ITask id="7" beginTime="60"/><ITask id="8" beginTime="90"/>
        <ITask id="7" beginTime="120"/></Project></Projects></MonitorScheme>)");
    XMLMonitorScheme scheme;
    ASSERT_EQ(scheme.loadFile(path.toUtf8()), 0);
    XMLTask *added = scheme.addTask("New", 1);
    EXPECT_EQ(added->m_id, 8);
    // The scheme takes ownership, so owned is empty after the move. Its id 100 is replaced by the
    // next one, 9.
    auto owned = std::make_unique<XMLTask>(100, "Owned", 0);
    EXPECT_EQ(scheme.addTask(std::move(owned)), 0);
    EXPECT_NE(scheme.getTask(9), nullptr) << "addTask gives its own id";
    EXPECT_EQ(scheme.addTask(std::unique_ptr<XMLTask>()), -1);
    EXPECT_EQ(scheme.addTask(nullptr, 1), nullptr);

    // delTask removes the task's items from every project.
    EXPECT_EQ(scheme.delTask(7), 0);
    EXPECT_EQ(scheme.delTask(7), -1);
    const XMLProject *p = scheme.getProject("P");
    ASSERT_EQ(p->items().size(), 1u);
    EXPECT_EQ(p->items()[0]->m_taskId, 8);
    EXPECT_EQ(scheme.delTask("New"), 0);
    EXPECT_EQ(scheme.delTask("New"), -1);
    // A null name counts as nothing to do and returns 0, while an unknown name returns -1.
    EXPECT_EQ(scheme.delTask(static_cast<const char *>(nullptr)), 0);
    EXPECT_EQ(scheme.delTask(9), 0);
    EXPECT_EQ(scheme.delProject("P"), 0);
    // The results are the other way round from delTask: an unknown project gives 0 and a null name
    // gives -1.
    EXPECT_EQ(scheme.delProject("P"), 0);
    EXPECT_EQ(scheme.delProject(nullptr), -1);

    // With the last task gone no Tasks element is written, so ids restart.
    ASSERT_EQ(scheme.saveFile(nullptr), 0);
    EXPECT_EQ(ReadAll(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorScheme/>\n");
    ASSERT_EQ(scheme.loadFile(path.toUtf8()), 0);
    EXPECT_EQ(scheme.addTask("First", 1)->m_id, 1);

    // A missing file empties a filled model; the path stays for the next save.
    QFile::remove(path);
    // The drive and user lists keep their contents when the file is missing, but a scheme is
    // emptied before the failure is reported.
    EXPECT_EQ(scheme.loadFile(path.toUtf8()), -102);
    EXPECT_EQ(scheme.firstTask(), nullptr);
    EXPECT_EQ(scheme.saveFile(nullptr), 0);
    EXPECT_TRUE(QFile::exists(path));

    XMLMonitorScheme fresh;
    fresh.addTask("x", 1);
    // A path passed to saveFile does not stand in for a remembered one; only loadFile sets it.
    EXPECT_EQ(fresh.saveFile(path.toUtf8()), -101) << "no path remembered";
    EXPECT_EQ(fresh.lastError(), "Invalid Param");
    EXPECT_EQ(fresh.loadFile(nullptr), -101);
    EXPECT_NE(fresh.getTask("x"), nullptr) << "a null path changes nothing";
    // The failed load still stores this path, so the null save below goes there and fails with
    // -102 instead of -101.
    EXPECT_EQ(fresh.loadFile(UnwritablePath(tmp)), -102);
    EXPECT_EQ(fresh.saveFile(nullptr), -102);
    EXPECT_EQ(fresh.lastError(), "Save File Failed");
}

TEST(XMLMonitorScheme, WindowsCopiesAndNames)
{
    XMLTask task(1, "T", 0);
    ASSERT_EQ(task.createWindows(4), 0);
    task.getWindow(3)->addChannel(1, 1, 0, 5, -1);
    // A count above 64 or below 0 is refused before anything changes, so the count of 4 and window
    // 3 must still be there.
    EXPECT_EQ(task.changeWindows(65), -1);
    EXPECT_EQ(task.m_windowCount, 4);
    EXPECT_NE(task.getWindow(3), nullptr);
    EXPECT_EQ(task.changeWindows(-1), -1);

    // Cloned before the shrink, so window 3 and its channel can only survive in the copy if they
    // were duplicated.
    const auto copy = task.clone();
    ASSERT_EQ(task.changeWindows(1), 0);
    EXPECT_EQ(task.m_windowCount, 1);
    EXPECT_EQ(task.getWindow(1), nullptr);
    EXPECT_EQ(task.getWindow(3), nullptr);
    ASSERT_NE(copy->getWindow(3), nullptr) << "the clone owns its windows";
    EXPECT_EQ(copy->getWindow(3)->channels().size(), 1u);
    EXPECT_EQ(task.getWindow(64), nullptr);
    EXPECT_EQ(task.getWindow(-1), nullptr);
    // Window numbers run from 0 to 63. The limit is this range and not m_windowCount: 63 is
    // accepted although the task has just been cut to one window.
    EXPECT_EQ(task.addWindow(std::make_unique<XMLWindow>(64)), -1);
    EXPECT_EQ(task.addWindow(std::make_unique<XMLWindow>(63)), 0);

    // Copying replaces the whole set of windows, so window 63, which the source lacks, disappears.
    EXPECT_EQ(task.copy(copy.get()), 0);
    EXPECT_EQ(task.m_windowCount, 4);
    EXPECT_EQ(task.getWindow(63), nullptr);
    EXPECT_EQ(task.copy(nullptr), -1);

    // Names keep at most 63 bytes and never end inside a character.
    const std::string longName = std::string(62, 'a') + "\xC3\xBC" + "tail";
    XMLMonitorScheme scheme;
    XMLTask *t = scheme.addTask(longName.c_str(), 1);
    // The 62 letters and the two-byte character make 64 bytes. A cut at 63 would split that
    // character, so it is dropped whole and 62 bytes remain.
    EXPECT_EQ(t->name(), std::string(62, 'a'));
    // The lookup is given the uncut name and still finds the task, so the same limit applies to
    // the name searched for. A mere prefix such as a single letter does not match.
    EXPECT_TRUE(scheme.isTaskExist(longName.c_str()));
    EXPECT_FALSE(scheme.isTaskExist(nullptr));
    EXPECT_FALSE(scheme.isTaskExist("a"));
}
