#include "PtzFuncSetWidgetEx.h"

#include "DataCenter.h"
#include "EladticTitle.h"
#include "GlobalAppData.h"
#include "PictureButton.h"
#include "PtzRequest.h"
#include "Seams.h"
#include "TipsDlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>
#include <memory>

using ptz::Named;

namespace {
constexpr int kFamilyHik = 4;
constexpr int kFamilyTek = 6; // deletes only the last point of a cruise
constexpr int kMaxPreset = 255;
constexpr int kAddPresetSpeed = 5;
constexpr int kAddPresetDwell = 5;

// A dwell time or speed field: 1 when empty, 0 when not a decimal number.
int FieldValue(const QLineEdit *edit)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}
} // namespace

CPtzFuncSetWidgetEx::CPtzFuncSetWidgetEx(QWidget *parent) : CTitleDialog(parent)
{
    BuildForm();
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);

    m_spinPoint->setRange(1, kMaxPreset);
    m_spinPoint->setValue(1);
    m_spinTrace->setRange(1, 8);
    m_spinTrace->setValue(1);
    m_spinPoint2->setRange(1, kMaxPreset);
    m_spinPoint2->setValue(1);
    // Dwell time and speed travel in one byte each.
    for (QLineEdit *edit : {m_editName_2, m_editSpeed}) {
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9]")), edit));
        edit->setText(QStringLiteral("1"));
    }
    m_lbPreset->setChecked(true);
    m_lbTour->setChecked(true);
    QFont bold = m_lbScanPattern->font();
    bold.setWeight(QFont::Bold);
    m_lbScanPattern->setFont(bold);
    translations();
    setTitle(QString());

    connect(m_btnSetLeft, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnbtnSetLeft);
    connect(m_btnSetRignt, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnSetRight);
    connect(m_btnStartSet, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnStartSet);
    connect(m_btnStopSet, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnStopSet);
    connect(m_btnAddPoint, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnAddpoint);
    connect(m_btnDelPoint, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnDelpoint);
    connect(m_btnAddPoint_2, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnAddTracepoint);
    connect(m_btnDelPoint_2, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnDelTracepoint);
    connect(m_btnClear, &QAbstractButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnClearTrace);
    connect(m_spinTrace, &QSpinBox::valueChanged, this, &CPtzFuncSetWidgetEx::slot_OnTraceValueChanged);
    connect(m_tableTrace, &QTableWidget::cellClicked, this, &CPtzFuncSetWidgetEx::slot_OnListSelected);
    hide();
}

CPtzFuncSetWidgetEx::~CPtzFuncSetWidgetEx() = default;

void CPtzFuncSetWidgetEx::BuildForm()
{
    auto *back = new QWidget(this);
    back->setStyleSheet(QStringLiteral("QToolButton{\nborder:0px;\n}\n"));
    auto *outer = new QVBoxLayout(back);
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = Named<QFrame>(back, "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setMinimumWidth(320);
    frame->setMaximumHeight(500);
    frame->setStyleSheet(QStringLiteral("QFrame#frame{%1}")
                             .arg(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"),
                                                                              QStringLiteral("OEMStyle.conf"))));
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);

    auto *scanHeader = Named<QWidget>(frame, "widget_4");
    scanHeader->setMaximumHeight(320);
    auto *scanHeaderRow = new QHBoxLayout(scanHeader);
    m_lbScanPattern = Named<QLabel>(scanHeader, "m_lbScanPattern");
    auto *line5 = Named<QFrame>(scanHeader, "line_5");
    line5->setFrameShape(QFrame::HLine);
    scanHeaderRow->addWidget(m_lbScanPattern);
    scanHeaderRow->addWidget(line5, 1);
    column->addWidget(scanHeader);

    auto *scan = Named<QWidget>(frame, "m_widgetScan_2");
    auto *scanGrid = new QGridLayout(scan);
    m_lbLineScan = Named<QLabel>(scan, "m_lbLineScan");
    m_btnSetLeft = ptz::Button(scan, "m_btnSetLeft");
    m_btnSetRignt = ptz::Button(scan, "m_btnSetRignt");
    m_lbPattern = Named<QLabel>(scan, "m_lbPattern");
    m_btnStartSet = ptz::Button(scan, "m_btnStartSet");
    m_btnStopSet = ptz::Button(scan, "m_btnStopSet");
    scanGrid->addWidget(m_lbLineScan, 0, 1);
    scanGrid->addWidget(m_btnSetLeft, 0, 2);
    scanGrid->addWidget(m_btnSetRignt, 0, 3);
    scanGrid->addWidget(m_lbPattern, 2, 1);
    scanGrid->addWidget(m_btnStartSet, 2, 2);
    scanGrid->addWidget(m_btnStopSet, 2, 3);
    column->addWidget(scan);

    auto *presetHeader = Named<QWidget>(frame, "widget_2");
    auto *presetHeaderRow = new QHBoxLayout(presetHeader);
    m_lbPreset = Named<CEladticTitle>(presetHeader, "m_lbPreset");
    auto *line2 = Named<QFrame>(presetHeader, "line_2");
    line2->setFrameShape(QFrame::HLine);
    presetHeaderRow->addWidget(m_lbPreset);
    presetHeaderRow->addWidget(line2, 1);
    column->addWidget(presetHeader);

    auto *preset = Named<QWidget>(frame, "m_widgetPreset");
    auto *presetColumn = new QVBoxLayout(preset);
    auto *presetGrid = new QGridLayout;
    m_lbPointNum = Named<QLabel>(preset, "m_lbPointNum");
    m_spinPoint = Named<QSpinBox>(preset, "m_spinPoint");
    m_lbPointName = Named<QLabel>(preset, "m_lbPointName");
    m_editName = Named<QLineEdit>(preset, "m_editName");
    presetGrid->addWidget(m_lbPointNum, 0, 0);
    presetGrid->addWidget(m_spinPoint, 0, 1);
    presetGrid->addWidget(m_lbPointName, 1, 0);
    presetGrid->addWidget(m_editName, 1, 1);
    auto *presetButtons = new QHBoxLayout;
    m_btnAddPoint = ptz::Button(preset, "m_btnAddPoint");
    m_btnDelPoint = ptz::Button(preset, "m_btnDelPoint");
    presetButtons->addWidget(m_btnAddPoint);
    presetButtons->addWidget(m_btnDelPoint);
    presetColumn->addLayout(presetGrid);
    presetColumn->addLayout(presetButtons);
    column->addWidget(preset);

    auto *tourHeader = Named<QWidget>(frame, "widget");
    auto *tourHeaderRow = new QHBoxLayout(tourHeader);
    m_lbTour = Named<CEladticTitle>(tourHeader, "m_lbTour");
    auto *line = Named<QFrame>(tourHeader, "line");
    line->setFrameShape(QFrame::HLine);
    tourHeaderRow->addWidget(m_lbTour);
    tourHeaderRow->addWidget(line, 1);
    column->addWidget(tourHeader);

    auto *trace = Named<QWidget>(frame, "m_widgetTrace");
    auto *traceColumn = new QVBoxLayout(trace);
    auto *traceGrid = new QGridLayout;
    m_lbTraceNm = Named<QLabel>(trace, "m_lbTraceNm");
    m_spinTrace = Named<QSpinBox>(trace, "m_spinTrace");
    m_lbPointNum2 = Named<QLabel>(trace, "m_lbPointNum2");
    m_spinPoint2 = Named<QSpinBox>(trace, "m_spinPoint2");
    m_lbTime = Named<QLabel>(trace, "m_lbTime");
    m_editName_2 = Named<QLineEdit>(trace, "m_editName_2");
    m_lbSpeed = Named<QLabel>(trace, "m_lbSpeed");
    m_editSpeed = Named<QLineEdit>(trace, "m_editSpeed");
    traceGrid->addWidget(m_lbTraceNm, 0, 0);
    traceGrid->addWidget(m_spinTrace, 0, 1);
    traceGrid->addWidget(m_lbPointNum2, 2, 0);
    traceGrid->addWidget(m_spinPoint2, 2, 1);
    traceGrid->addWidget(m_lbTime, 3, 0);
    traceGrid->addWidget(m_editName_2, 3, 1);
    traceGrid->addWidget(m_lbSpeed, 4, 0);
    traceGrid->addWidget(m_editSpeed, 4, 1);
    m_tableTrace = ptz::Table(trace, "m_tableTrace", {100, 100, 100, 0});
    m_tableTrace->setMaximumSize(650, 220);
    auto *traceButtons = new QHBoxLayout;
    m_btnClear = ptz::Button(trace, "m_btnClear");
    m_btnAddPoint_2 = ptz::Button(trace, "m_btnAddPoint_2");
    m_btnDelPoint_2 = ptz::Button(trace, "m_btnDelPoint_2");
    traceButtons->addWidget(m_btnClear);
    traceButtons->addWidget(m_btnAddPoint_2);
    traceButtons->addWidget(m_btnDelPoint_2);
    traceColumn->addLayout(traceGrid);
    traceColumn->addWidget(m_tableTrace);
    traceColumn->addLayout(traceButtons);
    column->addWidget(trace);

    bodyLayout()->addWidget(back);
}

void CPtzFuncSetWidgetEx::translations()
{
    using ptz::Tr;
    m_lbScanPattern->setText(Tr(QT_TR_NOOP("PTZ.LineScan/Pattern")));
    m_lbLineScan->setText(Tr(QT_TR_NOOP("PTZ.LineScan")));
    m_btnSetLeft->setText(Tr(QT_TR_NOOP("PTZ.SetLeft")));
    m_btnSetRignt->setText(Tr(QT_TR_NOOP("PTZ.SetRight")));
    m_lbPattern->setText(Tr(QT_TR_NOOP("PTZ.Pattern")));
    m_btnStartSet->setText(Tr(QT_TR_NOOP("PTZ.StartSet")));
    m_btnStopSet->setText(Tr(QT_TR_NOOP("PTZ.StopSet")));
    m_lbPreset->setTitle(Tr(QT_TR_NOOP("PTZ.Preset")));
    m_lbTour->setTitle(Tr(QT_TR_NOOP("PTZ.Cruising")));
    m_lbPointNum->setText(Tr(QT_TR_NOOP("PTZ.PointNum")));
    m_lbPointName->setText(Tr(QT_TR_NOOP("PTZ.PointName")));
    m_lbTime->setText(Tr(QT_TR_NOOP("PTZ.StayTime")));
    m_lbSpeed->setText(Tr(QT_TR_NOOP("PTZ.Speed")));
    m_btnAddPoint->setText(Tr(QT_TR_NOOP("PTZ.Add")));
    m_btnAddPoint_2->setText(Tr(QT_TR_NOOP("PTZ.Add")));
    m_btnDelPoint->setText(Tr(QT_TR_NOOP("PTZ.Del")));
    m_btnDelPoint_2->setText(Tr(QT_TR_NOOP("PTZ.Del")));
    m_lbTraceNm->setText(Tr(QT_TR_NOOP("PTZ.Tour NO.")));
    m_lbPointNum2->setText(Tr(QT_TR_NOOP("PTZ.Preset")));
    m_btnClear->setText(Tr(QT_TR_NOOP("PTZ.Clear")));
    m_tableTrace->setHorizontalHeaderLabels(
        {Tr(QT_TR_NOOP("PTZ.Point No.")), Tr(QT_TR_NOOP("PTZ.StayTime")), Tr(QT_TR_NOOP("PTZ.Speed")), Tr(QT_TR_NOOP("PTZ.Point_No"))});
}

Inner_Msg CPtzFuncSetWidgetEx::Request(int type) const
{
    return ptz::NewRequest(type, m_pane, static_cast<int64_t>(m_devId), m_channel);
}

int CPtzFuncSetWidgetEx::SetInfo(int pane, unsigned long devId, int channel)
{
    m_pane = pane;
    m_devId = devId;
    m_channel = channel;
    m_key = ChannelKey(static_cast<int64_t>(devId), channel);
    const bool cruisesCached = CDataCenter::Instance()->IsTourGet(m_key);
    m_vendor = ptz::DeviceFamily(static_cast<int64_t>(devId));
    const bool details = m_vendor == kFamilyHik || m_vendor == kFamilyTek;
    if (details) {
        RefreshTableTouPresetInfo(m_spinTrace->value());
        if (!cruisesCached) {
            Inner_Msg msg = Request(MSG_QUERY_DEV_CRUISE);
            ptz::Send(msg);
        }
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_lbSpeed, m_editSpeed, m_tableTrace, m_lbTime, m_editName_2})
        w->setVisible(details);
    return 0;
}

void CPtzFuncSetWidgetEx::RefreshTableTouPresetInfo(int cruise)
{
    m_tableTrace->setRowCount(0);
    auto info = std::make_unique<RQ_TOUR_INFO>();
    std::memset(info.get(), 0, sizeof *info);
    CDataCenter::Instance()->GetTourPreset(m_key, cruise, *info);
    for (int i = 0; i < info->count && i < RQ_TOUR_PRESET_MAX; ++i)
        InsertPresetInfoToTableTour(info->presets[i]);
}

void CPtzFuncSetWidgetEx::InsertPresetInfoToTableTour(RQ_PRESET_INFO point)
{
    const int position = ptz::PointPosition(point);
    const int row = m_tableTrace->rowCount();
    m_tableTrace->insertRow(row);
    m_tableTrace->setItem(row, 0, new QTableWidgetItem(QString::number(point.preset)));
    m_tableTrace->setItem(row, 1, new QTableWidgetItem(QString::number(point.stayTime)));
    m_tableTrace->setItem(row, 2, new QTableWidgetItem(QString::number(point.speed)));
    m_tableTrace->setItem(row, 3, new QTableWidgetItem(QString::number(position)));
    m_currentPosition = position;
}

void CPtzFuncSetWidgetEx::DelPresetInfoInTableTour(int number, int position)
{
    for (int row = 0; row < m_tableTrace->rowCount();) {
        if (ptz::Cell(m_tableTrace, row, 0).toInt() != number) {
            ++row;
            continue;
        }
        if (position != -1) {
            if (ptz::Cell(m_tableTrace, row, 3).toInt() == position) {
                m_tableTrace->removeRow(row);
                m_currentPosition = position - 1;
                return;
            }
            ++row;
            continue;
        }
        m_tableTrace->removeRow(row);
    }
}

void CPtzFuncSetWidgetEx::ClearListTour()
{
    while (m_tableTrace->rowCount() > 0)
        m_tableTrace->removeRow(0);
}

void CPtzFuncSetWidgetEx::slot_OnbtnSetLeft()
{
    emit sig_btnClicked(42, 0);
}

void CPtzFuncSetWidgetEx::slot_OnBtnSetRight()
{
    emit sig_btnClicked(43, 0);
}

void CPtzFuncSetWidgetEx::slot_OnBtnStartSet()
{
    emit sig_btnClicked(46, 0);
}

void CPtzFuncSetWidgetEx::slot_OnBtnStopSet()
{
    emit sig_btnClicked(47, 0);
}

void CPtzFuncSetWidgetEx::slot_OnBtnAddpoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_ADD_DEV_POINT);
    msg.param = kAddPresetSpeed;
    msg.param2 = kAddPresetDwell;
    msg.value = m_spinPoint->value();
    ptz::PutPresetName(msg, m_editName->text(), m_spinPoint->value());
    ptz::Send(msg);
}

void CPtzFuncSetWidgetEx::slot_OnBtnDelpoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_DEL_DEV_POINT);
    msg.value = m_spinPoint->value();
    ptz::PutPresetName(msg, m_editName->text(), m_spinPoint->value());
    ptz::Send(msg);
}

void CPtzFuncSetWidgetEx::slot_OnBtnAddTracepoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_ADD_CRUISE_POINT);
    msg.param = m_spinTrace->value();
    msg.param2 = m_spinPoint2->value();
    msg.value = FieldValue(m_editName_2);
    msg.value2 = FieldValue(m_editSpeed);
    msg.value3 = m_tableTrace->rowCount();
    ptz::Send(msg);
}

void CPtzFuncSetWidgetEx::slot_OnBtnDelTracepoint()
{
    if (m_vendor == kFamilyTek && m_tableTrace->rowCount() != m_currentPosition + 1) {
        TipsDlg box;
        box.ExecWithStyle(ptz::Tr(QT_TR_NOOP("Tip.Error,You can only delete the last point!")), ptz::Tr(QT_TR_NOOP("Prompt")), true,
                          TIPS_WARNING);
        return;
    }
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_DEL_CRUISE_POINT);
    msg.param = m_spinTrace->value();
    msg.param2 = m_spinPoint2->value();
    msg.value3 = m_currentPosition;
    ptz::Send(msg);
}

void CPtzFuncSetWidgetEx::slot_OnBtnClearTrace()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_CLEAR_CRUISE);
    msg.param = m_spinTrace->value();
    ptz::Send(msg);
}

void CPtzFuncSetWidgetEx::slot_OnListSelected(int row, int)
{
    if (m_tableTrace->item(row, 0))
        m_spinPoint2->setValue(m_tableTrace->item(row, 0)->text().toInt());
    if (m_tableTrace->item(row, 1))
        m_editName_2->setText(m_tableTrace->item(row, 1)->text());
    if (m_tableTrace->item(row, 2))
        m_editSpeed->setText(m_tableTrace->item(row, 2)->text());
    if (m_tableTrace->item(row, 3))
        m_currentPosition = m_tableTrace->item(row, 3)->text().toInt();
}

void CPtzFuncSetWidgetEx::slot_OnTraceValueChanged(int value)
{
    RefreshTableTouPresetInfo(value);
}

bool CPtzFuncSetWidgetEx::IsOwn(const Inner_Msg &request) const
{
    if (request.parkKey != static_cast<uint32_t>(m_pane) || request.devId != static_cast<int64_t>(m_devId)
        || request.channel != m_channel)
        return false;
    switch (request.type) {
    case MSG_ADD_CRUISE_POINT:
    case MSG_DEL_CRUISE_POINT:
    case MSG_CLEAR_CRUISE:
        return request.param == m_spinTrace->value();
    default:
        return true;
    }
}

int CPtzFuncSetWidgetEx::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    if (response.result != 0 || !IsOwn(request))
        return 0;
    switch (request.type) {
    case MSG_QUERY_DEV_CRUISE:
        RefreshTableTouPresetInfo(m_spinTrace->value());
        break;
    case MSG_ADD_CRUISE_POINT: {
        RQ_PRESET_INFO point{};
        ptz::SetPointPosition(point, static_cast<int>(request.value3));
        point.preset = static_cast<uint8_t>(request.param2);
        point.speed = static_cast<uint8_t>(request.value2);
        point.stayTime = static_cast<uint8_t>(request.value);
        InsertPresetInfoToTableTour(point);
        break;
    }
    case MSG_DEL_CRUISE_POINT:
        DelPresetInfoInTableTour(request.param2, static_cast<int>(request.value3));
        break;
    case MSG_CLEAR_CRUISE:
        m_tableTrace->setRowCount(0);
        break;
    default:
        break;
    }
    return 0;
}
