#pragma once

#include "LogicMsg.h"

#include <QFrame>

class CChannelContralWidget;
class CColorControlWidget;
class CPlanTaskContralWidget;
class CToolsMoreWidget;
class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QToolButton;

// The tools section of the live panel: two tabs, the tour plans and the
// more page, each page made on the first click of its tab. The channel and
// colour pages belong here too but no tab leads to them. GUI thread, except
// OnLogicMsgNotify (application message thread), which only emits.
class CToolsWidget : public QFrame
{
    Q_OBJECT
public:
    // mainWindow: the main window the pages reach through its interfaces;
    // may be null.
    explicit CToolsWidget(QWidget *parent = nullptr, QWidget *mainWindow = nullptr);

    // Refreshes the pages made so far for that pane.
    void RefreshChannelPage(int pane);
    // Notify 15 for the active pane's channel becomes sig_setColor.
    void OnLogicMsgNotify(Inner_Msg &msg);
    // The volume of the active pane for the channel page.
    void SetPose(int volume);

    QToolButton *PlanTaskButton() const { return m_btnPlanTask; }
    QToolButton *MoreButton() const { return m_btnMore; }
    QWidget *ShownPage() const { return m_shown; }
    CPlanTaskContralWidget *PlanTaskPage() const { return m_planTask; }
    CToolsMoreWidget *MorePage() const { return m_more; }
    CColorControlWidget *ColorPage() const { return m_color; }
    CChannelContralWidget *ChannelPage() const { return m_channel; }

signals:
    void sig_ShowAlarmviewPane();
    void sig_setColor(int brightness, int contrast, int saturation, int hue);

public slots:
    void slot_tabChange(QAbstractButton *button);
    void slot_showAlarmviewPane() { emit sig_ShowAlarmviewPane(); }

private:
    QGridLayout *m_grid = nullptr;
    QButtonGroup *m_group = nullptr;
    QToolButton *m_btnPlanTask = nullptr;
    QToolButton *m_btnMore = nullptr;
    // No tab is made for the colour page.
    QToolButton *m_btnColor = nullptr;
    QWidget *m_shown = nullptr;
    CColorControlWidget *m_color = nullptr;
    CChannelContralWidget *m_channel = nullptr;
    CPlanTaskContralWidget *m_planTask = nullptr;
    CToolsMoreWidget *m_more = nullptr;
    QWidget *m_main = nullptr;
};
