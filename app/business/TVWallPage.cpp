#include "TVWallPage.h"

#include "ConfigureHandle.h"
#include "InitLanguage.h"
#include "TVWall.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CTVWallPage::CTVWallPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTVWallPage"));
    m_wall = new CTVWall(this);
    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("bottom"));
    m_saveBtn = new QPushButton(Tr(QT_TR_NOOP("TVWall.Save")), m_bottom);
    m_saveBtn->setObjectName(QStringLiteral("m_saveBtn"));
    m_saveBtn->setFixedSize(100, 24);
    m_cancelBtn = new QPushButton(Tr(QT_TR_NOOP("Cancel")), m_bottom);
    m_cancelBtn->setObjectName(QStringLiteral("m_cancelBtn"));
    m_cancelBtn->setFixedSize(100, 24);
    auto *buttons = new QHBoxLayout(m_bottom);
    buttons->addStretch(1);
    buttons->addWidget(m_saveBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_wall, 1);
    layout->addWidget(m_bottom);

    // The handle answers on the message thread: the automatic connection
    // queues it here.
    connect(CConfigureHandle::Instance(), &CConfigureHandle::refreshDecodeScreenDiv, this,
            &CTVWallPage::refreshDecodeScreenDiv);
    QMetaObject::connectSlotsByName(this);

    // There is no layout file yet: the empty map is published at once, so
    // the alarm linkage page reads a map as soon as this page exists.
    m_wall->saveDecoderSetting();
}

void CTVWallPage::changeEditMode(EDITMODE mode)
{
    m_wall->changeEditMode(mode == EDITMODE_TVWALL);
    m_bottom->setVisible(mode == EDITMODE_TVWALL);
}

void CTVWallPage::on_m_saveBtn_clicked()
{
    m_wall->saveDecoderSetting();
    emit updateDecorderSetting();
}

void CTVWallPage::refreshDecodeScreenDiv(unsigned long decoderId) { m_wall->changeScreenNum(decoderId, 0); }
