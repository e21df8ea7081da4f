#pragma once

#include "ListManageBase.h"

#include <vector>
#include <memory>

class XMLTask;

// The tour-task selector of the business page: one row per task of the
// monitor scheme, each holding an edit copy of its task (row's m_pUserData;
// id -1 until the task is saved). The copies live as long as the list, so an
// editor holding one never sees it freed under it. GUI thread.
class CMonitorTaskList : public CListManageBase
{
    Q_OBJECT
public:
    explicit CMonitorTaskList(QWidget *parent = nullptr);
    ~CMonitorTaskList() override;

    // The row's edit copy, or null.
    static XMLTask *EditCopy(const CMyListItem *row);

    // A row per stored task, in the scheme's order, each with its own copy.
    void initTasks();
    using CListManageBase::addItem;
    // A row with that text holding a new task (id -1, one window) named with
    // "Monitor.New Task"; the add button's new row comes from here.
    CMyListItem *addItem(const QString &text) override;

    // Writes the rows' tasks back, each onto the stored task of its own id
    // (the task the tour runs excepted); a task never stored, or one the
    // scheme lost, is appended with a fresh id that its row keeps. Then the
    // file. The file's save result: 0, or negative.
    int saveTasks();

    using CMyCtrlList::removeItem;

public slots:
    // saveTasks, a failure shown.
    void onSaveTasks();
    void setCurrentItemText(const QString &text);
    // A stored task leaves the scheme and its file, with a log line, unless
    // the tour runs it; a new one just goes.
    virtual void removeItem(CMyListItem *row);

private:
    CMyListItem *AddTaskRow(std::unique_ptr<XMLTask> copy);

    std::vector<std::unique_ptr<XMLTask>> m_copies;
};
