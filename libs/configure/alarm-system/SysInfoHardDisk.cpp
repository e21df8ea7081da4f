/*
 * Fills two tables from one disk record of the device: type, capacities and status of each
 * partition, and the time span of its recordings. SetParamToWnd writes both tables together, so a
 * row stands for the same partition in either, below a row 0 that stands for all disks. The button
 * switches which table is visible without reading anything again. A click in either table goes
 * through SelectRow, which reads the disk and partition numbers back out of the label text and
 * hands the disk to CheckButton for the radio indicators.
 */
#include "SysInfoHardDisk.h"

#include "ui_SysInfoHardDisk.h"

#include "Configure.h"
#include "PageHelpers.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <cstdio>
#include <cstdint>
#include <cstring>

namespace wdconf {
namespace {

QString HardDiskCapacity(long long mb)
{
    char text[64] = {};
    Capa2Str(text, mb, 1);
    return QString::fromLatin1(text);
}

void HardDiskCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

void CSysInfoHardDisk::SetUpForm()
{
    ConfSetUpForm(*m_ui, this);
    m_radios = {m_ui->radioButton_1, m_ui->radioButton_2, m_ui->radioButton_3, m_ui->radioButton_4,
                m_ui->radioButton_5, m_ui->radioButton_6, m_ui->radioButton_7, m_ui->radioButton_8};
}

CSysInfoHardDisk::CSysInfoHardDisk(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CSysInfoHardDisk>())
{
    SetUpForm();
}

CSysInfoHardDisk::CSysInfoHardDisk(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CSysInfoHardDisk>())
{
    m_selectedDisk = -1;
    m_selectedPartition = -1;
    m_nCmd = code;
    m_timeView = false;
    SetUpForm();
    InitUi();
    // m_pParam points into the vector's storage, so m_record must keep this size from here on; a
    // reallocation would leave the pointer dangling.
    m_record.assign(kDiskRecordBytes, 0);
    m_pParam = m_record.data();
}

CSysInfoHardDisk::~CSysInfoHardDisk() = default;

// Zeroes the bytes in place and keeps the size, so m_pParam stays valid.
void CSysInfoHardDisk::InitData()
{
    std::fill(m_record.begin(), m_record.end(), 0);
}

void CSysInfoHardDisk::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.HardInfo"));
    m_ui->label->setText(ConfTr("Config.No."));
    verticalLayout->addWidget(m_ui->widget);
    QTableWidget *disk = m_ui->m_listDisk;
    disk->setColumnCount(5);
    disk->setRowCount(0);
    const int diskWidths[4] = {50, 80, 100, 100};
    for (int c = 0; c < 4; ++c)
        disk->setColumnWidth(c, diskWidths[c]);
    disk->setHorizontalHeaderLabels({ConfTr("Config.HDDInfo.IndexNo"), ConfTr("Config.HDDInfo.Type"),
                                     ConfTr("Config.HDDInfo.TotalCapacity"),
                                     ConfTr("Config.HDDInfo.RemainCapacity"),
                                     ConfTr("Config.HDDInfo.Status")});
    QTableWidget *time = m_ui->m_listTime;
    time->setColumnCount(3);
    time->setRowCount(0);
    time->setColumnWidth(0, 50);
    time->setColumnWidth(1, 80);
    time->setHorizontalHeaderLabels({ConfTr("Config.HDDInfo.IndexNo"), ConfTr("Config.HDDInfo.StartTime"),
                                     ConfTr("Config.HDDInfo.EndTime")});
    for (QTableWidget *table : {disk, time}) {
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_indicators = new QButtonGroup(this);
    // The button id is the zero-based disk number, by which CheckButton looks the button up. The
    // buttons are disabled because they show the selection and take no clicks.
    for (int i = 0; i < kDiskMaxDisks; ++i) {
        m_indicators->addButton(m_radios[i], i);
        m_radios[i]->setEnabled(false);
    }
    m_indicators->setExclusive(true);
    disk->show();
    time->hide();
    m_ui->m_bBtnChange->setText(ConfTr("Config.HDDInfo.InfoRecordTime"));
    connect(m_ui->m_bBtnChange, &QPushButton::clicked, this, &CSysInfoHardDisk::slot_btnChange);
    connect(disk, &QTableWidget::cellClicked, this, &CSysInfoHardDisk::slot_listDiskItemClicked);
    connect(time, &QTableWidget::cellClicked, this, &CSysInfoHardDisk::slot_listTimeItemClicked);
}

bool CSysInfoHardDisk::SetParamToWnd()
{
    QTableWidget *disk = m_ui->m_listDisk;
    QTableWidget *time = m_ui->m_listTime;
    for (QTableWidget *table : {disk, time}) {
        table->clearContents();
        // Clearing the contents leaves the row count as it was, so it is cut here to the single
        // sum row; partition rows follow from row 1.
        table->setRowCount(1);
        HardDiskCell(table, 0, 0, ConfTr("Config.OneClick.All"));
    }
    HardDiskCell(disk, 0, 1, QStringLiteral("-"));
    // 64-bit sums: eight disks of two partitions overflow 32 bits of MB.
    long long totalMb = 0;
    long long freeMb = 0;
    const unsigned char *record = m_record.data();
    int row = 1;
    const int disks = DiskCount(record);
    for (int d = 0; d < disks; ++d) {
        const unsigned char *entry = DiskEntry(record, d);
        const int number = ConfLoad<std::int32_t>(entry);
        const int partitions = DiskPartitionCount(entry);
        for (int p = 0; p < partitions; ++p, ++row) {
            const unsigned char *part = DiskPartition(entry, p);
            const int type = ConfLoad<std::int32_t>(part + kPartType);
            // Capacities are read as unsigned, so a value above 2147483647 MB does not turn
            // negative when widened for the sums.
            std::uint32_t total = 0, free = 0;
            std::memcpy(&total, part + kPartTotalMb, 4);
            std::memcpy(&free, part + kPartFreeMb, 4);
            // SelectRow parses this label, so its form is part of the selection logic. Disk number
            // 2 with partition index 0 reads 3-1; the number is widened before 1 is added so that
            // the largest 32-bit value does not overflow.
            const QString label = QStringLiteral("%1-%2").arg(static_cast<long long>(number) + 1).arg(p + 1);
            disk->insertRow(row);
            time->insertRow(row);
            HardDiskCell(disk, row, 0, label);
            HardDiskCell(disk, row, 1, DiskTypeText(type));
            HardDiskCell(disk, row, 2, HardDiskCapacity(total));
            HardDiskCell(disk, row, 3, HardDiskCapacity(free));
            HardDiskCell(disk, row, 4, DiskStatusText(ConfLoad<std::int32_t>(part + kPartStatus)));
            HardDiskCell(time, row, 0, label);
            HardDiskCell(time, row, 1, DiskTimeText(part + kPartStartDate, part + kPartStartTime));
            HardDiskCell(time, row, 2, DiskTimeText(part + kPartEndDate, part + kPartEndTime));
            totalMb += total;
            // Each partition counts towards the total, but free space counts only for these two
            // types. A read-write partition of 1000 MB with 400 free beside one of another type of
            // 500 MB with 100 free gives 1500 total and 400 remaining.
            if (type == kPartReadWrite || type == kPartSnapshot)
                freeMb += free;
        }
    }
    m_selectedDisk = -1;
    HardDiskCell(disk, 0, 2, HardDiskCapacity(totalMb));
    HardDiskCell(disk, 0, 3, HardDiskCapacity(freeMb));
    return true;
}

// m_timeView still holds the view being left while the text and visibility are set, which is why
// it is flipped last. The button names the view it leads to, so on leaving the disk table it
// offers types and capacities.
void CSysInfoHardDisk::slot_btnChange()
{
    m_ui->m_bBtnChange->setText(
        ConfTr(m_timeView ? "Config.HDDInfo.InfoRecordTime" : "Config.HDDInfo.InfoTypeCapa"));
    m_ui->m_listDisk->setVisible(m_timeView);
    m_ui->m_listTime->setVisible(!m_timeView);
    m_timeView = !m_timeView;
}

// Turns the label of the clicked row back into zero-based numbers: 3-1 gives disk 2 and partition
// 0. Row 0 means no single disk. A missing or empty cell returns early, with selection and
// indicator unchanged.
void CSysInfoHardDisk::SelectRow(QTableWidget *table, int row)
{
    if (row == 0) {
        m_selectedDisk = -1;
    } else {
        const QTableWidgetItem *cell = table->item(row, 0);
        if (!cell || cell->text().isEmpty())
            return;
        int disk = 0, partition = 0;
        if (std::sscanf(cell->text().toLatin1().constData(), "%d-%d", &disk, &partition) == 2 && disk > 0 &&
            partition > 0) {
            m_selectedDisk = disk - 1;
            m_selectedPartition = partition - 1;
        } else {
            m_selectedDisk = -1;
            m_selectedPartition = -1;
        }
    }
    CheckButton(m_selectedDisk);
}

void CSysInfoHardDisk::slot_listDiskItemClicked(int row, int)
{
    SelectRow(m_ui->m_listDisk, row);
}

void CSysInfoHardDisk::slot_listTimeItemClicked(int row, int)
{
    SelectRow(m_ui->m_listTime, row);
}

void CSysInfoHardDisk::CheckButton(int disk)
{
    if (disk == -1) {
        // An exclusive group keeps one button checked; clearing needs it off.
        m_indicators->setExclusive(false);
        for (QRadioButton *radio : m_radios)
            radio->setChecked(false);
        m_indicators->setExclusive(true);
        return;
    }
    // An id without a button gives null, and the indicator then stays as it was.
    if (QAbstractButton *radio = m_indicators->button(disk))
        radio->setChecked(true);
}

} // namespace wdconf
