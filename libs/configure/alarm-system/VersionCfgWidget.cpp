/*
 * Shows a fixed binary record from the device as a read-only table of eight rows.
 * kVersionRowFields ties each row to a label and a place in m_record; InitUi builds the rows with
 * empty value cells, and UpdatePages later decodes the record into those cells. The base class is
 * given the same buffer through m_pParam.
 */
#include "VersionCfgWidget.h"

#include "ui_VersionCfgWidget.h"

#include "PageHelpers.h"

#include <QTableWidget>

#include <cstdint>
#include <cstring>

namespace wdconf {
namespace {

// Row label keys, and where each row's value lies in the record.
struct VersionRowField {
    const char *key;
    int offset;
    int textBytes; // 0: an int32 count
};

// Rows stand in display order, not record order. By offset the fields join without gaps: 0+16 is
// 16, 16+256 is 272, 272+256 is 528, 528+32 is 560, and four int32 counts from there end at 576,
// the record size.
constexpr VersionRowField kVersionRowFields[kVersionRows] = {
    {QT_TR_NOOP("Config.ver.DevType"), 0, 16},
    {QT_TR_NOOP("Config.ver.version"), 272, 256},
    {QT_TR_NOOP("Config.ver.SerioNum"), 16, 256},
    {QT_TR_NOOP("Config.ver.BuildTime"), 528, 32},
    {QT_TR_NOOP("Config.ver.ByChnNum"), 568, 0},
    {QT_TR_NOOP("Config.ver.DigChnNum"), 572, 0},
    {QT_TR_NOOP("Config.ver.AlarmInNum"), 560, 0},
    {QT_TR_NOOP("Config.ver.AlarmOutNum"), 564, 0},
};

} // namespace

CVersionCfgWidget::CVersionCfgWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CVersionCfgWidget>())
{
    ConfSetUpForm(*m_ui, this);
}

CVersionCfgWidget::CVersionCfgWidget(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CVersionCfgWidget>())
{
    m_nCmd = code;
    ConfSetUpForm(*m_ui, this);
    // Needs the form built above; called from a constructor, it runs this class's InitUi even if a
    // subclass overrides it.
    InitUi();
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
}

CVersionCfgWidget::~CVersionCfgWidget() = default;

void CVersionCfgWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.VersionInfo"));
    verticalLayout->addWidget(m_ui->CVersionCfgWidget);
    QTableWidget *table = m_ui->m_tableWidget;
    table->setColumnCount(3);
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 250);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalHeaderLabels({ConfTr("Config.ver.Item"),
                                      ConfTr("Config.ver.News"), QString()});
    table->setRowCount(0);
    for (int r = 0; r < kVersionRows; ++r) {
        table->insertRow(r);
        table->setItem(r, 0, new QTableWidgetItem(ConfTr(kVersionRowFields[r].key)));
        table->setItem(r, 1, new QTableWidgetItem);
    }
}

void CVersionCfgWidget::UpdatePages()
{
    for (int r = 0; r < kVersionRows; ++r) {
        const VersionRowField &field = kVersionRowFields[r];
        const auto *at = reinterpret_cast<const char *>(m_record + field.offset);
        QString text;
        // A text within the field, whether or not the device ended it.
        if (field.textBytes > 0)
            text = ConfFieldText(at, field.textBytes);
        else
            text = QStringLiteral("%1").arg(ConfLoad<std::int32_t>(at));
        // Only the text changes, so repeated updates reuse the cells; a cell not yet made is
        // skipped.
        if (QTableWidgetItem *item = m_ui->m_tableWidget->item(r, 1))
            item->setText(text);
    }
}

} // namespace wdconf
