/*
 * Sends the operator's PTZ presses to the monitor handle and keeps the panel's toggles, enabled
 * state and preset names in step with a live pane. The constructor dresses and connects the form
 * before it fills in command codes and ranges, so the first selections already reach the shared
 * values in CGlobalAppData. RefreshPtzPage copies a pane's device and channel under its lock and
 * then reads the channel's state from CDataCenter. Answers enter through OnLogicMsgAck on another
 * thread, are queued to the GUI thread, and there make the toggles or the preset selector read the
 * store again.
 */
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
#include "ui_PTZContralWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>

#include <optional>

namespace {

// Station kinds as the configuration module records them.
enum StationKind : int { kIdle = 0, kStationLineScan = 1, kStationPattern = 2, kStationCruise = 3, kStationAuto = 4 };

// Both selectors are numbered from 1, so the item at index i stands for number i + 1; the last
// preset is 255 at index 254.
constexpr int kPresetItems = 255;
constexpr int kCruiseItems = 64;

// The room between the side panel's margins. A side width of 240 with margins of 10 and 11 gives
// 219, which just meets the limit at which DressForm hides the slider's buttons.
int SideWidth()
{
    const CSkinValues &skin = CGlobalAppData::Instance()->Skin();
    return skin.mainSideWidth - skin.mainSideMargins.left() - skin.mainSideMargins.right();
}

// A lens button's pictures, and with sized its size, from the skin.
void DressLensButton(CPushButton *button, const QString &group, bool sized)
{
    int width = 0;
    int height = 0;
    button->setStyleSheet(CGlobalAppData::Instance()->GetBtnPicStyleSheet(group, width, height, false, false,
                                                                          CAppSkin::kPictureFile));
    // A zero in either direction leaves the button at the form's size; fixing it at zero would
    // make it vanish.
    if (sized && width > 0 && height > 0)
        button->setFixedSize(width, height);
}

// The disabled rule stands last in the style sheet because order decides between rules of equal
// weight, so a toggle that is both checked and disabled shows the unavailable picture.
void DressToggle(CPushButton *button)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString off = app->GetIconPath(QStringLiteral("off"), QStringLiteral("MainWnd"));
    const QString on = app->GetIconPath(QStringLiteral("on"), QStringLiteral("MainWnd"));
    const QString unavailable = app->GetIconPath(QStringLiteral("power_disabled"), QStringLiteral("MainWnd"));
    // As large as the larger of its two pictures, each drawn once in the
    // middle: a background picture repeats to fill a wider button.
    QSize size = QPixmap(off).size().expandedTo(QPixmap(on).size());
    // A picture that fails to load has size 0 by 0. When neither gives a usable size, this
    // fallback keeps the toggle visible and clickable.
    if (size.isEmpty())
        size = QSize(31, 17);
    button->setFixedSize(size);
    // Disabled (no PTZ for the pane, or none of the device's family) it
    // shows neither state.
    button->setStyleSheet(QStringLiteral("QToolButton{border:0px; background-image:url(%1); background-repeat:no-repeat; "
                                         "background-position:center;} QToolButton:checked{ background-image:url(%2);}"
                                         " QToolButton:disabled{ background-image:url(%3);}")
                              .arg(off, on, unavailable));
}

} // namespace

PTZContralWidget::PTZContralWidget(QWidget *parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui_PTZContralWidget>())
{
    m_ui->setupUi(this);
    DressForm();
    InitAllValue();
    // Commands from the two setup dialogs take the same slot as the panel's own buttons. Both must
    // exist before the event loop delivers a queued answer, because the call queued by
    // OnLogicMsgAck uses the pointers unchecked.
    m_funcSet = new CPtzFunctionSetWidget(this);
    m_funcSetEx = new CPtzFuncSetWidgetEx(this);
    connect(m_funcSet, &CPtzFunctionSetWidget::sig_btnClicked, this, &PTZContralWidget::slot_btnClicked);
    connect(m_funcSetEx, &CPtzFuncSetWidgetEx::sig_btnClicked, this, &PTZContralWidget::slot_btnClicked);
}

// Defined here because the header only declares Ui_PTZContralWidget, and unique_ptr needs the
// complete type to delete it.
PTZContralWidget::~PTZContralWidget() = default;

void PTZContralWidget::DressForm()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    Ui_PTZContralWidget &ui = *m_ui;
    const bool black = app->GetOEMType() == 2;
    if (!black)
        setStyleSheet(QStringLiteral("QWidget#PTZContralWidget{%1}")
                          .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"),
                                                    CAppSkin::kOemStyleFile)));
    setFixedWidth(SideWidth());

    const QString plus = QStringLiteral("PTZ_Camera_operation_ADD");
    const QString minus = QStringLiteral("PTZ_Camera_operation_DEL");
    for (CPushButton *button : {ui.m_btnZoomAdd, ui.m_btnIrisAdd, ui.m_btnFocusAdd})
        DressLensButton(button, plus, true);
    // Focus minus keeps the form's size, whatever the skin gives.
    for (CPushButton *button : {ui.m_btnZoomDel, ui.m_btnIrisDel, ui.m_btnFocusDel})
        DressLensButton(button, minus, button != ui.m_btnFocusDel);
    const std::pair<QLabel *, const char *> icons[] = {
        {ui.m_lbZoomIcon, "zoom"}, {ui.m_lbIrisIcon, "aperture"}, {ui.m_lbFocusIcon, "focus"}};
    for (const auto &[label, icon] : icons)
        label->setPixmap(QPixmap(app->GetIconPath(QString::fromUtf8(icon), QStringLiteral("MainWnd"))));

    const QPixmap jump(app->GetIconPath(QStringLiteral("preset_jump"), QStringLiteral("MainWnd")));
    ui.m_btnPresetCall->setIcon(QIcon(jump));
    // A null picture has size 0 by 0, which would leave the icon no room, so the button then keeps
    // its default icon size.
    if (!jump.isNull())
        ui.m_btnPresetCall->setIconSize(jump.size());
    ui.m_btnConfig->setIcon(QIcon(app->GetIconPath(QStringLiteral("config"), QStringLiteral("MainWnd"))));
    for (CPushButton *toggle : {ui.m_btnCruise, ui.m_btnScan, ui.m_btnPattern, ui.m_btnLight, ui.m_btnWiper})
        DressToggle(toggle);

    // The fixed width set above has already resized the panel, so width() is the width from the
    // skin and not the one from the form.
    if (width() <= 219)
        ui.m_sliderSpeed->setShowBtn(false);

    if (black) {
        setStyleSheet(QStringLiteral("QWidget#PTZContralWidget{background:rgb(0,0,0);};"));
        const QString white = QStringLiteral("color:rgb(255,255,255)");
        for (QLabel *label : {ui.m_lbHidden, ui.m_lbZoomIcon, ui.m_lbIrisIcon, ui.m_lbFocusIcon, ui.m_lbSpeed,
                              ui.m_lbPreset, ui.m_lbCruise, ui.m_lbScan, ui.m_lbPattern, ui.m_lbLight, ui.m_lbWiper})
            label->setStyleSheet(white);
    }

    // QLabel::setNum takes an int or a double, so connect needs qOverload to pick one.
    connect(ui.m_sliderSpeed, &CMySlider::valueChanged, ui.m_lbSpeedValue, qOverload<int>(&QLabel::setNum));
    connect(ui.m_sliderSpeed, &CMySlider::valueChanged, this, &PTZContralWidget::slot_SpeedValueChange);
    CPTZButtons *pad = ui.m_pad;
    // All command buttons share one slot; what a press means comes from the code InitAllValue
    // gives the button. A new button needs an entry in both lists.
    for (CPushButton *button :
         {pad->m_btnTop, pad->m_btnBottom, pad->m_btnLeft, pad->m_btnRight, pad->m_btnTopLeft, pad->m_btnTopRight,
          pad->m_btnBottomLeft, pad->m_btnBottomRight, pad->m_btnCenter, ui.m_btnZoomAdd, ui.m_btnZoomDel,
          ui.m_btnFocusAdd, ui.m_btnFocusDel, ui.m_btnIrisAdd, ui.m_btnIrisDel, ui.m_btnPresetCall, ui.m_btnCruise,
          ui.m_btnScan, ui.m_btnPattern, ui.m_btnLight, ui.m_btnWiper})
        connect(button, &CPushButton::sig_btnClick, this, &PTZContralWidget::slot_btnClicked);
    connect(ui.m_btnConfig, &CPushButton::clicked, this, &PTZContralWidget::slot_btnConfig);
    // These signals follow the index and not the text, so renaming the current preset does not run
    // the slot again.
    connect(ui.m_cmbPreset, &QComboBox::currentIndexChanged, this, &PTZContralWidget::slot_PointValueChange);
    connect(ui.m_cmbCruise, &QComboBox::currentIndexChanged, this, &PTZContralWidget::slot_CruiseValueChange);

    SetTexts();
}

void PTZContralWidget::SetTexts()
{
    const Ui_PTZContralWidget &ui = *m_ui;
    const std::pair<QLabel *, const char *> texts[] = {
        {ui.m_lbSpeed, QT_TR_NOOP("PTZ.Speed")}, {ui.m_lbPreset, QT_TR_NOOP("PTZ.Prepoint")},
        {ui.m_lbCruise, QT_TR_NOOP("PTZ.LoopPoint")}, {ui.m_lbScan, QT_TR_NOOP("PTZ.Scan")},
        {ui.m_lbPattern, QT_TR_NOOP("PTZ.Pattern")}, {ui.m_lbLight, QT_TR_NOOP("PTZ.Light")},
        {ui.m_lbWiper, QT_TR_NOOP("PTZ.Wiper")}};
    // QT_TR_NOOP only marks the keys for the translation tools; Tr looks the text up here.
    for (const auto &[label, key] : texts)
        label->setText(Tr(key));
}

void PTZContralWidget::InitAllValue()
{
    using C = PtzCommand;
    const Ui_PTZContralWidget &ui = *m_ui;
    const CPTZButtons *pad = ui.m_pad;
    const struct
    {
        CPushButton *button;
        PtzCommand code;
        bool toggle;
    } codes[] = {
        {pad->m_btnTop, C::Up, false},                {pad->m_btnBottom, C::Down, false},
        {pad->m_btnLeft, C::Left, false},             {pad->m_btnRight, C::Right, false},
        {pad->m_btnTopLeft, C::UpLeft, false},        {pad->m_btnTopRight, C::UpRight, false},
        {pad->m_btnBottomLeft, C::DownLeft, false},   {pad->m_btnBottomRight, C::DownRight, false},
        {pad->m_btnCenter, C::StartAutoScan, true},   {ui.m_btnZoomAdd, C::ZoomIn, false},
        {ui.m_btnZoomDel, C::ZoomOut, false},         {ui.m_btnFocusAdd, C::FocusNear, false},
        {ui.m_btnFocusDel, C::FocusFar, false},       {ui.m_btnIrisAdd, C::IrisOpen, false},
        {ui.m_btnIrisDel, C::IrisClose, false},       {ui.m_btnPresetCall, C::GotoPreset, false},
        {ui.m_btnCruise, C::Cruise, true},            {ui.m_btnScan, C::StartLineScan, true},
        {ui.m_btnPattern, C::StartPattern, true},     {ui.m_btnLight, C::Light, true},
        {ui.m_btnWiper, C::Wiper, true},
    };
    for (const auto &c : codes) {
        // The code is kept as a plain int and turned back into a PtzCommand in slot_btnClicked.
        c.button->SetPtzCommand(ToInt(c.code));
        c.button->m_bToggle = c.toggle;
        if (c.toggle)
            c.button->setCheckable(true);
    }
    // The first item added to an empty combo box becomes current and emits the index change, so
    // ptzCruise becomes 1 here and ptzPreset becomes 1 in the preset loop below.
    for (int i = 1; i <= kCruiseItems; ++i)
        m_ui->m_cmbCruise->addItem(QString::number(i));
    m_ui->m_cmbCruise->setCurrentIndex(0);
    // Each preset also carries its number as item data, because InsertPresertInfo may turn the
    // text into something like "5-Gate". Cruise texts stay bare numbers and are parsed directly.
    for (int i = 1; i <= kPresetItems; ++i)
        m_ui->m_cmbPreset->addItem(QString::number(i), i);
    // The speed starts in the middle of 1 to 15. The label is set directly as well, so it reads 8
    // whether or not the slider reports a change.
    m_ui->m_sliderSpeed->setRange(1, 15);
    m_ui->m_sliderSpeed->setValue(8);
    m_ui->m_lbSpeedValue->setNum(8);
}

// The call names no pane and no speed, preset or cruise number. The slots below leave those
// numbers in CGlobalAppData.
void PTZContralWidget::slot_btnClicked(int command, int action)
{
    CMonitorHandle::Instance()->SendPTZCOmmand(FromInt<PtzCommand>(command), action, 0);
}

void PTZContralWidget::slot_SpeedValueChange(int value)
{
    CGlobalAppData::Instance()->ptzSpeed = value;
}

// Index 4 holds the data 5, so ptzPreset becomes 5. With no current item the index is -1, its data
// is invalid and the result is 0.
void PTZContralWidget::slot_PointValueChange(int index)
{
    CGlobalAppData::Instance()->ptzPreset = m_ui->m_cmbPreset->itemData(index).toInt();
}

// Takes the number from the text and ignores the index; text that is not a decimal number gives 0.
void PTZContralWidget::slot_CruiseValueChange(int)
{
    bool ok = false;
    const int value = m_ui->m_cmbCruise->currentText().toInt(&ok, 10);
    CGlobalAppData::Instance()->ptzCruise = ok ? value : 0;
}

void PTZContralWidget::GetSpeedValue(int &value)
{
    value = m_ui->m_sliderSpeed->value();
}

void PTZContralWidget::GetPointValue(int &value)
{
    value = m_ui->m_cmbPreset->currentData().toInt();
}

void PTZContralWidget::GetCruiseValue(int &value)
{
    value = m_ui->m_cmbCruise->currentText().toInt();
}

// Disabling the pad also disables its child buttons. Auto scan sits on the pad's centre button, so
// an ONVIF device keeps it while cruise, scan, pattern, light and wiper go dark. The speed slider
// and the two selectors are not touched, so their values can be chosen at any time.
void PTZContralWidget::EnableWindow(bool enable, PluginFamily vendorFamily)
{
    const Ui_PTZContralWidget &ui = *m_ui;
    for (QWidget *w : std::initializer_list<QWidget *>{ui.m_pad, ui.m_btnZoomAdd, ui.m_btnZoomDel, ui.m_btnFocusAdd,
                                                       ui.m_btnFocusDel, ui.m_btnIrisAdd, ui.m_btnIrisDel,
                                                       ui.m_btnPresetCall, ui.m_btnConfig})
        w->setEnabled(enable);
    // ONVIF has none of the extended functions.
    const bool extended = enable && vendorFamily != PluginFamily::Onvif;
    for (CPushButton *toggle : {ui.m_btnCruise, ui.m_btnScan, ui.m_btnPattern, ui.m_btnLight, ui.m_btnWiper})
        toggle->setEnabled(extended);
}

// Since each toggle is compared with the same kind, at most one ends up checked: kind 2 checks the
// pattern and clears the other three. kIdle or an unlisted kind clears all four. Light and wiper
// are no station kinds, so callers set them separately.
void PTZContralWidget::ShowStationKind(int kind)
{
    m_ui->m_btnScan->SetBtnChecked(kind == kStationLineScan);
    m_ui->m_btnPattern->SetBtnChecked(kind == kStationPattern);
    m_ui->m_btnCruise->SetBtnChecked(kind == kStationCruise);
    m_ui->m_pad->m_btnCenter->SetBtnChecked(kind == kStationAuto);
}

// Without a record for the pane the controls keep their state, and only the preset texts go back
// to plain numbers through the call at the end.
void PTZContralWidget::RefreshPtzPage(int pane)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (info) {
        int64_t devId = 0;
        int channel = 0;
        bool live = false;
        {
            // The lock covers just the copying. It is released before the calls to the store, the
            // dialogs and the monitor handle, and the three copies belong to one moment.
            auto lock = info->Lock();
            live = info->state == CPlayWndInfo::STATE_LIVE;
            devId = info->devId;
            channel = info->channel;
        }
        if (live) {
            // A device whose family is unknown gets every control, because only the ONVIF family
            // takes some away.
            EnableWindow(true, ptz::DeviceFamily(devId).value_or(PluginFamily::OwnOlderBrand));
            _PTZ_Station station;
            // Zero means the store has a station for the channel. Otherwise the toggles are
            // cleared, so that they do not go on showing the channel of the pane before.
            if (CDataCenter::Instance()->GetPtzStation(ChannelKey(devId, channel), station) == 0) {
                ShowStationKind(station.state);
                m_ui->m_btnLight->SetBtnChecked(station.toggle != 0);
                m_ui->m_btnWiper->SetBtnChecked(station.flag != 0);
            } else {
                ShowStationKind(kIdle);
                m_ui->m_btnLight->SetBtnChecked(false);
                m_ui->m_btnWiper->SetBtnChecked(false);
            }
        } else {
            // The family has no effect here, since enable is false.
            EnableWindow(false, PluginFamily::Own);
            ShowStationKind(kIdle);
            m_ui->m_btnLight->SetBtnChecked(false);
            m_ui->m_btnWiper->SetBtnChecked(false);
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

// Only the texts change. The item data and the current index stay, so the operator's chosen number
// survives a change of pane.
void PTZContralWidget::ResetPresetTexts()
{
    for (int i = 0; i < kPresetItems && i < m_ui->m_cmbPreset->count(); ++i)
        m_ui->m_cmbPreset->setItemText(i, QString::number(i + 1));
}

// Works from the store's copy of the channel's presets. A pane without live video, or a device of
// unknown family, gets plain numbers.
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
    // Only the older brand's presets are read from the device.
    if (*family != PluginFamily::OwnOlderBrand)
        return;
    // The answer to this request comes back through OnLogicMsgAck, and RefreshPresetsOf then fills
    // in the names.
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
        // The loop is bounded by the array's size as well, so a larger count cannot lead past its
        // end.
        for (uint64_t i = 0; i < schedule->count && i < RQ_PRESET_SCHEDULE_MAX; ++i)
            InsertPresertInfo(schedule->presets[i]);
    }
}

// Preset 5 named "Gate" turns the item at index 4 into "5-Gate"; without a name it becomes "5".
// Number 0 or one beyond the selector has no item and is dropped.
void PTZContralWidget::InsertPresertInfo(RQ_PRESET_INFO preset)
{
    const int number = preset.preset;
    if (number == 0 || number > m_ui->m_cmbPreset->count())
        return;
    // A name that fills its whole array has no closing zero, so the length is limited to the
    // array.
    const size_t length = strnlen(preset.name, sizeof preset.name);
    const QString name = QString::fromUtf8(preset.name, static_cast<qsizetype>(length));
    // The name is inserted by the last arg call, so a percent sign in it is not taken for a place
    // marker.
    const QString text = name.isEmpty() ? QStringLiteral("%1").arg(number) : QStringLiteral("%1-%2").arg(number).arg(name);
    m_ui->m_cmbPreset->setItemText(number - 1, text);
}

// Does nothing when the active pane has no record, shows no live video or has a device of unknown
// family.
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
    // The older brand has a setup dialog of its own.
    if (*family == PluginFamily::OwnOlderBrand) {
        // The target is set before the dialog appears. RefreshPtzPage later hides the dialog once
        // the pane no longer shows this channel live.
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
        // These commands start or stop a station, so their answers refresh the four station
        // toggles. Answers to other commands, light and wiper among them, refresh nothing here.
        switch (FromInt<PtzCommand>(request.param)) {
        case PtzCommand::Cruise:
        case PtzCommand::StartAutoScan:
        case PtzCommand::StopAutoScan:
        case PtzCommand::StartLineScan:
        case PtzCommand::StopLineScan:
        case PtzCommand::StartPattern:
        case PtzCommand::StopPattern:
            // The device and channel are captured by value, because the queued call runs after
            // this method has returned.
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
        // Cruise answers concern the dialogs only; preset answers also refresh the panel's own
        // selector.
        const bool presets = request.type == MSG_QUERY_DEV_POINT || request.type == MSG_ADD_DEV_POINT ||
            request.type == MSG_DEL_DEV_POINT;
        // The dialogs take copies of both.
        QMetaObject::invokeMethod(
            this,
            [this, request, response, presets, devId, channel]() mutable {
                // The lambda is mutable because OnLogicMsgAck takes both messages by non-const
                // reference.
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

// An answer may arrive after the operator has moved to another pane, so the names are applied only
// if the pane found for the channel is the active one.
void PTZContralWidget::RefreshPresetsOf(int64_t devId, int channel)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(devId, channel);
    // query is false so that an answer which leaves the presets uncached cannot trigger another
    // request, whose answer would trigger the next, without end.
    if (info && info->wndNo == CGlobalAppData::Instance()->activeWnd)
        RefreshPresetTourCombox(info->wndNo, false);
}
