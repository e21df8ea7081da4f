/*
 * Lets the operator add presets and add, delete and list the points of a cruise on the channel
 * that SetInfo names. The buttons only send requests; rows change when OnCruisePointAdded or
 * OnCruisePointDeleted runs, or when a cruise is loaded. The table's fourth column keeps each
 * point's position, and m_currentPosition follows the row last inserted or clicked, because a
 * deletion sends that position along with the preset number.
 */
#include "PtzFuncSetWidgetEx.h"

#include "DataCenter.h"
#include "EladticTitle.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "PtzRequest.h"
#include "Seams.h"
#include "controls/TipsDlg.h"
#include "ui_PtzFuncSetWidgetEx.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <cstring>
#include <memory>

namespace {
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

CPtzFuncSetWidgetEx::CPtzFuncSetWidgetEx(QWidget *parent)
    : CPtzSetDialog(parent)
    , m_ui(std::make_unique<Ui_CPtzFuncSetWidgetEx>())
{
    // Runs first, since the lines below already use the form's widgets.
    SetUpForm(*m_ui);
    // The last column, the point's position, starts without width.
    m_ui->m_tableTrace->setColumnWidth(3, 0);
    m_ui->m_spinPoint2->setRange(1, ptz::kMaxPreset);
    m_ui->m_spinPoint2->setValue(1);
    // Dwell time and speed travel in one byte each.
    for (QLineEdit *edit : {m_ui->m_editName_2, m_ui->m_editSpeed}) {
        // Accepts 0 to 255 without leading zeros, so 256 and 007 are refused. An empty field
        // counts as unfinished typing and remains possible; FieldValue then reads it as 1.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9]")), edit));
        edit->setText(QStringLiteral("1"));
    }
    m_lbPreset->setChecked(true);
    m_lbTour->setChecked(true);
    FinishSetup();
    translations();

    ConnectOwnSlots(this);
    connect(m_tableTrace, &QTableWidget::cellClicked, this, &CPtzFuncSetWidgetEx::slot_OnListSelected);
}

CPtzFuncSetWidgetEx::~CPtzFuncSetWidgetEx() = default;

void CPtzFuncSetWidgetEx::translations()
{
    m_lbPointNum2->setText(Tr("PTZ.Preset"));
    m_tableTrace->setHorizontalHeaderLabels(
        {Tr("PTZ.Point No."), Tr("PTZ.StayTime"), Tr("PTZ.Speed"), Tr("PTZ.Point_No")});
}

// The table is filled from the store at once, and the device is asked only when its cruises are
// not cached yet.
int CPtzFuncSetWidgetEx::SetInfo(int pane, unsigned long devId, int channel)
{
    SetTarget(pane, devId, channel);
    const bool cruisesCached = CDataCenter::Instance()->IsTourGet(m_key);
    m_family = ptz::DeviceFamily(static_cast<int64_t>(devId));
    // The families whose cruises are read from the device.
    const bool details = m_family == PluginFamily::OtherMaker4 || m_family == PluginFamily::OtherMaker6;
    if (details) {
        RefreshTableTouPresetInfo(m_spinTrace->value());
        if (!cruisesCached)
            Ask(MSG_QUERY_DEV_CRUISE);
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_lbSpeed, m_ui->m_editSpeed, m_tableTrace, m_lbTime, m_ui->m_editName_2})
        w->setVisible(details);
    return 0;
}

void CPtzFuncSetWidgetEx::RefreshTableTouPresetInfo(int cruise)
{
    const std::unique_ptr<RQ_TOUR_INFO> info = TakeCruise(cruise);
    // Each insertion moves m_currentPosition, so after the loop it is the last point's, the one
    // that family 6 allows to be deleted.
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

// With position -1 every row of the preset goes; otherwise only the row that matches both. For
// presets 3, 7, 3 at positions 0, 1, 2, the call (3, 2) removes the last row and sets
// m_currentPosition to 1, while (3, -1) leaves just 7. The row index advances only past rows that
// stay, because removeRow moves the next one up.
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

void CPtzFuncSetWidgetEx::slot_OnBtnAddpoint()
{
    AddPreset(kAddPresetSpeed, kAddPresetDwell);
}

void CPtzFuncSetWidgetEx::slot_OnBtnAddTracepoint()
{
    if (!ptz::PaneIsLive(m_pane))
        return;
    // The row count serves as the new point's position, so positions start at 0 and a table of
    // three rows sends 3.
    CMonitorHandle::Instance()->AddCruisePoint(Target(), m_spinTrace->value(), m_ui->m_spinPoint2->value(),
                                               FieldValue(m_ui->m_editName_2), FieldValue(m_ui->m_editSpeed),
                                               m_tableTrace->rowCount());
}

void CPtzFuncSetWidgetEx::slot_OnBtnDelTracepoint()
{
    // Family 6 deletes only a cruise's last point.
    if (m_family == PluginFamily::OtherMaker6 && m_tableTrace->rowCount() != m_currentPosition + 1) {
        TipsDlg::Warn(nullptr, Tr("Tip.Error,You can only delete the last point!"), Tr("Prompt"));
        return;
    }
    if (!ptz::PaneIsLive(m_pane))
        return;
    CMonitorHandle::Instance()->DeleteCruisePoint(Target(), m_spinTrace->value(), m_ui->m_spinPoint2->value(),
                                                  m_currentPosition);
}

// Copies the clicked row into the input fields and takes its position from the zero-width column,
// so that a deletion then aims at this point. A cell without an item is skipped and leaves its
// field as it was.
void CPtzFuncSetWidgetEx::slot_OnListSelected(int row, int)
{
    if (m_tableTrace->item(row, 0))
        m_ui->m_spinPoint2->setValue(m_tableTrace->item(row, 0)->text().toInt());
    if (m_tableTrace->item(row, 1))
        m_ui->m_editName_2->setText(m_tableTrace->item(row, 1)->text());
    if (m_tableTrace->item(row, 2))
        m_ui->m_editSpeed->setText(m_tableTrace->item(row, 2)->text());
    if (m_tableTrace->item(row, 3))
        m_currentPosition = m_tableTrace->item(row, 3)->text().toInt();
}

void CPtzFuncSetWidgetEx::slot_OnTraceValueChanged(int value)
{
    RefreshTableTouPresetInfo(value);
}

// The record holds preset, speed and dwell in one byte each, so 256 would wrap to 0; the
// validators and the spin box range keep the dialog's own input within limits.
void CPtzFuncSetWidgetEx::OnCruisePointAdded(const CruisePoint &added)
{
    RQ_PRESET_INFO point{};
    ptz::SetPointPosition(point, static_cast<int>(added.position));
    point.preset = static_cast<uint8_t>(added.preset);
    point.speed = static_cast<uint8_t>(added.speed);
    point.stayTime = static_cast<uint8_t>(added.dwell);
    InsertPresetInfoToTableTour(point);
}

void CPtzFuncSetWidgetEx::OnCruisePointDeleted(int preset, int64_t position)
{
    DelPresetInfoInTableTour(preset, static_cast<int>(position));
}
