/*
 * Builds the fixed-width side column from three foldable sections stacked in one scroll area, and
 * passes messages between their bodies and the main window. The constructor does nearly all the
 * work: it makes the bodies, fills a table of section, title and body, applies the open state and
 * then connects signals. After that the methods hand calls on to the body concerned. Device events
 * reach the tree through signals, while PTZ answers and notifications arrive as direct calls.
 */
#include "RTMonitorOption.h"

#include "DataCenter.h"
#include "DeviceEvents.h"
#include "DeviceTreeWidget.h"
#include "EladticTitle.h"
#include "ElasticWnd.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LivePageHost.h"
#include "PTZContralWidget.h"
#include "PageHost.h"
#include "PtzRequest.h"
#include "ToolsWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QVBoxLayout>

namespace {
// Starting width of the content, in pixels. The layout's size constraint replaces the widget's
// minimum and maximum once the layout is activated, so the column's real width comes from the skin
// values in the constructor.
constexpr int kContentWidth = 242;
}

CRTMonitorOption::CRTMonitorOption(QWidget *parent, QWidget *host)
    : QScrollArea(host ? host : parent)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("CRTMonitorOption"));
    m_content->resize(kContentWidth, 104);
    m_content->setMinimumWidth(kContentWidth);
    m_content->setMaximumWidth(kContentWidth);
    m_content->setWindowTitle(QStringLiteral("Form"));
    m_layout = new QVBoxLayout(m_content);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The content takes its minimum and maximum size from the sections, so it grows and shrinks as
    // they open and fold.
    m_layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    setWidget(m_content);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sections are as wide as the panel: a frame around them would cut
    // their right edge off.
    setFrameShape(QFrame::NoFrame);

    const CSkinValues &skin = app->Skin();
    // The skin's side width includes its margins, so both are taken off: a width of 260 with
    // margins of 5 and 5 would leave 250. The scroll area and each section get this same value.
    const int sideWidth = skin.mainSideWidth - skin.mainSideMargins.left() - skin.mainSideMargins.right();
    setFixedWidth(sideWidth);
    // The selector matches the object name given to m_content above, which keeps the border and
    // background off the sections inside it. Renaming the object without changing the selector
    // would lose the style.
    setStyleSheet(QStringLiteral("QWidget#CRTMonitorOption{%1 %2}")
                      .arg(app->GetBorderStyle(0),
                           app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"),
                                                CAppSkin::kOemStyleFile)));

    m_group = new QButtonGroup(m_content);
    m_devSection = new CElasticWnd(m_content);
    m_ptzSection = new CElasticWnd(m_content);
    m_toolsSection = new CElasticWnd(m_content);
    // Each body is made in the section that shows it.
    m_ptz = new PTZContralWidget(m_ptzSection);
    m_tools = new CToolsWidget(m_toolsSection, parent);
    m_devTree = new CDeviceTreeWidget(m_devSection);

    // One row per section, in the order shown from top to bottom. The titles are translation keys:
    // QT_TR_NOOP marks them for extraction and Tr looks them up in the loop below.
    const struct
    {
        CElasticWnd *section;
        const char *title;
        QWidget *body;
    } sections[] = {
        {m_devSection, QT_TR_NOOP("Right.Device List"), m_devTree},
        {m_ptzSection, QT_TR_NOOP("Right.PTZ Control"), m_ptz},
        {m_toolsSection, QT_TR_NOOP("Right.Tools"), m_tools},
    };
    for (const auto &s : sections) {
        s.section->setFixedWidth(sideWidth);
        s.section->setTitleWidget(new CEladticTitle(Tr(s.title), 0), true);
        s.section->setCenterWidget(s.body);
    }
    m_devSection->setExpanding(true);
    // Holds the device list open, while the two sections below it are just given their starting
    // state.
    m_devSection->setFixExpand(true);
    m_ptzSection->setExpanding(true);
    m_toolsSection->setExpanding(false);

    m_layout->setAlignment(Qt::AlignTop);
    for (const auto &s : sections) {
        m_layout->addWidget(s.section);
        s.section->show();
    }

    connect(m_group, &QButtonGroup::buttonClicked, this, &CRTMonitorOption::slot_btnClicked);
    // Without a parent none of these links is made, not even those between the column and its own
    // bodies.
    if (parent) {
        // A parent that does not offer the device events interface is accepted: the tree then gets
        // no announcements, and the remaining connections are still made.
        if (auto *host = HostOf<IDeviceEventsHost>(parent)) {
            CDeviceEvents *events = host->DeviceEvents();
            connect(events, &CDeviceEvents::sig_AddDevice, m_devTree, &CDeviceTreeWidget::slot_AddDevice);
            connect(events, &CDeviceEvents::sig_UpdateDevice, m_devTree,
                    &CDeviceTreeWidget::slot_UpdateDevice);
            connect(events, &CDeviceEvents::sig_DelDevTreeItem, m_devTree,
                    &CDeviceTreeWidget::slot_DeleteDevTreeItem);
            connect(events, &CDeviceEvents::sig_SetDevImage, m_devTree, &CDeviceTreeWidget::slot_SetDevImage);
            connect(events, &CDeviceEvents::sig_CreateDevChannelItem, m_devTree,
                    &CDeviceTreeWidget::slot_CreateDevChannelItem);
            connect(events, &CDeviceEvents::sig_SetChannelImage, m_devTree,
                    &CDeviceTreeWidget::slot_SetChannelImage);
        }
        ConnectToHost<ILivePageHost>(this, &CRTMonitorOption::sig_ChangeWndNum, parent,
                                     &ILivePageHost::slot_changeWndNum);
        connect(m_tools, &CToolsWidget::sig_ShowAlarmviewPane, this, &CRTMonitorOption::slot_ShowAlarmViewPane);
        connect(m_devTree, &CDeviceTreeWidget::sig_ShowRemoteConfigure, this,
                &CRTMonitorOption::slot_ShowRemoteConfigure);
    }
    // Has to follow the loop above, which shows every section and would undo an earlier hide.
    m_ptzSection->setVisible(CDataCenter::Instance()->GetPower(RIGHT_PTZ_CTRL));
}

CRTMonitorOption::~CRTMonitorOption() = default;

void CRTMonitorOption::slot_ShowRemoteConfigure(long devId)
{
    // The host is looked up from this widget at the time of the call, not kept from the
    // constructor, and without one the request is dropped.
    auto *host = HostOf<ILivePageHost>(this);
    if (!host)
        return;
    _DEVICE_INFO device;
    {
        // The reference lives in this inner block so that it ends before the host is called. The
        // host works from the copy, and a device that has gone from the data centre meanwhile ends
        // the call quietly.
        CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!stored)
            return;
        device = *stored.get();
    }
    host->ShowRemoteConfigure(device);
}

void CRTMonitorOption::RefreshInterface(int pane)
{
    // Both bodies follow the same pane number, so they have to be refreshed together whenever the
    // active pane changes.
    m_ptz->RefreshPtzPage(pane);
    m_tools->RefreshChannelPage(pane);
}

void CRTMonitorOption::SetVoice(int volume)
{
    m_tools->SetPose(volume);
}

void CRTMonitorOption::ChangeWndNum(int count)
{
    // Reaches the main window through the connection made in the constructor, so without a parent
    // just outside listeners to the signal hear it.
    emit sig_ChangeWndNum(count);
}

void CRTMonitorOption::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    m_ptz->OnLogicMsgAck(request, response);
}

void CRTMonitorOption::OnLogicMsgNotify(Inner_Msg &msg)
{
    if (msg.type == MSG_PROMPT_INFO)
        return;
    if (msg.type == MSG_COLOR_VALUE)
        m_tools->OnLogicMsgNotify(msg);
    else
        m_devTree->OnLogicMsgNotify(msg);
}
