/*
 * Shows a channel's presets on one page and the points of one cruise on the other. SetInfo binds
 * the dialog to a channel, fills both tables from the store's cache and asks for whichever list
 * was not cached. The add and delete slots send requests and leave the tables alone; the rows
 * change when the base class passes a successful answer to the On... handlers. Cruise rows take
 * their number and name from the preset cache, so a cruise point can be shown once its preset is
 * cached.
 */
#include "PtzFunctionSetWidget.h"

#include "DataCenter.h"
#include "EladticTitle.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "PtzRequest.h"
#include "ui_PtzFunctionSetWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <cstring>
#include <memory>

CPtzFunctionSetWidget::CPtzFunctionSetWidget(QWidget *parent)
    : CPtzSetDialog(parent)
    , m_ui(std::make_unique<Ui_CPtzFunctionSetWidget>())
{
    // Has to come first: the base's control pointers are null until SetUpForm takes them from the
    // form, and the calls below use them.
    SetUpForm(*m_ui);
    // The preset table's first two columns are wider than a header's default.
    m_ui->m_tablePoint->setColumnWidth(0, 150);
    m_ui->m_tablePoint->setColumnWidth(1, 150);
    m_ui->m_spinSpeed->setRange(1, 15);
    m_ui->m_spinSpeed->setValue(5);
    // The dwell time ends up in one byte of the preset record, and 255 is the largest value that
    // byte holds.
    m_ui->m_spinTime->setRange(1, 255);
    m_ui->m_spinTime->setValue(10);
    ShowPresetPage();
    FinishSetup();
    translations();

    // Connected after FinishSetup on purpose. Setting the range and value of m_spinTrace there can
    // emit valueChanged, which would otherwise read a cruise from the cache before SetInfo has
    // given the dialog a channel.
    ConnectOwnSlots(this);
    connect(m_ui->m_tablePoint, &QTableWidget::cellClicked, this, &CPtzFunctionSetWidget::slot_OnTablePointListSel);
    connect(m_lbPreset, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnPreset);
    connect(m_lbTour, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnTour);
}

CPtzFunctionSetWidget::~CPtzFunctionSetWidget() = default;

void CPtzFunctionSetWidget::translations()
{
    m_lbPointNum2->setText(Tr("PTZ.Point No."));
    m_ui->m_tablePoint->setHorizontalHeaderLabels(
        {Tr("PTZ.Point No."), Tr("PTZ.PointName"), Tr("PTZ.StayTime"), Tr("PTZ.Speed")});
    // The third header is blank because this dialog fills just the first two columns of a cruise
    // row.
    m_tableTrace->setHorizontalHeaderLabels({Tr("PTZ.Point No."), Tr("PTZ.PointName"), QString()});
}

void CPtzFunctionSetWidget::ShowPresetPage()
{
    m_ui->m_widgetPreset->show();
    m_ui->m_widgetTrace->hide();
    // Both titles are set explicitly because a click toggles the title by itself; a second click
    // on the current page's title would otherwise leave it unchecked.
    m_lbPreset->setChecked(true);
    m_lbTour->setChecked(false);
}

int CPtzFunctionSetWidget::SetInfo(int pane, unsigned long devId, int channel)
{
    // Sets m_key, which the cache lookups below depend on.
    SetTarget(pane, devId, channel);
    CDataCenter *store = CDataCenter::Instance();
    // Both flags are read before the tables are filled, because the message thread may fill the
    // cache meanwhile. In this order the worst case is one needless query; checked afterwards, a
    // list that arrived in between would be neither shown nor asked for.
    const bool presetsCached = store->IsPresetGet(m_key);
    const bool cruisesCached = store->IsTourGet(m_key);
    RefreshPresetInfo(static_cast<long>(devId), channel);
    // The dialog may still stand on the cruise page from an earlier channel, and slot_OnBtnTour
    // keeps Onvif devices off that page.
    if (ptz::DeviceFamily(static_cast<int64_t>(devId)) == PluginFamily::Onvif)
        ShowPresetPage();
    // Presets are asked for ahead of cruises, since cruise rows are built from cached presets.
    if (!presetsCached)
        Ask(MSG_QUERY_DEV_POINT);
    RefreshTableTouPresetInfo(m_spinTrace->value());
    if (!cruisesCached)
        Ask(MSG_QUERY_DEV_CRUISE);
    return 0;
}

void CPtzFunctionSetWidget::RefreshPresetInfo(long devId, int channel)
{
    m_ui->m_tablePoint->setRowCount(0);
    m_ui->m_cmbPointNum->clear();
    auto schedule = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    std::memset(schedule.get(), 0, sizeof *schedule);
    if (!CDataCenter::Instance()->GetPresetInfo(ChannelKey(devId, channel), *schedule))
        return;
    // The count comes with the record, so it is also held to the array's capacity.
    for (uint64_t i = 0; i < schedule->count && i < RQ_PRESET_SCHEDULE_MAX; ++i)
        InsertPresertInfo(schedule->presets[i]);
}

// Keeps one row and one combo box entry per preset number. If preset 5 is listed, storing it again
// replaces its name, dwell and speed cells and leaves the combo box alone; an unlisted preset 9
// gets a new last row and a new entry. Rows follow the order of insertion, not the number.
void CPtzFunctionSetWidget::InsertPresertInfo(RQ_PRESET_INFO preset)
{
    QTableWidget *table = m_ui->m_tablePoint;
    const QString number = QString::number(preset.preset);
    const QString name = ptz::PresetName(preset);
    bool matched = false;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (ptz::Cell(table, row, 0).toInt() != preset.preset)
            continue;
        table->setItem(row, 1, new QTableWidgetItem(name));
        table->setItem(row, 2, new QTableWidgetItem(QString::number(preset.stayTime)));
        table->setItem(row, 3, new QTableWidgetItem(QString::number(preset.speed)));
        matched = true;
    }
    if (matched)
        return;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(number));
    table->setItem(row, 1, new QTableWidgetItem(name));
    table->setItem(row, 2, new QTableWidgetItem(QString::number(preset.stayTime)));
    table->setItem(row, 3, new QTableWidgetItem(QString::number(preset.speed)));
    m_ui->m_cmbPointNum->addItem(number);
}

// Takes the preset out of the list, the combo box and the cruise shown. One removal is enough in
// the first two, because InsertPresertInfo keeps numbers unique there.
void CPtzFunctionSetWidget::DelPresetInfo(int number)
{
    QTableWidget *table = m_ui->m_tablePoint;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (ptz::Cell(table, row, 0).toInt() == number) {
            table->removeRow(row);
            break;
        }
    }
    QComboBox *points = m_ui->m_cmbPointNum;
    for (int i = 0; i < points->count(); ++i) {
        if (points->itemText(i).toInt() == number) {
            points->removeItem(i);
            break;
        }
    }
    // A cruise may hold the same preset several times; -1 removes all of its rows.
    DelPresetInfoInTableTour(number, -1);
}

void CPtzFunctionSetWidget::RefreshTableTouPresetInfo(int cruise)
{
    const std::unique_ptr<RQ_TOUR_INFO> info = TakeCruise(cruise);
    for (int i = 0; i < info->count && i < RQ_TOUR_PRESET_MAX; ++i) {
        RQ_PRESET_INFO cached{};
        // A point whose preset is not cached gets no row. With points 3, 7, 3 and just preset 3
        // cached, the table has two rows, so a row index is not a point's position in the cruise.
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

// The position is compared with -1 and not used as an index: -1 removes every row of the preset,
// any other value just the first. From rows 4, 4, 6, deleting 4 leaves 6 with -1, and 4, 6 with 0.
void CPtzFunctionSetWidget::DelPresetInfoInTableTour(int number, int position)
{
    for (int row = 0; row < m_tableTrace->rowCount();) {
        if (ptz::Cell(m_tableTrace, row, 0).toInt() == number) {
            m_tableTrace->removeRow(row);
            if (position != -1)
                return;
            // The next row has moved up into this index, so the index must not advance.
            continue;
        }
        ++row;
    }
}

void CPtzFunctionSetWidget::ClearListPoint()
{
    while (m_ui->m_tablePoint->rowCount() > 0)
        m_ui->m_tablePoint->removeRow(0);
}

void CPtzFunctionSetWidget::ClearCmbPoint()
{
    while (m_ui->m_cmbPointNum->count() > 0)
        m_ui->m_cmbPointNum->removeItem(0);
}

void CPtzFunctionSetWidget::slot_OnBtnAddpoint()
{
    AddPreset(m_ui->m_spinSpeed->value(), m_ui->m_spinTime->value());
}

void CPtzFunctionSetWidget::slot_OnBtnAddTracepoint()
{
    // The pane can stop showing live video while the dialog is open, so this is checked at the
    // press.
    if (!ptz::PaneIsLive(m_pane))
        return;
    CMonitorHandle::Instance()->AddCruisePoint(Target(), m_spinTrace->value(),
                                               m_ui->m_cmbPointNum->currentText().toInt());
}

void CPtzFunctionSetWidget::slot_OnBtnDelTracepoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    const int row = m_tableTrace->currentRow();
    // With no row selected currentRow is -1, and nothing is sent.
    if (row < 0 || !m_tableTrace->item(row, 0))
        return;
    CMonitorHandle::Instance()->DeleteCruisePoint(Target(), m_spinTrace->value(),
                                                  m_tableTrace->item(row, 0)->text().toInt());
}

void CPtzFunctionSetWidget::slot_OnTraceValueChanged(int value)
{
    RefreshTableTouPresetInfo(value);
}

// Copies the clicked preset into the edit controls, from which the add and delete requests take
// their number and name. A preset without a name shows its number, so clicking unnamed preset 12
// puts "12" in the name field.
void CPtzFunctionSetWidget::slot_OnTablePointListSel(int row, int)
{
    const QTableWidget *table = m_ui->m_tablePoint;
    if (!table->item(row, 0) || !table->item(row, 1))
        return;
    m_spinPoint->setValue(table->item(row, 0)->text().toInt());
    m_editName->setText(table->item(row, 1)->text());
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
    if (*family == PluginFamily::Onvif) {
        // The title toggled itself on the press; the page stays.
        ShowPresetPage();
        return;
    }
    m_lbTour->setChecked(true);
    m_lbPreset->setChecked(false);
    m_ui->m_widgetPreset->hide();
    m_ui->m_widgetTrace->show();
}

void CPtzFunctionSetWidget::OnPresetsRead(int64_t devId, int channel)
{
    // The answer names just the channel; the presets themselves are read again from the store's
    // cache.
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
