/*
 * Carries the request and answer cycle that the PTZ setup dialogs have in common. A derived
 * constructor calls SetUpForm, then FinishSetup, then ConnectOwnSlots; later SetTarget fixes the
 * channel that Target writes into requests and Serves compares with answers. Requests leave
 * through the monitor handle without touching the tables, and OnLogicMsgAck hands the successful
 * answers to the virtual handlers. The line-scan and pattern buttons take another way: they emit
 * sig_btnClicked with a command number and leave the sending to whoever is connected.
 */
#include "PtzSetDialog.h"

#include "DataCenter.h"
#include "EladticTitle.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "PtzRequest.h"
#include "StoreRecords.h"
#include "controls/TipsDlg.h"
#include "Utf8LimitValidator.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <cstring>

namespace {
constexpr int kCruises = 8;

// Widens a picture button to hold its text in its font (it never narrows).
void FitButtonText(CPictureButton *button)
{
    // A few pixels either side of the text, as the picture's frame takes them.
    const int wide = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) + 8;
    // The width is measured without "&", which marks a shortcut key and is not drawn. Text 40
    // pixels wide needs 48, so a button of 45 grows to 48 and one of 60 stays as it is.
    if (wide > button->width())
        button->setFixedWidth(wide);
}
} // namespace

CPtzSetDialog::CPtzSetDialog(QWidget *parent) : CTitleDialog(parent)
{
    // Before the form is built: set on a finished form, the flags would
    // style every control of it again.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
}

CPtzSetDialog::~CPtzSetDialog() = default;

// Needs the button pointers, so SetUpForm calls it last. The QFrame#frame selector ties the
// background to the frame of that object name; a plain QFrame rule would also reach the frames and
// labels inside it.
void CPtzSetDialog::DressShared(QFrame *frame)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    // The skin's pop-up background: a near-white gradient would leave the
    // skin's light captions unreadable.
    frame->setStyleSheet(QStringLiteral("QFrame#frame{%1}")
                             .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"),
                                                       CAppSkin::kOemStyleFile)));
    for (CPictureButton *button : {m_btnSetLeft, m_btnSetRignt, m_btnStartSet, m_btnStopSet, m_btnAddPoint,
                                   m_btnDelPoint, m_btnClear, m_btnAddPoint_2, m_btnDelPoint_2})
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
}

void CPtzSetDialog::FinishSetup()
{
    // The upper limit matters beyond the control: OnLogicMsgAck narrows the number to one byte
    // when it rebuilds the preset.
    m_spinPoint->setRange(1, ptz::kMaxPreset);
    m_spinPoint->setValue(1);
    m_spinTrace->setRange(1, kCruises);
    m_spinTrace->setValue(1);
    // The limit counts UTF-8 bytes, not characters, because the record's name field is a fixed
    // number of bytes.
    wdkit::CUtf8LimitValidator::Limit(m_editName, ptz::kPresetNameBytes);
    TranslateShared();

    // The preset add button and the cruise point add and delete buttons are missing here because
    // their slots belong to the derived dialogs; ConnectOwnSlots connects them.
    connect(m_btnSetLeft, &QAbstractButton::clicked, this, &CPtzSetDialog::slot_OnbtnSetLeft);
    connect(m_btnSetRignt, &QAbstractButton::clicked, this, &CPtzSetDialog::slot_OnBtnSetRight);
    connect(m_btnStartSet, &QAbstractButton::clicked, this, &CPtzSetDialog::slot_OnBtnStartSet);
    connect(m_btnStopSet, &QAbstractButton::clicked, this, &CPtzSetDialog::slot_OnBtnStopSet);
    connect(m_btnDelPoint, &QAbstractButton::clicked, this, &CPtzSetDialog::slot_OnBtnDelpoint);
    connect(m_btnClear, &QAbstractButton::clicked, this, &CPtzSetDialog::slot_OnBtnClearTrace);
    hide();
}

void CPtzSetDialog::TranslateShared()
{
    setTitle(Tr("PTZ.PTZ Setup"));
    m_lbScanPattern->setText(Tr("PTZ.LineScan/Pattern"));
    m_lbLineScan->setText(Tr("PTZ.LineScan"));
    m_btnSetLeft->setText(Tr("PTZ.SetLeft"));
    m_btnSetRignt->setText(Tr("PTZ.SetRight"));
    m_lbPattern->setText(Tr("PTZ.Pattern"));
    m_btnStartSet->setText(Tr("PTZ.StartSet"));
    m_btnStopSet->setText(Tr("PTZ.StopSet"));
    m_lbPreset->setTitle(Tr("PTZ.Preset"));
    m_lbTour->setTitle(Tr("PTZ.Cruising"));
    m_lbPointNum->setText(Tr("PTZ.PointNum"));
    m_lbPointName->setText(Tr("PTZ.PointName"));
    m_lbTime->setText(Tr("PTZ.StayTime"));
    m_lbSpeed->setText(Tr("PTZ.Speed"));
    m_btnAddPoint->setText(Tr("PTZ.Add"));
    m_btnAddPoint_2->setText(Tr("PTZ.Add"));
    m_btnDelPoint->setText(Tr("PTZ.Del"));
    m_btnDelPoint_2->setText(Tr("PTZ.Del"));
    m_lbTraceNm->setText(Tr("PTZ.Tour NO."));
    m_btnClear->setText(Tr("PTZ.Clear"));
    // Must follow the setText calls, since the width is worked out from the translated text.
    for (CPictureButton *button : {m_btnSetLeft, m_btnSetRignt, m_btnStartSet, m_btnStopSet, m_btnAddPoint,
                                   m_btnAddPoint_2, m_btnDelPoint, m_btnDelPoint_2, m_btnClear})
        FitButtonText(button);
}

void CPtzSetDialog::SetTarget(int pane, uint64_t devId, int channel)
{
    m_pane = pane;
    m_devId = devId;
    m_channel = channel;
    // The key has to change together with the three fields above: cache lookups go by the key and
    // requests by the fields, so a stale key would show one channel's lists while changing
    // another's.
    m_key = ChannelKey(static_cast<int64_t>(devId), channel);
}

CMonitorHandle::PtzChannel CPtzSetDialog::Target() const
{
    CMonitorHandle::PtzChannel at;
    at.pane = m_pane;
    at.devId = static_cast<int64_t>(m_devId);
    at.channel = m_channel;
    return at;
}

void CPtzSetDialog::Ask(int type)
{
    CMonitorHandle::Instance()->QueryPtzList(type, Target());
}

// The caller owns the returned copy and adds the rows itself, since the dialogs show different
// columns.
std::unique_ptr<RQ_TOUR_INFO> CPtzSetDialog::TakeCruise(int cruise)
{
    m_tableTrace->setRowCount(0);
    auto info = std::make_unique<RQ_TOUR_INFO>();
    std::memset(info.get(), 0, sizeof *info);
    // The result is not checked: if the call fills nothing in, the record stays zeroed, its count
    // is 0 and no rows are added.
    CDataCenter::Instance()->GetTourPreset(m_key, cruise, *info);
    return info;
}

void CPtzSetDialog::ClearListTour()
{
    while (m_tableTrace->rowCount() > 0)
        m_tableTrace->removeRow(0);
}

void CPtzSetDialog::slot_OnbtnSetLeft()
{
    // The scan and pattern slots send no request of their own and do not check the pane; the
    // action argument is 0 in all four.
    emit sig_btnClicked(ToInt(PtzCommand::SetScanLeft), 0);
}

void CPtzSetDialog::slot_OnBtnSetRight()
{
    emit sig_btnClicked(ToInt(PtzCommand::SetScanRight), 0);
}

void CPtzSetDialog::slot_OnBtnStartSet()
{
    emit sig_btnClicked(ToInt(PtzCommand::StartPatternRecording), 0);
}

void CPtzSetDialog::slot_OnBtnStopSet()
{
    emit sig_btnClicked(ToInt(PtzCommand::StopPatternRecording), 0);
}

// Speed and dwell are parameters because their controls belong to the derived form. The preset is
// not listed here but on the acknowledgement, through OnPresetAdded.
void CPtzSetDialog::AddPreset(int speed, int dwell)
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    // A name set by the program passes no validator: one that a preset
    // cannot hold whole is refused, not cut into another name.
    if (!wdkit::CUtf8LimitValidator::Fits(m_editName->text(), ptz::kPresetNameBytes)) {
        TipsDlg::Warn(this,
                      Tr("PTZ.A preset name holds at most %1 bytes: %1 plain letters or digits, fewer "
                         "characters of other scripts. The preset was not added.")
                          .arg(ptz::kPresetNameBytes));
        return;
    }
    const int number = m_spinPoint->value();
    // With the name field empty, preset 12 is sent under the name "12".
    CMonitorHandle::Instance()->AddPreset(Target(), number, speed, dwell,
                                          ptz::PresetNameBytes(m_editName->text(), number));
}

// Answers to a channel the dialog has since left are dropped by the Serves check, so a late one
// cannot alter the lists of the new channel. The request's fields change meaning with its type:
// for an added preset, value is the number, param the speed and param2 the dwell; for an added
// cruise point, param is the cruise, param2 the preset, and value, value2 and value3 are dwell,
// speed and position.
int CPtzSetDialog::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    // Only the dialog's own requests: its pane, device and channel.
    if (response.result != 0 ||
        !Serves(static_cast<int>(request.parkKey), static_cast<uint64_t>(request.devId), request.channel))
        return 0;
    // Meaningful for the cruise cases alone. For an added preset param is the speed, so speed 5
    // while cruise 5 is shown makes this true without any bearing on the cruise.
    const bool cruiseShown = request.param == m_spinTrace->value();
    switch (request.type) {
    case MSG_QUERY_DEV_POINT:
        OnPresetsRead(request.devId, request.channel);
        break;
    case MSG_ADD_DEV_POINT: {
        RQ_PRESET_INFO preset{};
        preset.channel = static_cast<uint16_t>(request.channel);
        preset.preset = static_cast<uint8_t>(request.value);
        preset.speed = static_cast<uint8_t>(request.param);
        preset.stayTime = static_cast<uint8_t>(request.param2);
        // Copies one byte less than the field; the record was zeroed above, so the last byte stays
        // 0 and ends the name.
        std::memcpy(preset.name, request.text, sizeof preset.name - 1);
        OnPresetAdded(preset);
        break;
    }
    case MSG_DEL_DEV_POINT:
        OnPresetDeleted(static_cast<int>(request.value));
        break;
    case MSG_QUERY_DEV_CRUISE:
        // The query covers the channel and names no cruise, so the cruise now selected is
        // reloaded, even if the selection changed while the answer was under way.
        RefreshTableTouPresetInfo(m_spinTrace->value());
        break;
    case MSG_ADD_CRUISE_POINT:
        // A change to a cruise that is not shown needs no work on the table, which is read from
        // the cache again when another cruise is selected.
        if (cruiseShown)
            OnCruisePointAdded({request.param2, request.value, request.value2, request.value3});
        break;
    case MSG_DEL_CRUISE_POINT:
        if (cruiseShown)
            OnCruisePointDeleted(request.param2, request.value3);
        break;
    case MSG_CLEAR_CRUISE:
        if (cruiseShown)
            m_tableTrace->setRowCount(0);
        break;
    default:
        break;
    }
    return 0;
}

void CPtzSetDialog::slot_OnBtnDelpoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    const int number = m_spinPoint->value();
    // Unlike AddPreset, this does not refuse an overlong name; PresetNameBytes cuts it to fit.
    CMonitorHandle::Instance()->DeletePreset(Target(), number, ptz::PresetNameBytes(m_editName->text(), number));
}

void CPtzSetDialog::slot_OnBtnClearTrace()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    // The rows stay until the acknowledgement arrives, and are then emptied if this cruise is
    // still the one selected.
    CMonitorHandle::Instance()->ClearCruise(Target(), m_spinTrace->value());
}
