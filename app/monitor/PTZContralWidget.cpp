#include "PTZContralWidget.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MonitorHandle.h"
#include "MySlider.h"
#include "PTZButtons.h"
#include "PtzFuncSetWidgetEx.h"
#include "PtzFunctionSetWidget.h"
#include "PtzRequest.h"
#include "PushButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <optional>

namespace {

// Station kinds as the configuration module records them.
enum StationKind : int { kIdle = 0, kStationLineScan = 1, kStationPattern = 2, kStationCruise = 3, kStationAuto = 4 };

constexpr int kPresetItems = 255;
constexpr int kCruiseItems = 64;

int SideWidth()
{
    const CSkinValues &skin = CGlobalAppData::Instance()->Skin();
    return skin.mainSideWidth - skin.mainSideMargins.left() - skin.mainSideMargins.right();
}

} // namespace

PTZContralWidget::PTZContralWidget(QWidget *parent) : QFrame(parent)
{
    setupUi();
    InitAllValue();
    m_funcSet = new CPtzFunctionSetWidget(this);
    m_funcSetEx = new CPtzFuncSetWidgetEx(this);
    connect(m_funcSet, &CPtzFunctionSetWidget::sig_btnClicked, this, &PTZContralWidget::slot_btnClicked);
    connect(m_funcSetEx, &CPtzFuncSetWidgetEx::sig_btnClicked, this, &PTZContralWidget::slot_btnClicked);
}

PTZContralWidget::~PTZContralWidget() = default;

CPushButton *PTZContralWidget::LensButton(const QString &group)
{
    auto *button = new CPushButton(this);
    int width = 0;
    int height = 0;
    button->setStyleSheet(CGlobalAppData::Instance()->GetBtnPicStyleSheet(group, width, height, false, false,
                                                                          CAppSkin::kPictureFile));
    button->setFixedSize(24, 24);
    if (width > 0 && height > 0)
        button->setFixedSize(width, height);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

CPushButton *PTZContralWidget::Toggle()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    auto *button = new CPushButton(this);
    button->setCheckable(true);
    const QString off = app->GetIconPath(QStringLiteral("off"), QStringLiteral("MainWnd"));
    const QString on = app->GetIconPath(QStringLiteral("on"), QStringLiteral("MainWnd"));
    const QString unavailable = app->GetIconPath(QStringLiteral("power_disabled"), QStringLiteral("MainWnd"));
    // As large as the larger of its two pictures, each drawn once in the
    // middle: a background picture repeats to fill a wider button.
    QSize size = QPixmap(off).size().expandedTo(QPixmap(on).size());
    if (size.isEmpty())
        size = QSize(31, 17);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    // Disabled (no PTZ for the pane, or none of the device's family) it
    // shows neither state.
    button->setStyleSheet(QStringLiteral("QToolButton{border:0px; background-image:url(%1); background-repeat:no-repeat; "
                                         "background-position:center;} QToolButton:checked{ background-image:url(%2);}"
                                         " QToolButton:disabled{ background-image:url(%3);}")
                              .arg(off, on, unavailable));
    return button;
}

void PTZContralWidget::setupUi()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    setObjectName(QStringLiteral("PTZContralWidget"));
    const bool black = app->GetOEMType() == 2;
    if (!black)
        setStyleSheet(QStringLiteral("QWidget#PTZContralWidget{%1}")
                          .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"),
                                                    CAppSkin::kOemStyleFile)));
    setFixedWidth(SideWidth());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 7, 9, 7);
    layout->setSpacing(5);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_lbHidden = new QLabel(this);
    m_lbHidden->hide();
    layout->addWidget(m_lbHidden);

    auto *padRow = new QHBoxLayout;
    padRow->setContentsMargins(0, 0, 0, 3);
    padRow->setSpacing(2);
    m_pad = new CPTZButtons(this);
    padRow->addWidget(m_pad);
    auto *lens = new QGridLayout;
    lens->setContentsMargins(0, 0, 10, 0);
    lens->setHorizontalSpacing(0);
    lens->setVerticalSpacing(5);
    const QString plus = QStringLiteral("PTZ_Camera_operation_ADD");
    const QString minus = QStringLiteral("PTZ_Camera_operation_DEL");
    m_btnZoomAdd = LensButton(plus);
    m_btnZoomDel = LensButton(minus);
    m_btnIrisAdd = LensButton(plus);
    m_btnIrisDel = LensButton(minus);
    m_btnIrisDel->setIconSize(QSize(16, 16));
    m_btnFocusAdd = LensButton(plus);
    m_btnFocusDel = LensButton(minus);
    m_btnFocusDel->setMinimumSize(0, 0);
    m_btnFocusDel->setMaximumSize(24, 24);
    const struct
    {
        const char *icon;
        CPushButton *add;
        CPushButton *del;
    } rows[] = {{"zoom", m_btnZoomAdd, m_btnZoomDel},
                {"aperture", m_btnIrisAdd, m_btnIrisDel},
                {"focus", m_btnFocusAdd, m_btnFocusDel}};
    int row = 0;
    for (const auto &r : rows) {
        auto *icon = new QLabel(this);
        icon->setPixmap(QPixmap(app->GetIconPath(QString::fromUtf8(r.icon), QStringLiteral("MainWnd"))));
        icon->setAlignment(Qt::AlignCenter);
        m_iconLabels << icon;
        lens->addWidget(icon, row, 0);
        lens->addWidget(r.add, row, 1);
        lens->addWidget(r.del, row, 2);
        ++row;
    }
    padRow->addLayout(lens);
    layout->addLayout(padRow);

    auto *grid = new QGridLayout;
    m_lbSpeed = new QLabel(this);
    m_lbSpeed->setFixedWidth(60);
    m_sliderSpeed = new CMySlider(this);
    m_lbSpeedValue = new QLabel(this);
    m_lbSpeedValue->setFixedSize(30, 16);
    grid->addWidget(m_lbSpeed, 0, 0, 1, 2);
    grid->addWidget(m_sliderSpeed, 0, 2, 1, 3);
    grid->addWidget(m_lbSpeedValue, 0, 5);

    m_lbPreset = new QLabel(this);
    m_lbPreset->setFixedWidth(60);
    m_cmbPreset = new QComboBox(this);
    m_cmbPreset->setEditable(true);
    m_btnPresetCall = new CPushButton(this);
    m_btnPresetCall->setMinimumWidth(30);
    m_btnPresetCall->setMaximumWidth(35);
    m_btnPresetCall->setFixedHeight(23);
    const QPixmap jump(app->GetIconPath(QStringLiteral("preset_jump"), QStringLiteral("MainWnd")));
    m_btnPresetCall->setIcon(QIcon(jump));
    if (!jump.isNull())
        m_btnPresetCall->setIconSize(jump.size());
    m_btnPresetCall->setStyleSheet(QStringLiteral("border-radius:3px"));
    m_btnPresetCall->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_lbPreset, 1, 0, 1, 2);
    grid->addWidget(m_cmbPreset, 1, 2, 1, 2);
    grid->addWidget(m_btnPresetCall, 1, 4);

    m_lbCruise = new QLabel(this);
    m_lbCruise->setFixedWidth(60);
    m_lbCruise->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_cmbCruise = new QComboBox(this);
    m_cmbCruise->setEditable(true);
    m_btnCruise = Toggle();
    m_btnConfig = new CPushButton(this);
    m_btnConfig->setIcon(QIcon(app->GetIconPath(QStringLiteral("config"), QStringLiteral("MainWnd"))));
    m_btnConfig->setStyleSheet(QStringLiteral("border-top-right-radius:3px;border-bottom-right-radius:3px;"));
    grid->addWidget(m_lbCruise, 2, 0, 1, 2);
    grid->addWidget(m_cmbCruise, 2, 2, 1, 2);
    grid->addWidget(m_btnCruise, 2, 4);
    grid->addWidget(m_btnConfig, 2, 5);

    m_lbScan = new QLabel(this);
    m_btnScan = Toggle();
    m_lbPattern = new QLabel(this);
    m_btnPattern = Toggle();
    m_lbLight = new QLabel(this);
    m_btnLight = Toggle();
    m_lbWiper = new QLabel(this);
    m_btnWiper = Toggle();
    grid->addWidget(m_lbScan, 3, 0);
    grid->addWidget(m_btnScan, 3, 1, 1, 2);
    grid->addWidget(m_lbPattern, 3, 3);
    grid->addWidget(m_btnPattern, 3, 4);
    grid->addWidget(m_lbLight, 4, 0);
    grid->addWidget(m_btnLight, 4, 1, 1, 2);
    grid->addWidget(m_lbWiper, 4, 3);
    grid->addWidget(m_btnWiper, 4, 4);
    layout->addLayout(grid);

    if (width() <= 219)
        m_sliderSpeed->setShowBtn(false);

    const std::pair<QObject *, const char *> names[] = {
        {m_pad, "m_pad"},           {m_btnZoomAdd, "m_btnZoomAdd"},   {m_btnZoomDel, "m_btnZoomDel"},
        {m_btnFocusAdd, "m_btnFocusAdd"}, {m_btnFocusDel, "m_btnFocusDel"}, {m_btnIrisAdd, "m_btnIrisAdd"},
        {m_btnIrisDel, "m_btnIrisDel"}, {m_sliderSpeed, "m_sliderSpeed"}, {m_cmbPreset, "m_cmbPreset"},
        {m_btnPresetCall, "m_btnPresetCall"}, {m_cmbCruise, "m_cmbCruise"}, {m_btnCruise, "m_btnCruise"},
        {m_btnConfig, "m_btnConfig"}, {m_btnScan, "m_btnScan"},   {m_btnPattern, "m_btnPattern"},
        {m_btnLight, "m_btnLight"},   {m_btnWiper, "m_btnWiper"},
    };
    for (const auto &[object, name] : names)
        object->setObjectName(QString::fromUtf8(name));

    if (black) {
        setStyleSheet(QStringLiteral("QWidget#PTZContralWidget{background:rgb(0,0,0);};"));
        const QString white = QStringLiteral("color:rgb(255,255,255)");
        m_lbHidden->setStyleSheet(white);
        for (QLabel *label : std::as_const(m_iconLabels))
            label->setStyleSheet(white);
        for (QLabel *label : {m_lbSpeed, m_lbPreset, m_lbCruise, m_lbScan, m_lbPattern, m_lbLight, m_lbWiper})
            label->setStyleSheet(white);
    }

    connect(m_sliderSpeed, &CMySlider::valueChanged, m_lbSpeedValue, qOverload<int>(&QLabel::setNum));
    connect(m_sliderSpeed, &CMySlider::valueChanged, this, &PTZContralWidget::slot_SpeedValueChange);
    for (CPushButton *button :
         {m_pad->m_btnTop, m_pad->m_btnBottom, m_pad->m_btnLeft, m_pad->m_btnRight, m_pad->m_btnTopLeft,
          m_pad->m_btnTopRight, m_pad->m_btnBottomLeft, m_pad->m_btnBottomRight, m_pad->m_btnCenter, m_btnZoomAdd,
          m_btnZoomDel, m_btnFocusAdd, m_btnFocusDel, m_btnIrisAdd, m_btnIrisDel, m_btnPresetCall, m_btnCruise,
          m_btnScan, m_btnPattern, m_btnLight, m_btnWiper})
        connect(button, &CPushButton::sig_btnClick, this, &PTZContralWidget::slot_btnClicked);
    connect(m_btnConfig, &CPushButton::clicked, this, &PTZContralWidget::slot_btnConfig);
    connect(m_cmbPreset, &QComboBox::currentIndexChanged, this, &PTZContralWidget::slot_PointValueChange);
    connect(m_cmbCruise, &QComboBox::currentIndexChanged, this, &PTZContralWidget::slot_CruiseValueChange);

    retranslateUi();
}

void PTZContralWidget::retranslateUi()
{
    m_lbSpeed->setText(Tr("PTZ.Speed"));
    m_lbPreset->setText(Tr("PTZ.Prepoint"));
    m_lbCruise->setText(Tr("PTZ.LoopPoint"));
    m_lbScan->setText(Tr("PTZ.Scan"));
    m_lbPattern->setText(Tr("PTZ.Pattern"));
    m_lbLight->setText(Tr("PTZ.Light"));
    m_lbWiper->setText(Tr("PTZ.Wiper"));
}

void PTZContralWidget::InitAllValue()
{
    using C = PtzCommand;
    const struct
    {
        CPushButton *button;
        PtzCommand code;
        bool toggle;
    } codes[] = {
        {m_pad->m_btnTop, C::Up, false},           {m_pad->m_btnBottom, C::Down, false},
        {m_pad->m_btnLeft, C::Left, false},        {m_pad->m_btnRight, C::Right, false},
        {m_pad->m_btnTopLeft, C::UpLeft, false},   {m_pad->m_btnTopRight, C::UpRight, false},
        {m_pad->m_btnBottomLeft, C::DownLeft, false}, {m_pad->m_btnBottomRight, C::DownRight, false},
        {m_pad->m_btnCenter, C::StartAutoScan, true},   {m_btnZoomAdd, C::ZoomIn, false},
        {m_btnZoomDel, C::ZoomOut, false},         {m_btnFocusAdd, C::FocusNear, false},
        {m_btnFocusDel, C::FocusFar, false},       {m_btnIrisAdd, C::IrisOpen, false},
        {m_btnIrisDel, C::IrisClose, false},       {m_btnPresetCall, C::GotoPreset, false},
        {m_btnCruise, C::Cruise, true},            {m_btnScan, C::StartLineScan, true},
        {m_btnPattern, C::StartPattern, true},          {m_btnLight, C::Light, true},
        {m_btnWiper, C::Wiper, true},
    };
    for (const auto &c : codes) {
        c.button->SetPtzCommand(ToInt(c.code));
        c.button->m_bToggle = c.toggle;
        if (c.toggle)
            c.button->setCheckable(true);
    }
    for (int i = 1; i <= kCruiseItems; ++i)
        m_cmbCruise->addItem(QString::number(i));
    m_cmbCruise->setCurrentIndex(0);
    for (int i = 1; i <= kPresetItems; ++i)
        m_cmbPreset->addItem(QString::number(i), i);
    m_sliderSpeed->setRange(1, 15);
    m_sliderSpeed->setValue(8);
    m_lbSpeedValue->setNum(8);
}

void PTZContralWidget::slot_btnClicked(int command, int action)
{
    CMonitorHandle::Instance()->SendPTZCOmmand(FromInt<PtzCommand>(command), action, 0);
}

void PTZContralWidget::slot_SpeedValueChange(int value)
{
    CGlobalAppData::Instance()->ptzSpeed = value;
}

void PTZContralWidget::slot_PointValueChange(int index)
{
    CGlobalAppData::Instance()->ptzPreset = m_cmbPreset->itemData(index).toInt();
}

void PTZContralWidget::slot_CruiseValueChange(int)
{
    bool ok = false;
    const int value = m_cmbCruise->currentText().toInt(&ok, 10);
    CGlobalAppData::Instance()->ptzCruise = ok ? value : 0;
}

void PTZContralWidget::GetSpeedValue(int &value)
{
    value = m_sliderSpeed->value();
}

void PTZContralWidget::GetPointValue(int &value)
{
    value = m_cmbPreset->currentData().toInt();
}

void PTZContralWidget::GetCruiseValue(int &value)
{
    value = m_cmbCruise->currentText().toInt();
}

void PTZContralWidget::EnableWindow(bool enable, PluginFamily vendorFamily)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_pad, m_btnZoomAdd, m_btnZoomDel, m_btnFocusAdd,
                                                       m_btnFocusDel, m_btnIrisAdd, m_btnIrisDel, m_btnPresetCall,
                                                       m_btnConfig})
        w->setEnabled(enable);
    const bool extended = enable && vendorFamily != PluginFamily::StandardProtocol;
    for (CPushButton *toggle : {m_btnCruise, m_btnScan, m_btnPattern, m_btnLight, m_btnWiper})
        toggle->setEnabled(extended);
}

void PTZContralWidget::ShowStationKind(int kind)
{
    m_btnScan->SetBtnChecked(kind == kStationLineScan);
    m_btnPattern->SetBtnChecked(kind == kStationPattern);
    m_btnCruise->SetBtnChecked(kind == kStationCruise);
    m_pad->m_btnCenter->SetBtnChecked(kind == kStationAuto);
}

void PTZContralWidget::RefreshPtzPage(int pane)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (info) {
        int64_t devId = 0;
        int channel = 0;
        bool live = false;
        {
            auto lock = info->Lock();
            live = info->state == CPlayWndInfo::STATE_LIVE;
            devId = info->devId;
            channel = info->channel;
        }
        if (live) {
            EnableWindow(true, ptz::DeviceFamily(devId).value_or(PluginFamily::PresetsFromDevice));
            _PTZ_Station station;
            if (CDataCenter::Instance()->GetPtzStation(ChannelKey(devId, channel), station) == 0) {
                ShowStationKind(station.state);
                m_btnLight->SetBtnChecked(station.toggle != 0);
                m_btnWiper->SetBtnChecked(station.flag != 0);
            } else {
                ShowStationKind(kIdle);
                m_btnLight->SetBtnChecked(false);
                m_btnWiper->SetBtnChecked(false);
            }
        } else {
            EnableWindow(false, PluginFamily::Own);
            ShowStationKind(kIdle);
            m_btnLight->SetBtnChecked(false);
            m_btnWiper->SetBtnChecked(false);
        }
        // A refresh of the channel a setup dialog serves (a record or display
        // change, a late acknowledgement) leaves it open with what the
        // operator typed; another channel or a pane without live video
        // closes it.
        for (CPtzSetDialog *dialog : {static_cast<CPtzSetDialog *>(m_funcSet), static_cast<CPtzSetDialog *>(m_funcSetEx)})
            if (!live || !dialog->Serves(pane, static_cast<uint64_t>(devId), channel))
                dialog->hide();
    }
    RefreshPresetTourCombox(pane, true);
}

void PTZContralWidget::ResetPresetTexts()
{
    for (int i = 0; i < kPresetItems && i < m_cmbPreset->count(); ++i)
        m_cmbPreset->setItemText(i, QString::number(i + 1));
}

void PTZContralWidget::RefreshPresetTourCombox(int pane, bool query)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    int64_t devId = 0;
    int channel = 0;
    bool live = false;
    if (info) {
        auto lock = info->Lock();
        live = info->state == CPlayWndInfo::STATE_LIVE;
        devId = info->devId;
        channel = info->channel;
    }
    if (!live) {
        ResetPresetTexts();
        return;
    }
    const std::string key = ChannelKey(devId, channel);
    CDataCenter *store = CDataCenter::Instance();
    const bool cached = store->IsPresetGet(key);
    const std::optional<PluginFamily> family = ptz::DeviceFamily(devId);
    if (!family) {
        ResetPresetTexts();
        return;
    }
    if (*family != PluginFamily::PresetsFromDevice)
        return;
    if (!cached && query) {
        CMonitorHandle::PtzChannel at;
        at.devId = devId;
        at.channel = channel;
        CMonitorHandle::Instance()->QueryPtzList(MSG_QUERY_DEV_POINT, at, 1);
        return;
    }
    auto schedule = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    std::memset(schedule.get(), 0, sizeof *schedule);
    if (store->GetPresetInfo(key, *schedule)) {
        // A preset the device no longer has keeps no name in the selector.
        ResetPresetTexts();
        for (uint64_t i = 0; i < schedule->count && i < RQ_PRESET_SCHEDULE_MAX; ++i)
            InsertPresertInfo(schedule->presets[i]);
    }
}

void PTZContralWidget::InsertPresertInfo(RQ_PRESET_INFO preset)
{
    const int number = preset.preset;
    if (number == 0 || number > m_cmbPreset->count())
        return;
    const size_t length = strnlen(preset.name, sizeof preset.name);
    const QString name = QString::fromUtf8(preset.name, static_cast<qsizetype>(length));
    const QString text = name.isEmpty() ? QStringLiteral("%1").arg(number) : QStringLiteral("%1-%2").arg(number).arg(name);
    m_cmbPreset->setItemText(number - 1, text);
}

void PTZContralWidget::slot_btnConfig()
{
    const int pane = CGlobalAppData::Instance()->activeWnd;
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return;
    int64_t devId = 0;
    int channel = 0;
    {
        auto lock = info->Lock();
        if (info->state != CPlayWndInfo::STATE_LIVE)
            return;
        devId = info->devId;
        channel = info->channel;
    }
    const std::optional<PluginFamily> family = ptz::DeviceFamily(devId);
    if (!family)
        return;
    if (*family == PluginFamily::PresetsFromDevice) {
        m_funcSet->SetInfo(pane, static_cast<unsigned long>(devId), channel);
        m_funcSet->show();
    } else {
        m_funcSetEx->SetInfo(pane, static_cast<unsigned long>(devId), channel);
        m_funcSetEx->show();
    }
}

void PTZContralWidget::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    // Read here, applied on the GUI thread in arrival order; dropped with the panel.
    const int64_t devId = request.devId;
    const int channel = request.channel;
    switch (request.type) {
    case MSG_PTZ_FUNCTION_EXTERN:
        switch (FromInt<PtzCommand>(request.param)) {
        case PtzCommand::Cruise:
        case PtzCommand::StartAutoScan:
        case PtzCommand::StopAutoScan:
        case PtzCommand::StartLineScan:
        case PtzCommand::StopLineScan:
        case PtzCommand::StartPattern:
        case PtzCommand::StopPattern:
            QMetaObject::invokeMethod(
                this, [this, devId, channel] { ShowStationOf(devId, channel); }, Qt::QueuedConnection);
            return;
        default:
            return;
        }
    case MSG_QUERY_DEV_CRUISE:
    case MSG_ADD_CRUISE_POINT:
    case MSG_DEL_CRUISE_POINT:
    case MSG_CLEAR_CRUISE:
    case MSG_QUERY_DEV_POINT:
    case MSG_ADD_DEV_POINT:
    case MSG_DEL_DEV_POINT: {
        const bool presets = request.type == MSG_QUERY_DEV_POINT || request.type == MSG_ADD_DEV_POINT ||
            request.type == MSG_DEL_DEV_POINT;
        // The dialogs take copies of both.
        QMetaObject::invokeMethod(
            this,
            [this, request, response, presets, devId, channel]() mutable {
                m_funcSet->OnLogicMsgAck(request, response);
                m_funcSetEx->OnLogicMsgAck(request, response);
                if (presets)
                    RefreshPresetsOf(devId, channel);
            },
            Qt::QueuedConnection);
        return;
    }
    default:
        return;
    }
}

void PTZContralWidget::ShowStationOf(int64_t devId, int channel)
{
    _PTZ_Station station;
    if (CDataCenter::Instance()->GetPtzStation(ChannelKey(devId, channel), station) == 0)
        ShowStationKind(station.state);
    else
        ShowStationKind(kIdle);
}

void PTZContralWidget::RefreshPresetsOf(int64_t devId, int channel)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(devId, channel);
    if (info && info->wndNo == CGlobalAppData::Instance()->activeWnd)
        RefreshPresetTourCombox(info->wndNo, false);
}
