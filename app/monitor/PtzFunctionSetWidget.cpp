#include "PtzFunctionSetWidget.h"

#include "DataCenter.h"
#include "EladticTitle.h"
#include "GlobalAppData.h"
#include "PictureButton.h"
#include "PtzRequest.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>
#include <memory>

using ptz::Named;

namespace {
constexpr int kFamilyOnvif = 1;
constexpr int kMaxPreset = 255; // one byte in the preset record
} // namespace

CPtzFunctionSetWidget::CPtzFunctionSetWidget(QWidget *parent) : CTitleDialog(parent)
{
    BuildForm();
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);

    m_spinPoint->setRange(1, kMaxPreset);
    m_spinPoint->setValue(1);
    m_spinSpeed->setRange(1, 15);
    m_spinSpeed->setValue(5);
    m_spinTime->setRange(1, 255);
    m_spinTime->setValue(10);
    m_spinTrace->setRange(1, 8);
    m_spinTrace->setValue(1);

    ShowPresetPage();
    QFont bold = m_lbScanPattern->font();
    bold.setWeight(QFont::Bold);
    m_lbScanPattern->setFont(bold);
    translations();
    setTitle(QString());

    connect(m_btnSetLeft, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnbtnSetLeft);
    connect(m_btnSetRignt, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnSetRight);
    connect(m_btnStartSet, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnStartSet);
    connect(m_btnStopSet, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnStopSet);
    connect(m_btnAddPoint, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnAddpoint);
    connect(m_btnDelPoint, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnDelpoint);
    connect(m_btnAddPoint_2, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnAddTracepoint);
    connect(m_btnDelPoint_2, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnDelTracepoint);
    connect(m_btnClear, &QAbstractButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnClearTrace);
    connect(m_spinTrace, &QSpinBox::valueChanged, this, &CPtzFunctionSetWidget::slot_OnTraceValueChanged);
    connect(m_tablePoint, &QTableWidget::cellClicked, this, &CPtzFunctionSetWidget::slot_OnTablePointListSel);
    connect(m_lbPreset, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnPreset);
    connect(m_lbTour, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnTour);
    hide();
}

CPtzFunctionSetWidget::~CPtzFunctionSetWidget() = default;

void CPtzFunctionSetWidget::BuildForm()
{
    m_back = Named<QWidget>(this, "CPtzFunctionSetWidgetback");
    m_back->resize(561, 400);
    m_back->setMaximumHeight(400);
    m_back->setStyleSheet(QStringLiteral("QToolButton{\nborder:0px;\n}\n"));
    auto *outer = new QVBoxLayout(m_back);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = Named<QFrame>(m_back, "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setMaximumHeight(400);
    frame->setStyleSheet(QStringLiteral("QFrame#frame{border-bottom:1px solid rgb(160,160,160);"
                                        "background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1,"
                                        "stop:0 rgba(253, 253, 253, 255), stop:1 rgba(230, 230, 230, 255));}"));
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);

    auto *scanHeader = Named<QWidget>(frame, "widget_3");
    auto *scanHeaderRow = new QHBoxLayout(scanHeader);
    scanHeaderRow->setContentsMargins(8, 0, 0, 0);
    m_lbScanPattern = Named<QLabel>(scanHeader, "m_lbScanPattern");
    m_lbScanPattern->setMinimumHeight(20);
    auto *line4 = Named<QFrame>(scanHeader, "line_4");
    line4->setFrameShape(QFrame::HLine);
    scanHeaderRow->addWidget(m_lbScanPattern);
    scanHeaderRow->addWidget(line4, 1);
    column->addWidget(scanHeader);

    auto *scan = Named<QWidget>(frame, "m_widgetScan");
    auto *scanGrid = new QGridLayout(scan);
    scanGrid->setContentsMargins(15, 2, 9, 5);
    m_lbLineScan = Named<QLabel>(scan, "m_lbLineScan");
    m_btnSetLeft = ptz::Button(scan, "m_btnSetLeft");
    m_btnSetRignt = ptz::Button(scan, "m_btnSetRignt");
    m_lbPattern = Named<QLabel>(scan, "m_lbPattern");
    m_btnStartSet = ptz::Button(scan, "m_btnStartSet");
    m_btnStopSet = ptz::Button(scan, "m_btnStopSet");
    scanGrid->addWidget(m_lbLineScan, 0, 0);
    scanGrid->addWidget(m_btnSetLeft, 0, 1);
    scanGrid->addWidget(m_btnSetRignt, 0, 2);
    scanGrid->setColumnMinimumWidth(3, 20);
    scanGrid->addWidget(m_lbPattern, 0, 4);
    scanGrid->addWidget(m_btnStartSet, 0, 5);
    scanGrid->addWidget(m_btnStopSet, 0, 6);
    scanGrid->setColumnStretch(7, 1);
    column->addWidget(scan);

    auto *presetHeader = Named<QWidget>(frame, "widget_2");
    auto *presetHeaderRow = new QHBoxLayout(presetHeader);
    m_lbPreset = Named<CEladticTitle>(presetHeader, "m_lbPreset");
    m_lbPreset->setFixedWidth(100);
    auto *line2 = Named<QFrame>(presetHeader, "line_2");
    line2->setFrameShape(QFrame::HLine);
    presetHeaderRow->addWidget(m_lbPreset);
    presetHeaderRow->addWidget(line2, 1);
    column->addWidget(presetHeader);

    m_widgetPreset = Named<QWidget>(frame, "m_widgetPreset");
    auto *presetGrid = new QGridLayout(m_widgetPreset);
    presetGrid->setContentsMargins(15, 0, 15, 0);
    m_lbPointNum = Named<QLabel>(m_widgetPreset, "m_lbPointNum");
    m_spinPoint = Named<QSpinBox>(m_widgetPreset, "m_spinPoint");
    m_lbPointName = Named<QLabel>(m_widgetPreset, "m_lbPointName");
    m_editName = Named<QLineEdit>(m_widgetPreset, "m_editName");
    m_btnAddPoint = ptz::Button(m_widgetPreset, "m_btnAddPoint");
    m_lbSpeed = Named<QLabel>(m_widgetPreset, "m_lbSpeed");
    m_spinSpeed = Named<QSpinBox>(m_widgetPreset, "m_spinSpeed");
    m_lbTime = Named<QLabel>(m_widgetPreset, "m_lbTime");
    m_spinTime = Named<QSpinBox>(m_widgetPreset, "m_spinTime");
    m_btnDelPoint = ptz::Button(m_widgetPreset, "m_btnDelPoint");
    m_tablePoint = ptz::Table(m_widgetPreset, "m_tablePoint", {150, 150, 100, 100});
    m_tablePoint->setMaximumSize(620, 220);
    presetGrid->addWidget(m_lbPointNum, 0, 0);
    presetGrid->addWidget(m_spinPoint, 0, 1);
    presetGrid->addWidget(m_lbPointName, 0, 2);
    presetGrid->addWidget(m_editName, 0, 3);
    presetGrid->addWidget(m_btnAddPoint, 0, 4);
    presetGrid->addWidget(m_lbSpeed, 1, 0);
    presetGrid->addWidget(m_spinSpeed, 1, 1);
    presetGrid->addWidget(m_lbTime, 1, 2);
    presetGrid->addWidget(m_spinTime, 1, 3);
    presetGrid->addWidget(m_btnDelPoint, 1, 4);
    presetGrid->addWidget(m_tablePoint, 2, 0, 1, 5);
    column->addWidget(m_widgetPreset);

    auto *tourHeader = Named<QWidget>(frame, "widget");
    auto *tourHeaderRow = new QHBoxLayout(tourHeader);
    m_lbTour = Named<CEladticTitle>(tourHeader, "m_lbTour");
    m_lbTour->setMinimumWidth(100);
    m_lbTour->setMaximumWidth(150);
    auto *line = Named<QFrame>(tourHeader, "line");
    line->setFrameShape(QFrame::HLine);
    tourHeaderRow->addWidget(m_lbTour);
    tourHeaderRow->addWidget(line, 1);
    column->addWidget(tourHeader);

    m_widgetTrace = Named<QWidget>(frame, "m_widgetTrace");
    auto *trace = new QVBoxLayout(m_widgetTrace);
    auto *traceRow = new QHBoxLayout;
    m_lbTraceNm = Named<QLabel>(m_widgetTrace, "m_lbTraceNm");
    m_spinTrace = Named<QSpinBox>(m_widgetTrace, "m_spinTrace");
    m_lbPointNum2 = Named<QLabel>(m_widgetTrace, "m_lbPointNum2");
    m_cmbPointNum = Named<QComboBox>(m_widgetTrace, "m_cmbPointNum");
    traceRow->addWidget(m_lbTraceNm);
    traceRow->addWidget(m_spinTrace);
    traceRow->addWidget(m_lbPointNum2);
    traceRow->addWidget(m_cmbPointNum);
    traceRow->addStretch(1);
    auto *traceButtons = new QHBoxLayout;
    m_btnClear = ptz::Button(m_widgetTrace, "m_btnClear");
    m_btnAddPoint_2 = ptz::Button(m_widgetTrace, "m_btnAddPoint_2");
    m_btnDelPoint_2 = ptz::Button(m_widgetTrace, "m_btnDelPoint_2");
    traceButtons->addWidget(m_btnClear);
    traceButtons->addWidget(m_btnAddPoint_2);
    traceButtons->addWidget(m_btnDelPoint_2);
    traceButtons->addStretch(1);
    m_tableTrace = ptz::Table(m_widgetTrace, "m_tableTrace", {100, 100, 100});
    m_tableTrace->setMinimumWidth(500);
    m_tableTrace->setMaximumSize(650, 220);
    trace->addLayout(traceRow);
    trace->addLayout(traceButtons);
    trace->addWidget(m_tableTrace);
    column->addWidget(m_widgetTrace);

    bodyLayout()->addWidget(m_back);
}

void CPtzFunctionSetWidget::translations()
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
    m_lbPointNum2->setText(Tr(QT_TR_NOOP("PTZ.Point No.")));
    m_btnClear->setText(Tr(QT_TR_NOOP("PTZ.Clear")));
    m_tablePoint->setHorizontalHeaderLabels(
        {Tr(QT_TR_NOOP("PTZ.Point No.")), Tr(QT_TR_NOOP("PTZ.PointName")), Tr(QT_TR_NOOP("PTZ.StayTime")), Tr(QT_TR_NOOP("PTZ.Speed"))});
    m_tableTrace->setHorizontalHeaderLabels({Tr(QT_TR_NOOP("PTZ.Point No.")), Tr(QT_TR_NOOP("PTZ.PointName")), QString()});
}

void CPtzFunctionSetWidget::ShowPresetPage()
{
    m_widgetPreset->show();
    m_widgetTrace->hide();
    m_lbPreset->setChecked(true);
    m_lbTour->setChecked(false);
}

int CPtzFunctionSetWidget::SetInfo(int pane, unsigned long devId, int channel)
{
    m_pane = pane;
    m_devId = devId;
    m_channel = channel;
    m_key = ChannelKey(static_cast<int64_t>(devId), channel);
    CDataCenter *store = CDataCenter::Instance();
    const bool presetsCached = store->IsPresetGet(m_key);
    const bool cruisesCached = store->IsTourGet(m_key);
    RefreshPresetInfo(static_cast<long>(devId), channel);
    if (ptz::DeviceFamily(static_cast<int64_t>(devId)) == kFamilyOnvif)
        ShowPresetPage();
    if (!presetsCached) {
        Inner_Msg msg = Request(MSG_QUERY_DEV_POINT);
        ptz::Send(msg);
    }
    RefreshTableTouPresetInfo(m_spinTrace->value());
    if (!cruisesCached) {
        Inner_Msg msg = Request(MSG_QUERY_DEV_CRUISE);
        ptz::Send(msg);
    }
    return 0;
}

Inner_Msg CPtzFunctionSetWidget::Request(int type) const
{
    return ptz::NewRequest(type, m_pane, static_cast<int64_t>(m_devId), m_channel);
}

void CPtzFunctionSetWidget::RefreshPresetInfo(long devId, int channel)
{
    m_tablePoint->setRowCount(0);
    m_cmbPointNum->clear();
    auto schedule = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    std::memset(schedule.get(), 0, sizeof *schedule);
    if (!CDataCenter::Instance()->GetPresetInfo(ChannelKey(devId, channel), *schedule))
        return;
    for (uint64_t i = 0; i < schedule->count && i < RQ_PRESET_SCHEDULE_MAX; ++i)
        InsertPresertInfo(schedule->presets[i]);
}

void CPtzFunctionSetWidget::InsertPresertInfo(RQ_PRESET_INFO preset)
{
    const QString number = QString::number(preset.preset);
    const QString name = ptz::PresetName(preset);
    bool matched = false;
    for (int row = 0; row < m_tablePoint->rowCount(); ++row) {
        if (ptz::Cell(m_tablePoint, row, 0).toInt() != preset.preset)
            continue;
        m_tablePoint->setItem(row, 1, new QTableWidgetItem(name));
        m_tablePoint->setItem(row, 2, new QTableWidgetItem(QString::number(preset.stayTime)));
        m_tablePoint->setItem(row, 3, new QTableWidgetItem(QString::number(preset.speed)));
        matched = true;
    }
    if (matched)
        return;
    const int row = m_tablePoint->rowCount();
    m_tablePoint->insertRow(row);
    m_tablePoint->setItem(row, 0, new QTableWidgetItem(number));
    m_tablePoint->setItem(row, 1, new QTableWidgetItem(name));
    m_tablePoint->setItem(row, 2, new QTableWidgetItem(QString::number(preset.stayTime)));
    m_tablePoint->setItem(row, 3, new QTableWidgetItem(QString::number(preset.speed)));
    m_cmbPointNum->addItem(number);
}

void CPtzFunctionSetWidget::DelPresetInfo(int number)
{
    for (int row = 0; row < m_tablePoint->rowCount(); ++row) {
        if (ptz::Cell(m_tablePoint, row, 0).toInt() == number) {
            m_tablePoint->removeRow(row);
            break;
        }
    }
    for (int i = 0; i < m_cmbPointNum->count(); ++i) {
        if (m_cmbPointNum->itemText(i).toInt() == number) {
            m_cmbPointNum->removeItem(i);
            break;
        }
    }
    DelPresetInfoInTableTour(number, -1);
}

void CPtzFunctionSetWidget::RefreshTableTouPresetInfo(int cruise)
{
    m_tableTrace->setRowCount(0);
    auto info = std::make_unique<RQ_TOUR_INFO>();
    std::memset(info.get(), 0, sizeof *info);
    CDataCenter *store = CDataCenter::Instance();
    store->GetTourPreset(m_key, cruise, *info);
    for (int i = 0; i < info->count && i < RQ_TOUR_PRESET_MAX; ++i) {
        RQ_PRESET_INFO cached{};
        if (ptz::CachedPreset(m_key, info->presets[i].preset, cached))
            InsertPresetInfoToTableTour(cached);
    }
}

void CPtzFunctionSetWidget::InsertPresetInfoToTableTour(RQ_PRESET_INFO preset)
{
    const int row = m_tableTrace->rowCount();
    m_tableTrace->insertRow(row);
    m_tableTrace->setItem(row, 0, new QTableWidgetItem(QString::number(preset.preset)));
    m_tableTrace->setItem(row, 1, new QTableWidgetItem(ptz::PresetName(preset)));
}

void CPtzFunctionSetWidget::DelPresetInfoInTableTour(int number, int position)
{
    for (int row = 0; row < m_tableTrace->rowCount();) {
        if (ptz::Cell(m_tableTrace, row, 0).toInt() == number) {
            m_tableTrace->removeRow(row);
            if (position != -1)
                return;
            continue;
        }
        ++row;
    }
}

void CPtzFunctionSetWidget::ClearListPoint()
{
    while (m_tablePoint->rowCount() > 0)
        m_tablePoint->removeRow(0);
}

void CPtzFunctionSetWidget::ClearCmbPoint()
{
    while (m_cmbPointNum->count() > 0)
        m_cmbPointNum->removeItem(0);
}

void CPtzFunctionSetWidget::ClearListTour()
{
    while (m_tableTrace->rowCount() > 0)
        m_tableTrace->removeRow(0);
}

void CPtzFunctionSetWidget::slot_OnbtnSetLeft()
{
    emit sig_btnClicked(42, 0);
}

void CPtzFunctionSetWidget::slot_OnBtnSetRight()
{
    emit sig_btnClicked(43, 0);
}

void CPtzFunctionSetWidget::slot_OnBtnStartSet()
{
    emit sig_btnClicked(46, 0);
}

void CPtzFunctionSetWidget::slot_OnBtnStopSet()
{
    emit sig_btnClicked(47, 0);
}

void CPtzFunctionSetWidget::slot_OnBtnAddpoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_ADD_DEV_POINT);
    msg.value = m_spinPoint->value();
    msg.param = m_spinSpeed->value();
    msg.param2 = m_spinTime->value();
    ptz::PutPresetName(msg, m_editName->text(), m_spinPoint->value());
    ptz::Send(msg);
}

void CPtzFunctionSetWidget::slot_OnBtnDelpoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_DEL_DEV_POINT);
    msg.value = m_spinPoint->value();
    ptz::PutPresetName(msg, m_editName->text(), m_spinPoint->value());
    ptz::Send(msg);
}

void CPtzFunctionSetWidget::slot_OnBtnAddTracepoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_ADD_CRUISE_POINT);
    msg.param = m_spinTrace->value();
    msg.param2 = m_cmbPointNum->currentText().toInt();
    ptz::Send(msg);
}

void CPtzFunctionSetWidget::slot_OnBtnDelTracepoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    const int row = m_tableTrace->currentRow();
    if (row < 0 || !m_tableTrace->item(row, 0))
        return;
    Inner_Msg msg = Request(MSG_DEL_CRUISE_POINT);
    msg.param = m_spinTrace->value();
    msg.param2 = m_tableTrace->item(row, 0)->text().toInt();
    ptz::Send(msg);
}

void CPtzFunctionSetWidget::slot_OnBtnClearTrace()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    Inner_Msg msg = Request(MSG_CLEAR_CRUISE);
    msg.param = m_spinTrace->value();
    ptz::Send(msg);
}

void CPtzFunctionSetWidget::slot_OnTraceValueChanged(int value)
{
    RefreshTableTouPresetInfo(value);
}

void CPtzFunctionSetWidget::slot_OnTablePointListSel(int row, int)
{
    if (!m_tablePoint->item(row, 0) || !m_tablePoint->item(row, 1))
        return;
    m_spinPoint->setValue(m_tablePoint->item(row, 0)->text().toInt());
    m_editName->setText(m_tablePoint->item(row, 1)->text());
}

void CPtzFunctionSetWidget::slot_OnBtnPreset()
{
    ShowPresetPage();
}

void CPtzFunctionSetWidget::slot_OnBtnTour()
{
    const int family = ptz::DeviceFamily(static_cast<int64_t>(m_devId));
    if (family < 0)
        return;
    if (family == kFamilyOnvif) {
        // The title toggled itself on the press; the page stays.
        ShowPresetPage();
        return;
    }
    m_lbTour->setChecked(true);
    m_lbPreset->setChecked(false);
    m_widgetPreset->hide();
    m_widgetTrace->show();
}

bool CPtzFunctionSetWidget::IsOwn(const Inner_Msg &request) const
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

int CPtzFunctionSetWidget::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    if (response.result != 0 || !IsOwn(request))
        return 0;
    switch (request.type) {
    case MSG_QUERY_DEV_POINT:
        RefreshPresetInfo(static_cast<long>(request.devId), request.channel);
        break;
    case MSG_ADD_DEV_POINT: {
        RQ_PRESET_INFO preset{};
        preset.channel = static_cast<uint16_t>(request.channel);
        preset.preset = static_cast<uint8_t>(request.value);
        preset.speed = static_cast<uint8_t>(request.param);
        preset.stayTime = static_cast<uint8_t>(request.param2);
        std::memcpy(preset.name, request.text, sizeof preset.name - 1);
        InsertPresertInfo(preset);
        break;
    }
    case MSG_DEL_DEV_POINT:
        DelPresetInfo(static_cast<int>(request.value));
        break;
    case MSG_QUERY_DEV_CRUISE:
        RefreshTableTouPresetInfo(m_spinTrace->value());
        break;
    case MSG_ADD_CRUISE_POINT: {
        RQ_PRESET_INFO cached{};
        if (ptz::CachedPreset(m_key, request.param2, cached))
            InsertPresetInfoToTableTour(cached);
        break;
    }
    case MSG_DEL_CRUISE_POINT:
        DelPresetInfoInTableTour(request.param2, -1);
        break;
    case MSG_CLEAR_CRUISE:
        m_tableTrace->setRowCount(0);
        break;
    default:
        break;
    }
    return 0;
}
