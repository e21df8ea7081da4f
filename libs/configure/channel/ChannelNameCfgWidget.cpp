#include "ChannelNameCfgWidget.h"

#include "ConfigureWidget.h"
#include "GlobalConfData.h"
#include "ModalSeam.h"
#include "frame/MultiLanguage.h"
#include "OSDPlaseSetDlg.h"
#include "PageHelpers.h"
#include "PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wdconf {
namespace {

QSpinBox *OsdMakeSpin(QWidget *parent, const char *name)
{
    auto *spin = ConfMake<QSpinBox>(parent, name);
    spin->setRange(0, kOsdSpace);
    return spin;
}

} // namespace

void Ui_CChannelNameCfgWidget::setupUi(QWidget *CChannelNameCfgWidget)
{
    CChannelNameCfgWidget->setObjectName(QStringLiteral("CChannelNameCfgWidget"));
    widget = ConfMake<QWidget>(CChannelNameCfgWidget, "widget");
    widget->setFixedWidth(400);
    widget->setMaximumHeight(325);
    gridLayout = new QGridLayout(widget);

    m_lbChannel = ConfMake<QLabel>(widget, "m_lbChannel");
    m_cmbChannel = ConfMake<QComboBox>(widget, "m_cmbChannel");
    m_cmbChannel->setMaximumWidth(135);
    gridLayout->addWidget(m_lbChannel, 0, 0);
    gridLayout->addWidget(m_cmbChannel, 0, 1);

    m_lbOSD = ConfMake<QLabel>(widget, "m_lbOSD");
    m_editName = ConfMake<QLineEdit>(widget, "m_editName");
    gridLayout->addWidget(m_lbOSD, 1, 0);
    gridLayout->addWidget(m_editName, 1, 1);

    m_lbNameOsdEnable = ConfMake<QLabel>(widget, "m_lbNameOsdEnable");
    m_ckosdName = ConfMake<QCheckBox>(widget, "m_ckosdName");
    gridLayout->addWidget(m_lbNameOsdEnable, 2, 0);
    gridLayout->addWidget(m_ckosdName, 2, 1);

    m_lbtmOsdEnable = ConfMake<QLabel>(widget, "m_lbtmOsdEnable");
    m_ckOsdTime = ConfMake<QCheckBox>(widget, "m_ckOsdTime");
    gridLayout->addWidget(m_lbtmOsdEnable, 3, 0);
    gridLayout->addWidget(m_ckOsdTime, 3, 1);

    m_btnSet = ConfMake<CPictureButton>(widget, "m_btnSet");
    m_btnSet->setFixedSize(76, 20);
    gridLayout->addWidget(m_btnSet, 4, 1);

    widget1 = ConfMake<QWidget>(widget, "widget1");
    auto *positions = new QGridLayout(widget1);
    positions->setContentsMargins(0, 0, 0, 0);
    m_lbleft = ConfMake<QLabel>(widget1, "m_lbleft");
    m_spinNmLeft = OsdMakeSpin(widget1, "m_spinNmLeft");
    m_lbtop = ConfMake<QLabel>(widget1, "m_lbtop");
    m_spinNmTop = OsdMakeSpin(widget1, "m_spinNmTop");
    m_lbTmLeft = ConfMake<QLabel>(widget1, "m_lbTmLeft");
    m_spinTmLeft = OsdMakeSpin(widget1, "m_spinTmLeft");
    m_lbTmTop = ConfMake<QLabel>(widget1, "m_lbTmTop");
    m_spinTmTop = OsdMakeSpin(widget1, "m_spinTmTop");
    positions->addWidget(m_lbleft, 0, 0);
    positions->addWidget(m_spinNmLeft, 0, 1);
    positions->addWidget(m_lbtop, 0, 2);
    positions->addWidget(m_spinNmTop, 0, 3);
    positions->addWidget(m_lbTmLeft, 1, 0);
    positions->addWidget(m_spinTmLeft, 1, 1);
    positions->addWidget(m_lbTmTop, 1, 2);
    positions->addWidget(m_spinTmTop, 1, 3);
    gridLayout->addWidget(widget1, 5, 0, 1, 2);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    m_btnSave = ConfMake<QToolButton>(widget, "m_btnSave");
    m_btnSave->setFixedSize(81, 31);
    m_btnRefresh = ConfMake<QToolButton>(widget, "m_btnRefresh");
    m_btnRefresh->setFixedSize(81, 31);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnRefresh);
    gridLayout->addLayout(buttons, 6, 0, 1, 2);
}

CChannelNameCfgWidget::CChannelNameCfgWidget(QWidget *parent) : CConfigureBase(parent)
{
    m_ui.setupUi(this);
}

CChannelNameCfgWidget::CChannelNameCfgWidget(QWidget *parent, int code) : CConfigureBase(parent)
{
    m_nCmd = code;
    m_ui.setupUi(this);
    InitUi();
    InitData();
    InitCtrl();
    connect(m_ui.m_cmbChannel, qOverload<int>(&QComboBox::activated), this,
            &CChannelNameCfgWidget::slot_acitveChannel);
    connect(m_ui.m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui.m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_ui.m_btnSet, &QToolButton::clicked, this, &CChannelNameCfgWidget::slot_btnSet);
}

void CChannelNameCfgWidget::InitData()
{
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
}

void CChannelNameCfgWidget::Translate()
{
    m_ui.m_lbChannel->setText(ConfTr("Config.OSD.Channel"));
    m_ui.m_lbOSD->setText(ConfTr("Config.OSD.ChannelName"));
    m_ui.m_lbNameOsdEnable->setText(ConfTr("Config.OSD.NameEnable"));
    m_ui.m_lbtmOsdEnable->setText(ConfTr("Config.OSD.TimeEnable"));
    m_ui.m_btnSet->setText(ConfTr("Config.Set"));
    m_ui.m_btnSave->setText(ConfTr("Config.Save"));
    m_ui.m_btnRefresh->setText(ConfTr("Config.Refresh"));
    const QString left = ConfTr("Config.OSD.Left(0-8192)");
    const QString top = ConfTr("Config.OSD.Top(0-8192)");
    m_ui.m_lbleft->setText(left);
    m_ui.m_lbTmLeft->setText(left);
    m_ui.m_lbtop->setText(top);
    m_ui.m_lbTmTop->setText(top);
    // The positions are placed in the dialog, never typed.
    for (QWidget *hidden : {static_cast<QWidget *>(m_ui.m_lbleft), static_cast<QWidget *>(m_ui.m_spinNmLeft),
                            static_cast<QWidget *>(m_ui.m_lbtop), static_cast<QWidget *>(m_ui.m_spinNmTop),
                            static_cast<QWidget *>(m_ui.m_lbTmLeft), static_cast<QWidget *>(m_ui.m_spinTmLeft),
                            static_cast<QWidget *>(m_ui.m_lbTmTop), static_cast<QWidget *>(m_ui.m_spinTmTop)})
        hidden->hide();
}

void CChannelNameCfgWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.OSDInfoCfg"));
    verticalLayout->addWidget(m_ui.widget);
    Translate();
    m_ui.m_btnSet->setStyleSheet(CGlobalConfData::ButtonPicturesSheet({QStringLiteral("QToolButton")}, false));

    m_ui.m_cmbChannel->clear();
    // The record holds 32 entries: local channels beyond them are not offered.
    const int local = g_configWidget ? g_configWidget->SummaryValue(0) - g_configWidget->SummaryValue(4) : 0;
    const int channels = std::clamp(local, 0, kOsdChannels);
    const QString channel = ConfTr("Channel");
    for (int i = 0; i < channels; ++i)
        m_ui.m_cmbChannel->addItem(QStringLiteral("%1%2").arg(channel).arg(i + 1), i);
    m_nSelChannel = 0;
}

unsigned char *CChannelNameCfgWidget::Entry()
{
    const int channel = std::clamp(m_nSelChannel, 0, kOsdChannels - 1);
    return m_record + kOsdHeaderBytes + channel * kOsdEntryBytes;
}

void CChannelNameCfgWidget::InitCtrl()
{
    unsigned char *entry = Entry();
    AddCtrXType(ConfControlId(m_ui.m_editName), XC_LINEEDIT, entry + kOsdNameOffset, XT_UTF8, kOsdNameBytes,
                nullptr, 0, nullptr, 0);
    const struct {
        QSpinBox *spin;
        int offset;
    } positions[] = {{m_ui.m_spinNmLeft, kOsdNameLeftOffset},
                     {m_ui.m_spinNmTop, kOsdNameTopOffset},
                     {m_ui.m_spinTmLeft, kOsdTimeLeftOffset},
                     {m_ui.m_spinTmTop, kOsdTimeTopOffset}};
    for (const auto &position : positions)
        AddCtrXType(ConfControlId(position.spin), XC_SPINBOX, entry + position.offset, XT_INT32, 0, nullptr,
                    0, nullptr, 0);
}

bool CChannelNameCfgWidget::HasChannels() const
{
    return m_ui.m_cmbChannel->count() > 0;
}

void CChannelNameCfgWidget::slot_GetDevConfig(int nType)
{
    if (HasChannels()) {
        CConfigureBase::slot_GetDevConfig(nType);
        return;
    }
    // A device without local channels has no entry to read.
    if (nType == 1 || (nType == 0 && !m_bLoaded))
        ConfNotice(QT_TR_NOOP("Config.tip.No local channel"));
    emit sig_ActiveRightWnd(this);
}

void CChannelNameCfgWidget::slot_SetDevConfig()
{
    if (!HasChannels()) {
        ConfNotice(QT_TR_NOOP("Config.tip.No local channel"));
        return;
    }
    CConfigureBase::slot_SetDevConfig();
}

bool CChannelNameCfgWidget::SetParamToWnd()
{
    CConfigureBase::SetParamToWnd();
    const unsigned char *entry = Entry();
    m_ui.m_ckOsdTime->setChecked(entry[kOsdTimeShowOffset] != 0);
    m_ui.m_ckosdName->setChecked(entry[kOsdNameShowOffset] != 0);
    return true;
}

bool CChannelNameCfgWidget::SetWndToParam()
{
    unsigned char *entry = Entry();
    entry[kOsdTimeShowOffset] = m_ui.m_ckOsdTime->isChecked() ? 1 : 0;
    entry[kOsdNameShowOffset] = m_ui.m_ckosdName->isChecked() ? 1 : 0;
    return CConfigureBase::SetWndToParam();
}

void CChannelNameCfgWidget::slot_acitveChannel(int index)
{
    if (index < 0 || index >= m_ui.m_cmbChannel->count())
        return;
    m_nSelChannel = index;
    InitCtrl();
    CConfigureBase::slot_GetDevConfig(1);
    // After a failed read the controls show this channel's entry as held,
    // never the previous channel's values.
    if (m_nLastResult != 0)
        SetParamToWnd();
}

void CChannelNameCfgWidget::slot_btnSet()
{
    const unsigned char *entry = Entry();
    COSDPlaseSetDlg dialog(this);
    dialog.SetInitNameOsdPose(ConfLoad<std::int32_t>(entry + kOsdNameLeftOffset),
                              ConfLoad<std::int32_t>(entry + kOsdNameTopOffset),
                              m_ui.m_ckosdName->isChecked());
    dialog.SetInitTimeOsdPose(ConfLoad<std::int32_t>(entry + kOsdTimeLeftOffset),
                              ConfLoad<std::int32_t>(entry + kOsdTimeTopOffset),
                              m_ui.m_ckOsdTime->isChecked());
    if (ConfModalRunner().Exec(dialog) != QDialog::Accepted)
        return;
    m_ui.m_spinNmLeft->setValue(dialog.NameLeft());
    m_ui.m_spinNmTop->setValue(dialog.NameTop());
    m_ui.m_spinTmLeft->setValue(dialog.TimeLeft());
    m_ui.m_spinTmTop->setValue(dialog.TimeTop());
}

CConfigureBase *CreateChannelNameCfgWidget(QWidget *window, int code)
{
    return new CChannelNameCfgWidget(window, code);
}

} // namespace wdconf
