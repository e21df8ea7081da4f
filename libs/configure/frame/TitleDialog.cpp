#include "TitleDialog.h"

#include "GlobalConfData.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace wdconf {
namespace {

const int kConfTitleBarHeight = 23;
// Presses above this row (the title bar less its bottom line) start a drag.
const int kConfDragBandHeight = 22;

} // namespace

CTitleDialog::CTitleDialog(QWidget *parent)
    : QDialog(parent)
{
    CGlobalConfData *skin = CGlobalConfData::Instance();
    const QString body = skin->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), QStringLiteral("OEMStyle.conf"));
    const QString titleBackground =
        skin->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_BKGround"), QStringLiteral("OEMStyle.conf"));

    setObjectName(QStringLiteral("CTitleDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog#CTitleDialog{border:1px solid %1%2}").arg(skin->BorderColorText(), body));

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(&m_titleBar);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("confDialogContent"));
    mainLayout->addWidget(content, 1);
    m_bodyLayout = new QVBoxLayout(content);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);

    m_titleBar.setObjectName(QStringLiteral("titlebar"));
    m_titleBar.setFixedHeight(kConfTitleBarHeight);
    m_titleBar.setStyleSheet(QStringLiteral("QFrame#titlebar{%1}QToolButton{border:0px;}").arg(titleBackground));
    auto *titleLayout = new QHBoxLayout(&m_titleBar);
    titleLayout->setContentsMargins(6, 1, 1, 1);
    titleLayout->setSpacing(0);
    m_closeBtn.setFixedSize(21, 21);
    m_closeBtn.setIcon(QIcon(skin->GetIconPath(QStringLiteral("close_gray"), QStringLiteral("MainWnd"))));
    titleLayout->addWidget(&m_title, 1);
    titleLayout->addWidget(&m_closeBtn);

    connect(&m_closeBtn, &QToolButton::clicked, this, &CTitleDialog::slot_Closewindow);
}

CTitleDialog::~CTitleDialog() = default;

void CTitleDialog::setTitle(const QString &title)
{
    m_title.setText(title);
}

void CTitleDialog::slot_Closewindow()
{
    setResult(QDialog::Rejected);
    hide();
}

void CTitleDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < kConfDragBandHeight) {
        m_dragging = true;
        m_pressPos = pos();
        m_pressGlobalPos = event->globalPosition().toPoint();
    }
    QDialog::mousePressEvent(event);
}

void CTitleDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(m_pressPos + (event->globalPosition().toPoint() - m_pressGlobalPos));
    QDialog::mouseMoveEvent(event);
}

void CTitleDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace wdconf
