#include "PtzFunctionSetWidget.h"

#include "DataCenter.h"
#include "EladticTitle.h"
#include "InitLanguage.h"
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

CPtzFunctionSetWidget::CPtzFunctionSetWidget(QWidget *parent) : CPtzSetDialog(parent)
{
    BuildForm();
    m_spinSpeed->setRange(1, 15);
    m_spinSpeed->setValue(5);
    m_spinTime->setRange(1, 255);
    m_spinTime->setValue(10);
    ShowPresetPage();
    FinishSetup();
    translations();

    ConnectOwnSlots(this);
    connect(m_tablePoint, &QTableWidget::cellClicked, this, &CPtzFunctionSetWidget::slot_OnTablePointListSel);
    connect(m_lbPreset, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnPreset);
    connect(m_lbTour, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnTour);
}

CPtzFunctionSetWidget::~CPtzFunctionSetWidget() = default;

void CPtzFunctionSetWidget::BuildForm()
{
    m_back = Named<QWidget>(this, "CPtzFunctionSetWidgetback");
    m_back->resize(561, 400);
    m_back->setMaximumHeight(400);
    QFrame *frame = PopFrame(m_back, 0);
    frame->setMaximumHeight(400);
    auto *column = static_cast<QVBoxLayout *>(frame->layout());

    m_lbScanPattern = Named<QLabel>(frame, "m_lbScanPattern");
    m_lbScanPattern->setMinimumHeight(20);
    QWidget *scanHeader = Header(frame, "widget_3", m_lbScanPattern, "line_4");
    scanHeader->layout()->setContentsMargins(8, 0, 0, 0);
    column->addWidget(scanHeader);

    auto *scan = Named<QWidget>(frame, "m_widgetScan");
    auto *scanGrid = new QGridLayout(scan);
    scanGrid->setContentsMargins(15, 2, 9, 5);
    MakeScanControls(scan);
    scanGrid->addWidget(m_lbLineScan, 0, 0);
    scanGrid->addWidget(m_btnSetLeft, 0, 1);
    scanGrid->addWidget(m_btnSetRignt, 0, 2);
    scanGrid->setColumnMinimumWidth(3, 20);
    scanGrid->addWidget(m_lbPattern, 0, 4);
    scanGrid->addWidget(m_btnStartSet, 0, 5);
    scanGrid->addWidget(m_btnStopSet, 0, 6);
    scanGrid->setColumnStretch(7, 1);
    column->addWidget(scan);

    m_lbPreset = Named<CEladticTitle>(frame, "m_lbPreset");
    m_lbPreset->setFixedWidth(100);
    column->addWidget(Header(frame, "widget_2", m_lbPreset, "line_2"));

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

    m_lbTour = Named<CEladticTitle>(frame, "m_lbTour");
    m_lbTour->setMinimumWidth(100);
    m_lbTour->setMaximumWidth(150);
    column->addWidget(Header(frame, "widget", m_lbTour, "line"));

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
    QHBoxLayout *traceButtons = MakeCruiseButtons(m_widgetTrace);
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
    m_lbPointNum2->setText(Tr("PTZ.Point No."));
    m_tablePoint->setHorizontalHeaderLabels(
        {Tr("PTZ.Point No."), Tr("PTZ.PointName"), Tr("PTZ.StayTime"), Tr("PTZ.Speed")});
    m_tableTrace->setHorizontalHeaderLabels({Tr("PTZ.Point No."), Tr("PTZ.PointName"), QString()});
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
    SetTarget(pane, devId, channel);
    CDataCenter *store = CDataCenter::Instance();
    const bool presetsCached = store->IsPresetGet(m_key);
    const bool cruisesCached = store->IsTourGet(m_key);
    RefreshPresetInfo(static_cast<long>(devId), channel);
    if (ptz::DeviceFamily(static_cast<int64_t>(devId)) == PluginFamily::StandardProtocol)
        ShowPresetPage();
    if (!presetsCached)
        Ask(MSG_QUERY_DEV_POINT);
    RefreshTableTouPresetInfo(m_spinTrace->value());
    if (!cruisesCached)
        Ask(MSG_QUERY_DEV_CRUISE);
    return 0;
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
    const std::unique_ptr<RQ_TOUR_INFO> info = TakeCruise(cruise);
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

void CPtzFunctionSetWidget::slot_OnBtnAddpoint()
{
    AddPreset(m_spinSpeed->value(), m_spinTime->value());
}

void CPtzFunctionSetWidget::slot_OnBtnAddTracepoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    CMonitorHandle::Instance()->AddCruisePoint(Target(), m_spinTrace->value(), m_cmbPointNum->currentText().toInt());
}

void CPtzFunctionSetWidget::slot_OnBtnDelTracepoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    const int row = m_tableTrace->currentRow();
    if (row < 0 || !m_tableTrace->item(row, 0))
        return;
    CMonitorHandle::Instance()->DeleteCruisePoint(Target(), m_spinTrace->value(),
                                                  m_tableTrace->item(row, 0)->text().toInt());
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
    const std::optional<PluginFamily> family = ptz::DeviceFamily(static_cast<int64_t>(m_devId));
    if (!family)
        return;
    if (*family == PluginFamily::StandardProtocol) {
        // The title toggled itself on the press; the page stays.
        ShowPresetPage();
        return;
    }
    m_lbTour->setChecked(true);
    m_lbPreset->setChecked(false);
    m_widgetPreset->hide();
    m_widgetTrace->show();
}

void CPtzFunctionSetWidget::OnPresetsRead(int64_t devId, int channel)
{
    RefreshPresetInfo(static_cast<long>(devId), channel);
}

void CPtzFunctionSetWidget::OnPresetAdded(const RQ_PRESET_INFO &preset)
{
    InsertPresertInfo(preset);
}

void CPtzFunctionSetWidget::OnPresetDeleted(int preset)
{
    DelPresetInfo(preset);
}

void CPtzFunctionSetWidget::OnCruisePointAdded(const CruisePoint &point)
{
    RQ_PRESET_INFO cached{};
    if (ptz::CachedPreset(m_key, point.preset, cached))
        InsertPresetInfoToTableTour(cached);
}

void CPtzFunctionSetWidget::OnCruisePointDeleted(int preset, int64_t)
{
    // The device and the cache drop one point of that preset, the first;
    // the table drops the same one.
    DelPresetInfoInTableTour(preset, 0);
}
