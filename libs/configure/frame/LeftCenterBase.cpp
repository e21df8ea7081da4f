/*
 * Builds the navigation panels and keeps one button checked across them. Each panel's constructor
 * picks its buttons from the device's ability bytes and adds them through AddConfigureBtn(), which
 * enters them in a static list shared by the panels. A click goes to the window's page factory and
 * to SetBtnState(), which walks that list. A second static map links ids to pages without owning
 * them.
 */
#include "LeftCenterBase.h"

#include "ConfigureWidget.h"
#include "GlobalConfData.h"
#include "PageHelpers.h"
#include "QonToolButton.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace wdconf {

std::array<QPointer<CQonToolButton>, kNavButtonIds> CLeftCenterBase::m_btnlist;
QMap<int, CConfigureBase *> CLeftCenterBase::m_mapCfgBase;

CLeftCenterBase::CLeftCenterBase(QWidget *parent) : QWidget(parent)
{
    verticalLayout = ConfMake<QVBoxLayout>(this, "verticalLayout");
    verticalLayout->setSpacing(5);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The button class sits in the library's namespace: style sheets name it
    // with "--" in place of "::".
    const QString item = CGlobalConfData::Instance()->GetIconPath(QStringLiteral("subItem"), QStringLiteral("bus_subitem"));
    // Hover and checked share one picture, so the chosen entry stays highlighted after the mouse
    // leaves; a single arg() fills both places.
    setStyleSheet(QStringLiteral("wdconf--CQonToolButton{border:0px;background:rgba(255,255,255,0);text-align:left;"
                                 "padding-left:22px;}"
                                 "wdconf--CQonToolButton:hover{background-image:url(%1);color:white;}"
                                 "wdconf--CQonToolButton:checked{background-image:url(%1);color:white;}")
                      .arg(item));
}

CQonToolButton *CLeftCenterBase::AddConfigureBtn(const QString &text, int id)
{
    auto *button = new CQonToolButton(this);
    button->setText(text);
    button->SetBtnID(id);
    // A second button with the same id takes over the slot, and SetBtnState() no longer reaches
    // the first.
    if (id >= 0 && id < kNavButtonIds)
        m_btnlist[id] = button;
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
    verticalLayout->addWidget(button);
    // The window pointer must be set before the panels are built, or the button stays without a
    // page factory. Direct connections run in the order they were made, so the factory runs before
    // the other buttons are unchecked.
    if (g_configWidget)
        connect(button, &CQonToolButton::sig_clicked, g_configWidget, &ConfigureWidget::slot_CfgBtnClicked);
    connect(button, &CQonToolButton::sig_clicked, this, &CLeftCenterBase::SetBtnState);
    return button;
}

void CLeftCenterBase::SetBtnState(int id)
{
    // The button with the given id is left as it is. An id outside the list, such as 200, matches
    // no slot and unchecks them all.
    for (int i = 0; i < kNavButtonIds; ++i)
        if (i != id && m_btnlist[i])
            m_btnlist[i]->setChecked(false);
}

void CLeftCenterBase::ReSetBtnState()
{
    for (QPointer<CQonToolButton> &button : m_btnlist)
        button.clear();
}

CQonToolButton *CLeftCenterBase::RegisteredButton(int id)
{
    return id >= 0 && id < kNavButtonIds ? m_btnlist[id].data() : nullptr;
}

void CLeftCenterBase::AddBaseConfigure(int id, CConfigureBase *page)
{
    // The first page entered for an id stays; replacing it takes a DelBaseConfigure() first. The
    // map holds plain pointers, so an entry must be removed before its page is deleted.
    if (!m_mapCfgBase.contains(id))
        m_mapCfgBase.insert(id, page);
}

void CLeftCenterBase::DelBaseConfigure(int id)
{
    m_mapCfgBase.remove(id);
}

void CLeftCenterBase::DelAllBaseConfig()
{
    m_mapCfgBase.clear();
}

CSystemWidgetCenter::CSystemWidgetCenter(QWidget *parent, DevAbilityFlags ability) : CLeftCenterBase(parent)
{
    // One byte gates all three buttons: when it is 0 the panel stays empty.
    if (!ability[0])
        return;
    AddConfigureBtn(ConfTr("Config.VersionInfo"), 31);
    AddConfigureBtn(ConfTr("Config.SystemLog"), 32);
    AddConfigureBtn(ConfTr("Config.HardInfo"), 138);
}

CSystemCfgCenter::CSystemCfgCenter(QWidget *parent, DevAbilityFlags ability) : CLeftCenterBase(parent)
{
    const struct {
        const char *key;
        int code;
        int abilityByte; // -1: always
    } buttons[] = {
        {QT_TR_NOOP("Config.NetWorkCfg"), 41, 1}, {QT_TR_NOOP("Config.CodeCfg"), 50, 2}, {QT_TR_NOOP("Config.NetDecodeCfg"), 49, 9},
        {QT_TR_NOOP("Config.OSDInfoCfg"), 42, 3}, {QT_TR_NOOP("Config.PTZCfg"), 43, 4},  {QT_TR_NOOP("Config.SVACCfg"), 6, 5},
        {QT_TR_NOOP("Config.NetService"), 48, -1},
    };
    // The test for a negative index must come first, as it keeps -1 from being used on the array.
    // With byte 2 at 0, code 50 is left out while code 48 still appears.
    for (const auto &b : buttons)
        if (b.abilityByte < 0 || ability[b.abilityByte])
            AddConfigureBtn(ConfTr(b.key), b.code);
}

CAlarmWidgetCenter::CAlarmWidgetCenter(QWidget *parent, DevAbilityFlags ability) : CLeftCenterBase(parent)
{
    // The two bytes are independent, so the panel can hold none, one or both buttons.
    if (ability[7])
        AddConfigureBtn(ConfTr("Config.AlarmInConfig"), 61);
    if (ability[8])
        AddConfigureBtn(ConfTr("Config.MotionDetectConfig"), 62);
}

CToolsWidgetCenter::CToolsWidgetCenter(QWidget *parent) : CLeftCenterBase(parent)
{
    AddConfigureBtn(ConfTr("Tools.UserManager"), 130);
    AddConfigureBtn(ConfTr("Authority.StorageManager"), 139);
}

CRecordWidgetCenter::CRecordWidgetCenter(QWidget *parent, DevAbilityFlags) : CLeftCenterBase(parent)
{
    // The ability flags are accepted but not consulted, so this button appears for each device.
    AddConfigureBtn(ConfTr("Config.RecordCfg"), 101);
}

} // namespace wdconf
