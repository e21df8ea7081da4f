/*
 * Owns the tasks and projects of a plan and converts them to and from XML. A load empties the
 * model and fills it from the parsed document; a save writes the current model to the path that
 * load remembered, so loadFile has to run before saveFile. Tasks added by addTask get their ids
 * from one counter, projects refer to tasks by id, and deleting a task therefore also removes its
 * items from the projects. Both lists hold unique_ptr, so pointers handed out stay valid while a
 * list grows, until the object itself is destroyed.
 */
#include "XMLMonitorScheme.h"

#include "FixedText.h"
#include "XmlModelFile.h"

#include <tinyxml2.h>

int XMLMonitorScheme::Fail(int result, const std::string &text)
{
    // Nothing clears the text on success, so it is meaningful only right after a call that failed
    // through here.
    m_lastError = text;
    return result;
}

int XMLMonitorScheme::loadFile(const char *path)
{
    if (!path)
        return Fail(-101, "Invalid Param");
    clearProjects();
    clearTasks();
    // Remembered before the read, so that saveFile can still write to this path after a load that
    // failed with -102.
    m_path = path;
    tinyxml2::XMLDocument doc;
    if (XmlModelFile::LoadXmlModel(doc, path) != 0)
        return Fail(-102, "Load File Failed");
    return parseXmlInside(doc);
}

int XMLMonitorScheme::saveFile(const char *)
{
    if (m_path.empty())
        return Fail(-101, "Invalid Param");
    tinyxml2::XMLDocument doc;
    packetXmlInside(doc);
    if (XmlModelFile::SaveXmlModel(doc, m_path.c_str()) != 0)
        return Fail(-102, "Save File Failed");
    return 0;
}

void XMLMonitorScheme::packetXmlInside(tinyxml2::XMLDocument &doc) const
{
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "MonitorScheme");
    // Without tasks the element is left out together with idCreator; loading such a file leaves
    // the counter at the 0 set by clearTasks, and the next task gets id 1.
    if (!m_tasks.empty()) {
        tinyxml2::XMLElement *tasks = root->InsertNewChildElement("Tasks");
        XmlModelFile::SetXmlNumber(tasks, "idCreator", m_idCreator);
        for (const auto &task : m_tasks) {
            tinyxml2::XMLElement *t = tasks->InsertNewChildElement("Task");
            XmlModelFile::SetXmlNumber(t, "id", task->m_id);
            t->SetAttribute("name", task->name().c_str());
            XmlModelFile::SetXmlNumber(t, "windows", task->m_windowCount);
            // m_windowCount can hold a number beyond the 64 slots, as read from a file. With 100
            // the attribute is written back as 100 while the loop ends at slot 63.
            for (int i = 0; i < task->m_windowCount && i < XMLTask::kMaxWindows; ++i) {
                const XMLWindow *window = task->getWindow(i);
                if (!window)
                    continue;
                tinyxml2::XMLElement *w = t->InsertNewChildElement("Window");
                // The file counts panes from 1.
                XmlModelFile::SetXmlNumber(w, "wndNO", std::int64_t(window->m_windowNo) + 1);
                for (const auto &channel : window->channels()) {
                    tinyxml2::XMLElement *c = w->InsertNewChildElement("Channel");
                    XmlModelFile::SetXmlNumber(c, "id", channel->m_deviceId);
                    XmlModelFile::SetXmlNumber(c, "no", channel->m_channel);
                    XmlModelFile::SetXmlNumber(c, "subStream", channel->m_subStream);
                    XmlModelFile::SetXmlNumber(c, "timeSpan", channel->m_timeSpan);
                    XmlModelFile::SetXmlNumber(c, "presetPos", channel->m_presetPos);
                }
            }
        }
    }
    if (!m_projects.empty()) {
        tinyxml2::XMLElement *projects = root->InsertNewChildElement("Projects");
        for (const auto &project : m_projects) {
            tinyxml2::XMLElement *p = projects->InsertNewChildElement("Project");
            p->SetAttribute("name", project->name().c_str());
            for (const auto &item : project->items()) {
                tinyxml2::XMLElement *i = p->InsertNewChildElement("ITask");
                XmlModelFile::SetXmlNumber(i, "id", item->m_taskId);
                XmlModelFile::SetXmlUnsigned(i, "beginTime", item->m_beginTime);
                XmlModelFile::SetXmlUnsigned(i, "endTime", item->m_endTime);
            }
        }
    }
}

int XMLMonitorScheme::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("MonitorScheme");
    if (!root)
        return Fail(-201, "Not Found Root Node");

    // The value of a required attribute, or null after recording the failure.
    const auto required = [this](const tinyxml2::XMLElement *e, const char *name) -> const char * {
        const char *value = e->Attribute(name);
        if (!value)
            Fail(-202, std::string("Not Found Attribute=[") + name + "]");
        return value;
    };

    if (const tinyxml2::XMLElement *tasks = root->FirstChildElement("Tasks")) {
        const char *idCreator = required(tasks, "idCreator");
        if (!idCreator)
            return -202;
        // New tasks continue from the saved counter, not from the highest id present: with
        // idCreator 7 and only tasks 2 and 3 in the file, the next one gets 8.
        m_idCreator = XmlModelFile::XmlToInt(idCreator);
        for (const tinyxml2::XMLElement *t = tasks->FirstChildElement("Task"); t;
             t = t->NextSiblingElement("Task")) {
            // Each lookup runs only when the one before it succeeded, so lastError names the first
            // missing attribute and one null check covers all three.
            const char *id = required(t, "id");
            const char *windows = id ? required(t, "windows") : nullptr;
            const char *name = windows ? required(t, "name") : nullptr;
            if (!name)
                return -202;
            const int windowCount = XmlModelFile::XmlToInt(windows);
            m_tasks.push_back(std::make_unique<XMLTask>(XmlModelFile::XmlToInt(id), name, windowCount));
            XMLTask *task = m_tasks.back().get();
            // The constructor has already stored the count as read. createWindows refuses one
            // outside 0..64; the task then has no window objects and its Window elements are
            // skipped below.
            task->createWindows(windowCount);

            for (const tinyxml2::XMLElement *w = t->FirstChildElement("Window"); w;
                 w = w->NextSiblingElement("Window")) {
                const char *wndNo = required(w, "wndNO");
                if (!wndNo)
                    return -202;
                // From the file's 1-based number to the 0-based slot: in a task of 4 windows, 4
                // becomes 3 and is used, while 0 becomes -1 and 5 becomes 4, and both are skipped
                // without an error.
                const std::int64_t index = XmlModelFile::XmlToInt64(wndNo) - 1;
                XMLWindow *window = index >= 0 && index < task->m_windowCount
                    ? task->getWindow(static_cast<int>(index)) : nullptr;
                if (!window)
                    continue;
                for (const tinyxml2::XMLElement *c = w->FirstChildElement("Channel"); c;
                     c = c->NextSiblingElement("Channel")) {
                    const char *const names[] = {"id", "no", "subStream", "timeSpan", "presetPos"};
                    int64_t values[5];
                    // All five values are collected before addChannel, so a channel with a missing
                    // attribute is not added in part.
                    for (int i = 0; i < 5; ++i) {
                        const char *value = required(c, names[i]);
                        if (!value)
                            return -202;
                        // The device id is 64-bit; the others are ints.
                        values[i] = i == 0 ? XmlModelFile::XmlToInt64(value) : XmlModelFile::XmlToInt(value);
                    }
                    window->addChannel(values[0], static_cast<int>(values[1]), static_cast<int>(values[2]),
                                       static_cast<int>(values[3]), static_cast<int>(values[4]));
                }
            }
        }
    }

    if (const tinyxml2::XMLElement *projects = root->FirstChildElement("Projects")) {
        for (const tinyxml2::XMLElement *p = projects->FirstChildElement("Project"); p;
             p = p->NextSiblingElement("Project")) {
            const char *name = required(p, "name");
            if (!name)
                return -202;
            XMLProject *project = addProject(name);
            for (const tinyxml2::XMLElement *i = p->FirstChildElement("ITask"); i;
                 i = i->NextSiblingElement("ITask")) {
                const char *id = required(i, "id");
                const char *begin = id ? required(i, "beginTime") : nullptr;
                if (!begin)
                    return -202;
                // The begin time is in minutes, so 480 is 08:00. The end time is set to 0 and its
                // attribute is not required.
                project->addTaskItem(XmlModelFile::XmlToInt(id), XmlModelFile::XmlToInt(begin), 0);
            }
        }
    }
    return 0;
}

int XMLMonitorScheme::addTask(std::unique_ptr<XMLTask> task)
{
    if (!task)
        return -1;
    // Replaces whatever id the task came with. The counter is raised first, so after clearTasks
    // the first id is 1.
    task->m_id = ++m_idCreator;
    m_tasks.push_back(std::move(task));
    return 0;
}

XMLTask *XMLMonitorScheme::addTask(const char *name, int windowCount)
{
    if (!name)
        return nullptr;
    m_tasks.push_back(std::make_unique<XMLTask>(++m_idCreator, name, windowCount));
    return m_tasks.back().get();
}

XMLTask *XMLMonitorScheme::getTask(int id) const
{
    for (const auto &task : m_tasks) {
        if (task->m_id == id)
            return task.get();
    }
    return nullptr;
}

int XMLMonitorScheme::FindTask(const char *name) const
{
    if (!name)
        return -1;
    // Stored names were cut to the same limit, so the wanted name must be cut too: an ASCII name
    // of 70 bytes is stored shortened and would otherwise never match. Names that differ only
    // after the cut count as equal.
    const std::string wanted = FixedText::Cut(name, XMLTask::kMaxNameBytes);
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->name() == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

XMLTask *XMLMonitorScheme::getTask(const char *name) const
{
    const int i = FindTask(name);
    return i < 0 ? nullptr : m_tasks[i].get();
}

bool XMLMonitorScheme::isTaskExist(const char *name) const
{
    return FindTask(name) >= 0;
}

int XMLMonitorScheme::delTask(int id)
{
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->m_id == id) {
            m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(i));
            // The cursor gets the index to keep a firstTask/nextTask walk in step; then the
            // project items with this id go, as they would refer to a task that is gone.
            m_taskCursor.Removed(i);
            delTaskInProjects(id);
            return 0;
        }
    }
    return -1;
}

int XMLMonitorScheme::delTask(const char *name)
{
    if (!name)
        return 0;
    const int i = FindTask(name);
    // The id is passed by value, so it stays usable after its task is destroyed. delTask(int)
    // searches again and removes the first task with that id.
    return i < 0 ? -1 : delTask(m_tasks[i]->m_id);
}

void XMLMonitorScheme::delTaskInProjects(int id)
{
    for (const auto &project : m_projects)
        project->delTaskItem(id);
}

void XMLMonitorScheme::clearTasks()
{
    m_tasks.clear();
    m_taskCursor.Reset();
    // loadFile relies on this reset, because parseXmlInside sets the counter only when the file
    // has a Tasks element.
    m_idCreator = 0;
}

int XMLMonitorScheme::addProject(std::unique_ptr<XMLProject> project)
{
    if (!project)
        return -1;
    m_projects.push_back(std::move(project));
    return 0;
}

XMLProject *XMLMonitorScheme::addProject(const char *name)
{
    if (!name)
        return nullptr;
    m_projects.push_back(std::make_unique<XMLProject>(name));
    return m_projects.back().get();
}

int XMLMonitorScheme::FindProject(const char *name) const
{
    if (!name)
        return -1;
    const std::string wanted = FixedText::Cut(name, XMLProject::kMaxNameBytes);
    for (std::size_t i = 0; i < m_projects.size(); ++i) {
        if (m_projects[i]->name() == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

XMLProject *XMLMonitorScheme::getProject(const char *name) const
{
    const int i = FindProject(name);
    return i < 0 ? nullptr : m_projects[i].get();
}

bool XMLMonitorScheme::isProjectExist(const char *name) const
{
    return FindProject(name) >= 0;
}

int XMLMonitorScheme::delProject(const char *name)
{
    if (!name)
        return -1;
    const int i = FindProject(name);
    if (i >= 0) {
        m_projects.erase(m_projects.begin() + i);
        m_projectCursor.Removed(static_cast<std::size_t>(i));
    }
    return 0;
}

void XMLMonitorScheme::clearProjects()
{
    m_projects.clear();
    m_projectCursor.Reset();
}

XMLTask *XMLMonitorScheme::firstTask()
{
    // Tasks and projects have a cursor each, so a walk over one list can contain a walk over the
    // other, but not a second walk over the same list.
    return m_taskCursor.First(m_tasks);
}

XMLTask *XMLMonitorScheme::nextTask()
{
    return m_taskCursor.Next(m_tasks);
}

XMLProject *XMLMonitorScheme::firstProject()
{
    return m_projectCursor.First(m_projects);
}

XMLProject *XMLMonitorScheme::nextProject()
{
    return m_projectCursor.Next(m_projects);
}
