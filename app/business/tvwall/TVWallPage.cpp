#include "TVWallPage.h"

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "LogicMsg.h"
#include "MainWindowHost.h"
#include "MonitorHandle.h"
#include "TVWall.h"
#include "TipsDlg.h"

#include <QDateTime>
#include <QDir>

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

    // Without a readable file the empty map is published all the same, so
    // the alarm linkage page never lists a former operator's decoders.
    if (m_wall->loadFromXML(wallFilePath()) == -102)
        m_wall->saveDecoderSetting();
}

QString CTVWallPage::wallFilePath()
{
    const QString dir = CDataCenter::Instance()->m_userDir;
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("TVWall.xml"));
}

void CTVWallPage::ShowTip(const char *key)
{
    TipsDlg box(this);
    box.ExecWithStyle(Tr(key), Tr(QT_TR_NOOP("System.Prompt")), true, TIPS_WARNING);
}

void CTVWallPage::changeEditMode(EDITMODE mode)
{
    m_wall->changeEditMode(mode == EDITMODE_TVWALL);
    m_bottom->setVisible(mode == EDITMODE_TVWALL);
}

void CTVWallPage::on_m_saveBtn_clicked()
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_DECODE_CTRL)) {
        ShowTip(QT_TR_NOOP("Tip.No power!"));
        return;
    }
    const QString path = wallFilePath();
    if (path.isEmpty() || !m_wall->savetoXML(path)) {
        ShowTip(QT_TR_NOOP("Tip.Save TVWall failed!"));
        return;
    }
    if (IMainWindowHost *host = CMonitorHandle::Instance()->MainWindow()) {
        Inner_Msg log = NewInnerMsg(MSG_PROMPT_INFO, LOGIC_MSG_NOTIFY, 0);
        log.param = PROMPT_PARAM_OPERATION_LOG;
        log.value = QDateTime::currentSecsSinceEpoch();
        FixedText::Copy(log.text, Tr(QT_TR_NOOP("Oper.Save TVWall")).toUtf8());
        host->InsertOperateInfo(log);
    }
    emit updateDecorderSetting();
}

void CTVWallPage::refreshDecodeScreenDiv(unsigned long decoderId) { m_wall->changeScreenNum(decoderId, 0); }
