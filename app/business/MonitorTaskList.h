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

public slots:
    void newItem() override;
    // Writes every saved row's edit copy into the scheme and the file.
    void onSaveTasks();
    void setCurrentItemText(const QString &text);

private:
    CMyListItem *AddTaskRow(std::unique_ptr<XMLTask> copy);

    std::vector<std::unique_ptr<XMLTask>> m_copies;
};
