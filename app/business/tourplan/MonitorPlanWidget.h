#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class CMonitorPlanTable;
class CMyCtrlTable;
class CMyFilterTreeView;
class CMyListItem;
class CPushButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabBar;
class QTreeView;
class QHBoxLayout;
class Ui_CMonitorPlanWidget;
class XMLTask;

// The tour-plan editor: one task of the monitor scheme at a time, its name,
// window count, and per window the channels it cycles through with their stay
// time and stream. The edited task is the selected task-list row's edit copy
// (not owned); the channel tables mirror it. The task the tour runner runs is
// locked: drops, removals and saving are refused. GUI thread.
class CMonitorPlanWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CMonitorPlanWidget(QWidget *parent = nullptr);
    ~CMonitorPlanWidget() override;

    // Saves the edited task into the scheme and writes the scheme's file.
    bool SaveTask();
    // Rebuilds the task's windows from the channel tables.
    bool SaveTask(XMLTask *task, int unused);
    // Shows a task (null: none), as a new one when isNew.
    void InitTask(bool isNew, XMLTask *task);
    void clear();
    // Stay time of dropped channels in seconds, as text.
    QString getStayTime() const;
    // 1 main stream, 2 sub stream.
    int getStreamType() const;

    XMLTask *currentTask() const { return m_task; }
    bool isLocked() const { return m_locked; }
    // Channel table of window number (from 1), or null.
    CMonitorPlanTable *channelTable(int window) const;
    CMyCtrlTable *allWindowsTable() const { return m_allTable; }
    QTabBar *tabBar() const { return m_tabBar; }
    QTreeView *deviceTree() const;

signals:
    void taskNameChanged(const QString &name);
    void saveAll();

public slots:
    void changeCurrentTask(CMyListItem *row);
    void newTaskCreated();
    void changeWndNum(const QString &text);
    void changeCurrentWnd(int tab);
    void onHourMinSpanEdited();
    void slot_tableWndShow(CMonitorPlanTable *table);
    void slot_updateTempTask();
    void RefreshAllPlanTable();
    void on_OKBtn_clicked();
    void on_saveAllBtn_clicked();
    void on_clearBtn_clicked();

private:
    void BuildForm();
    CMonitorPlanTable *NewChannelTable();
    void Prompt(const char *key);
    void LogOperation(const QString &line);

    std::unique_ptr<Ui_CMonitorPlanWidget> m_ui;
    XMLTask *m_task = nullptr;
    bool m_newTask = false;
    int m_wndNum = 1;
    bool m_locked = false;

    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_wndNumCombo = nullptr;
    QComboBox *m_streamCombo = nullptr;
    QSpinBox *m_hourSpin = nullptr;
    QSpinBox *m_minSpin = nullptr;
    QSpinBox *m_secSpin = nullptr;
    QTabBar *m_tabBar = nullptr;
    QWidget *m_center = nullptr;
    QHBoxLayout *m_centerLayout = nullptr;
    CMyCtrlTable *m_allTable = nullptr;
    QList<CMonitorPlanTable *> m_tables;
    QWidget *m_shown = nullptr;
    CMyFilterTreeView *m_treeView = nullptr;
};
