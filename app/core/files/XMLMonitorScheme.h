#pragma once

#include "ListCursor.h"
#include "XMLProject.h"
#include "XMLTask.h"

#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 { class XMLDocument; }

// The tour plans of a user and their file MonitorScheme.xml: tasks (with ids
// from a counter that the file keeps) and projects. No locks: the live model
// is used on the GUI thread; the tour runner works on its own task copies.
class XMLMonitorScheme
{
public:
    // -101 null path ("Invalid Param", nothing changed). Otherwise empties the
    // model, remembers the path and loads it: -102 when it cannot be read or
    // parsed ("Load File Failed"; the model stays empty), else parseXmlInside.
    int loadFile(const char *path);
    // Writes to the path remembered by loadFile (the argument is not used):
    // 0; -101 no path ("Invalid Param"); -102 not written ("Save File Failed").
    int saveFile(const char *path = nullptr);
    void packetXmlInside(tinyxml2::XMLDocument &doc) const;
    // 0; -201 no MonitorScheme root ("Not Found Root Node"); -202 a required
    // attribute is missing ("Not Found Attribute=[name]"), what was read
    // before it stays. A project item's end time is not read back (0).
    int parseXmlInside(tinyxml2::XMLDocument &doc);

    // The text of the last failure.
    const std::string &lastError() const { return m_lastError; }
    // The last task id handed out.
    int idCreator() const { return m_idCreator; }

    // Gives the task the next id and appends it: 0, or -1 for null.
    int addTask(std::unique_ptr<XMLTask> task);
    // A new task with the next id, that name and window count (no window
    // objects); null for a null name.
    XMLTask *addTask(const char *name, int windowCount);
    XMLTask *getTask(int id) const;
    XMLTask *getTask(const char *name) const;
    bool isTaskExist(const char *name) const;
    // Removes the task and its items in every project: 0, or -1 when none.
    int delTask(int id);
    // The same for the first task of that name: 0, -1 when none, 0 for null.
    int delTask(const char *name);
    void delTaskInProjects(int id);
    // Destroys all tasks; ids start again at 1.
    void clearTasks();

    // Appends, taking ownership: 0, or -1 for null.
    int addProject(std::unique_ptr<XMLProject> project);
    XMLProject *addProject(const char *name);
    XMLProject *getProject(const char *name) const;
    bool isProjectExist(const char *name) const;
    // Destroys the first project of that name: 0 (also when none), -1 for null.
    int delProject(const char *name);
    void clearProjects();

    XMLTask *firstTask();
    XMLTask *nextTask();
    XMLProject *firstProject();
    XMLProject *nextProject();

private:
    int Fail(int result, const std::string &text);
    int FindTask(const char *name) const;
    int FindProject(const char *name) const;

    std::string m_path;
    std::vector<std::unique_ptr<XMLProject>> m_projects;
    CListCursor m_projectCursor;
    std::vector<std::unique_ptr<XMLTask>> m_tasks;
    CListCursor m_taskCursor;
    int m_idCreator = 0;
    std::string m_lastError;
};
