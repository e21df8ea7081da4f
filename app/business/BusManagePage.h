#pragma once

#include <QMap>
#include <QWidget>

#include <memory>

class CAlarmLinkagePage;
class CAlarmSourceList;
class CEMapEditPage;
class CMonitorPlanWidget;
class CMonitorTaskList;
class CMyToolBox;
class CStorePlanPage;
class CTVWallOption;
class CTVWallPage;
class Ui_CBusManagePage;

// The Business tab: a side panel with a tool box whose entries, by the
// operator's rights, open the tour-plan editor, the TV wall, the e-map editor
// and alarm linkage in the content area. Content pages are made on first use
// and kept for the page's life; at most one is shown. GUI thread.
class CBusManagePage : public QWidget
{
    Q_OBJECT
public:
    enum ToolBtnType { TOOL_STORAGE = 0, TOOL_TOURPLAN = 1, TOOL_TVWALL = 2, TOOL_EMAP = 3, TOOL_ALARMLINK = 4 };

    explicit CBusManagePage(QWidget *parent = nullptr);
    ~CBusManagePage() override;

    // Builds the tool box's entries by the operator's rights.
    void initUI();
    // The tour-plan editor, made once and wired to the task list, shown.
    void initRoundCutPage();
    // The e-map editor, made once, shown.
    void initEmapPage();
    // The storage plan page, made once, shown; no entry leads here.
    void initStoragePage();

    // Before a way out of the program: asks about the e-map's unsaved change,
    // if any (Yes saves, No recovers). False while it is still unsaved (its
    // save failed, or the question is still open): the way out must stop.
    bool SettleUnsavedMap();

    CMyToolBox *toolBox() const;
    // The page type of a tool-box entry, -1 for none.
    int pageType(int index) const { return m_pageTypes.value(index, -1); }
    QWidget *shownPage() const { return m_shown; }
    CMonitorTaskList *taskList() const { return m_taskList; }
    CTVWallOption *tvWallOption() const { return m_tvWallOption; }
    CAlarmSourceList *alarmSourceList() const { return m_alarmSourceList; }
    QWidget *emapEntry() const { return m_emapEntry; }
    CMonitorPlanWidget *planWidget() const { return m_planWidget; }
    CTVWallPage *tvWallPage() const { return m_tvWallPage; }
    CEMapEditPage *emapPage() const { return m_emapPage; }
    CAlarmLinkagePage *alarmLinkagePage() const { return m_alarmLinkagePage; }
    CStorePlanPage *storePlanPage() const { return m_storePlanPage; }

signals:
    // Each time the alarm-link entry opens its page.
    void sig_RefreshAlarmSourceList();

public slots:
    void slot_showBusImage();
    void switchPage(int index);
    void onSwitchPre(QWidget *leaving);

private:
    // What the skin changes of the form: the side panel's place, width and
    // margins and its background.
    void DressForm();
    void AddEntry(const char *titleKey, QWidget *selector, ToolBtnType type);
    // Hides the shown page and takes it out of the content area.
    void LeaveShownPage();
    void ShowPage(QWidget *page);
    void EnsureTVWallPage();
    void initTVWallPage();
    void initAlarmLinkPage();

    std::unique_ptr<Ui_CBusManagePage> m_ui;
    QMap<int, int> m_pageTypes;

    CMonitorTaskList *m_taskList = nullptr;
    CTVWallOption *m_tvWallOption = nullptr;
    QWidget *m_emapEntry = nullptr;
    CAlarmSourceList *m_alarmSourceList = nullptr;

    CMonitorPlanWidget *m_planWidget = nullptr;
    CTVWallPage *m_tvWallPage = nullptr;
    CEMapEditPage *m_emapPage = nullptr;
    CAlarmLinkagePage *m_alarmLinkagePage = nullptr;
    CStorePlanPage *m_storePlanPage = nullptr;
    QWidget *m_shown = nullptr;
};
