#include "TitleDialog.h"

#include "GlobalAppData.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const int kTitleBarHeight = 23;
// Presses this far down (title bar plus the top rows of the body) start a drag.
const int kDialogDragBandY = 49;

} // namespace

CTitleDialog::CTitleDialog(QWidget *parent)
    : QDialog(parent)
{
    const CGlobalAppData *skin = CGlobalAppData::Instance();
    const QString border = skin->Skin().borderColorText;
    const QString popBackground =
        skin->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"), CAppSkin::kOemStyleFile);

    setObjectName(QStringLiteral("CTitleDialog"));
    setStyleSheet(QStringLiteral("QDialog#CTitleDialog{border: 1px solid %1;border-radius:1px;%2}")
                      .arg(border, popBackground));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setAlignment(Qt::AlignTop);
    m_mainLayout->addWidget(&m_titleBar);

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("background"));
    body->setStyleSheet(QStringLiteral("QFrame#background{border: 1px solid %1;border-top:0px;"
                                       "border-bottom-left-radius:0px;border-bottom-right-radius:0px;%2}")
                            .arg(border, popBackground));
    m_mainLayout->addWidget(body);
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);

    auto *titleLayout = new QHBoxLayout(&m_titleBar);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(6, 1, 1, 2);
    m_titleBar.setFixedHeight(kTitleBarHeight);
    m_titleBar.setObjectName(QStringLiteral("titlebar"));
    m_titleBar.setStyleSheet(
        QStringLiteral("QFrame#titlebar{border: 0px outset gray;border-bottom: 0px solid #cccccc;"
                       "border-top-left-radius:0px;border-top-right-radius:0px;%1}"
                       "QToolButton{border:0px;border-radius:3px;}"
                       "QToolButton:hover{border:1px solid #cccccc;}")
            .arg(skin->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_POPBKGround"),
                                       CAppSkin::kOemStyleFile)));

    m_closeBtn.setFixedSize(21, 21);
    m_closeBtn.setIcon(QIcon(skin->GetIconPath(QStringLiteral("close_gray"), QStringLiteral("MainWnd"))));
    titleLayout->addWidget(&m_title);
    titleLayout->addWidget(&m_closeBtn);

    connect(&m_closeBtn, &QToolButton::clicked, this, &CTitleDialog::slot_Closewindow);
}

CTitleDialog::~CTitleDialog() = default;

void CTitleDialog::setTitle(const QString &title)
{
    m_title.setText(title);
}

void CTitleDialog::ShowCloseBtn(bool show)
{
    m_closeBtn.setVisible(show);
}

void CTitleDialog::slot_Closewindow()
{
    setVisible(false);
}

void CTitleDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = pos();
    m_pressGlobalPos = event->globalPosition().toPoint();
    if (event->position().y() <= kDialogDragBandY)
        m_dragging = true;
}

void CTitleDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(m_pressPos + (event->globalPosition().toPoint() - m_pressGlobalPos));
}

void CTitleDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
