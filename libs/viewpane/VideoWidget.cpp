/*
 * Builds one video pane, a title bar over a surface, and relays messages both ways. Mouse signals
 * from the surface go out again with the pane's index added, while titles, texts, resets and
 * button states come in through public methods that emit the pane's own signals. The constructor
 * connects those signals to virtual slots, so a derived pane changes the handling by overriding a
 * slot and leaves the callers alone.
 */
#include "VideoWidget.h"

#include "GlobalIconData.h"
#include "SubWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTitleBarHeight = 12;

} // namespace

CVideoWidget::CVideoWidget(QWidget *container, int index) : QFrame(container), m_index(index)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("CVideoWidget"));
    // A style sheet set on the pane also reaches its children, and can select them by the object
    // names given below.
    setStyleSheet(CGlobalIconData::Instance()->m_videoWidgetStyle);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("TitleWidget"));
    m_titleBar->setFixedHeight(kTitleBarHeight);
    m_titleLayout = new QHBoxLayout(m_titleBar);
    m_titleLayout->setSpacing(0);
    m_titleLayout->setContentsMargins(3, 0, 3, 0);
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_titleLayout->addWidget(m_titleLabel);
    // The stretch holds the title at the left, so widgets that a derived pane appends through
    // TitleLayout() land at the right end.
    m_titleLayout->addStretch();
    m_mainLayout->addWidget(m_titleBar);

    auto *surfaceLayout = new QVBoxLayout;
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    m_subWidget = new QSubWidget(this, index);
    m_subWidget->setObjectName(QStringLiteral("SubWidget"));
    surfaceLayout->addWidget(m_subWidget);
    // The parentless layout passes to m_mainLayout here, which from then on owns it.
    m_mainLayout->addLayout(surfaceLayout);

    connect(m_subWidget, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_subWidget, &QSubWidget::sig_sendPtzCommand, this, &CVideoWidget::slot_sendPtzCommand);
    connect(m_subWidget, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(m_subWidget, &QSubWidget::DoubleClickVideoWidget, this, &CVideoWidget::slot_dbVideoWidget);
    // The pane listens to its own signals. The slots are virtual, so a derived class's override
    // runs even though the connection names the base class.
    connect(this, &CVideoWidget::sig_setBtnCheck, this, &CVideoWidget::slot_setBtnCheck);
    connect(this, &CVideoWidget::sig_resetWnd, this, &CVideoWidget::slot_resetWnd);
    connect(this, &CVideoWidget::sig_wndMesInfo, this, &CVideoWidget::slot_wndMesInfo);
}

void CVideoWidget::OnActive(bool active)
{
    m_subWidget->setAction(active);
    m_subWidget->update();
}

QString CVideoWidget::GetSpeedInfo()
{
    return m_speedText;
}

void CVideoWidget::SetWndMessage(WndMessage_type type, int nParam1, const QString &strParam2)
{
    emit sig_wndMesInfo(type, nParam1, strParam2);
}

void CVideoWidget::ResetWindow()
{
    emit sig_resetWnd();
}

void CVideoWidget::SetFunctionParam(int mode)
{
    m_subWidget->RectangleOrSimulate(mode);
}

void CVideoWidget::ModifyCruserStyle(int code)
{
    m_subWidget->MouseStyle(code);
}

void CVideoWidget::ShowTitleWidget(bool show)
{
    m_titleBar->setVisible(show);
}

void CVideoWidget::RefreshWnd()
{
    update();
}

void CVideoWidget::SetBtnCheck(Btn_type_EX btnType, bool bCheck)
{
    emit sig_setBtnCheck(btnType, bCheck);
}

void CVideoWidget::slot_onMousePress(QSubWidget *pWidget)
{
    // The surface received the same index at construction, so this equals m_index.
    emit sig_activWnd(pWidget->GetWinIndex());
}

void CVideoWidget::slot_OnMouseRightClick()
{
    // Activation goes out first, so a directly connected receiver of the right click already finds
    // this pane active.
    emit sig_activWnd(m_index);
    emit sig_OnMouseRightBtnClick(m_index);
}

void CVideoWidget::slot_dbVideoWidget(int, int nRegionMode)
{
    // The surface's own first argument is dropped in favour of m_index; only the region mode is
    // passed on.
    emit sig_dbWndclick(m_index, nRegionMode);
}

void CVideoWidget::slot_sendPtzCommand(int nCommand, int nType)
{
    emit sig_sendPtzCommand(m_index, nCommand, nType);
}

void CVideoWidget::slot_setBtnCheck(Btn_type_EX, bool) { }

void CVideoWidget::slot_resetWnd()
{
    m_subWidget->Refresh();
    // Both parts are cleared along with the joined text; a suffix left behind would reappear with
    // the next title.
    m_fullTitle.clear();
    m_titleSuffix.clear();
    m_title.clear();
    m_titleLabel->setText(m_fullTitle);
    m_speedText.clear();
}

void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int, QString strParam2)
{
    switch (type) {
    case WND_MSG_TITLE:
        m_title = strParam2;
        ShowFullTitle();
        break;
    case WND_MSG_TITLE_SUFFIX:
        m_titleSuffix = strParam2;
        ShowFullTitle();
        break;
    case WND_MSG_TEXT:
        m_subWidget->SetMessage(strParam2);
        break;
    // Other types, speed among them, have no effect here; a derived pane handles them in its
    // override and stores the text with SetSpeedText.
    default:
        break;
    }
}

void CVideoWidget::ShowFullTitle()
{
    // Joined without a separator, so the suffix must bring its own: "Door" and " (2)" give "Door
    // (2)". The parts are kept apart so that either can change alone and in either order.
    m_fullTitle = m_title + m_titleSuffix;
    m_titleLabel->setText(m_fullTitle);
}
