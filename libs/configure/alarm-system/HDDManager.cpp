/*
 * Lists the partitions of the device's disks and sends actions on the one highlighted. UpdatePages
 * fills the table from the record and notes which disk each row came from; FollowHighlight turns
 * the highlight into a selection held in three fields, and the buttons work only while all three
 * are set. An action is confirmed by the operator, packed into m_control and sent by SetParamFunc,
 * which then reads the list again. Dividing a disk goes through PartitionDlg, which keeps two
 * sizes adding up to a fixed total.
 */
#include "HDDManager.h"

#include "ui_HDDManager.h"
#include "ui_PartitionDlg.h"

#include "ConfigureWidget.h"
#include "GlobalConfData.h"
#include "PageHelpers.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cstring>

namespace wdconf {

PartitionDlg::PartitionDlg(QWidget *parent) : CTitleDialog(parent), m_ui(std::make_unique<Ui_PartitionDlg>())
{
    auto *inner = new QWidget(this);
    ConfSetUpForm(*m_ui, inner);
    translation();
    contentLayout()->addWidget(inner);
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), this);
    m_ui->Edit_Video->setValidator(digits);
    m_ui->Edit_Picture->setValidator(digits);
    m_record = m_picture = m_total = 0;
    const QString style = CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("RemoteConf/Conf_OSDBtn"),
                                                                       QStringLiteral("OEMStyle.conf"));
    m_ui->m_OKBtn->setStyleSheet(style);
    m_ui->m_CancelBtn->setStyleSheet(style);
    connect(m_ui->m_OKBtn, &QToolButton::clicked, this, &PartitionDlg::onOkClicked);
    connect(m_ui->m_CancelBtn, &QToolButton::clicked, this, &PartitionDlg::onCancelClicked);
    connect(m_ui->Edit_Video, &QLineEdit::textChanged, this, &PartitionDlg::onEnChangeEditRecord);
    connect(m_ui->Edit_Picture, &QLineEdit::textChanged, this, &PartitionDlg::onEnChangeEditSnap);
}

PartitionDlg::~PartitionDlg() = default;

void PartitionDlg::translation()
{
    m_ui->Text_video->setText(ConfTr("Config.HDDManager.RecordPart"));
    m_ui->Text_Picuture->setText(ConfTr("Config.HDDManager.ImagePart"));
    m_ui->m_OKBtn->setText(ConfTr("OK"));
    m_ui->m_CancelBtn->setText(ConfTr("Cancel"));
}

// The three members must be set before the texts, because setText fires textChanged and the
// handlers compute with m_total. With 600 and 400 the total is 1000, and the handlers arrive at
// the same 600 and 400.
void PartitionDlg::SetParam(int record, int picture)
{
    m_record = record;
    m_picture = picture;
    // Both are 0 or more (the page checks); their sum may not fit an int.
    m_total = static_cast<int>(std::min<long long>(static_cast<long long>(record) + picture, INT_MAX));
    m_ui->Edit_Video->setText(QString::number(m_record));
    m_ui->Edit_Picture->setText(QString::number(m_picture));
}

// Turns typed text into a size from 0 to the total; text that is no number, such as an empty
// field, counts as 0. The field is rewritten only when the value was out of range: with a total of
// 1000, "1500" is replaced by "1000".
int PartitionDlg::Part(const QString &text, QLineEdit *edit) const
{
    bool ok = false;
    const long long typed = text.toLongLong(&ok);
    const long long part = ok ? typed : 0;
    const long long held = std::clamp<long long>(part, 0, m_total);
    if (held != part)
        edit->setText(QString::number(held));
    return static_cast<int>(held);
}

// Gives the other part whatever is left. Setting its text runs onEnChangeEditSnap, which writes
// back to this field; the exchange ends because QLineEdit emits textChanged only when the text
// really differs.
void PartitionDlg::onEnChangeEditRecord(const QString &text)
{
    m_record = Part(text, m_ui->Edit_Video);
    m_picture = m_total - m_record;
    m_ui->Edit_Picture->setText(QString::number(m_picture));
}

void PartitionDlg::onEnChangeEditSnap(const QString &text)
{
    m_picture = Part(text, m_ui->Edit_Picture);
    m_record = m_total - m_picture;
    m_ui->Edit_Video->setText(QString::number(m_record));
}

// Makes exec return 1, the value slot_Partition checks before it goes on.
void PartitionDlg::onOkClicked()
{
    accept();
}

void PartitionDlg::onCancelClicked()
{
    reject();
}

HDDManager::HDDManager(QWidget *parent) : CConfigureBase(parent), m_ui(std::make_unique<Ui_HDDManager>())
{
    ConfSetUpForm(*m_ui, this);
}

HDDManager::HDDManager(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_HDDManager>())
{
    ConfSetUpForm(*m_ui, this);
    m_nCmd = code;
    // A zeroed record has a disk count of 0, so the table is empty until a read succeeds. m_pParam
    // points into this vector, which must therefore not be resized afterwards.
    m_record.assign(kDiskRecordBytes, 0);
    m_pParam = m_record.data();
    InitUi();
    InitData();
    connect(m_ui->m_btnReadWrite, &QToolButton::clicked, this, &HDDManager::slot_ReadWrite);
    connect(m_ui->m_btnOnlyRead, &QToolButton::clicked, this, &HDDManager::slot_Read);
    connect(m_ui->m_btnRedundant, &QToolButton::clicked, this, &HDDManager::slot_Redundant);
    connect(m_ui->m_btnFormat, &QToolButton::clicked, this, &HDDManager::slot_Format);
    connect(m_ui->m_btnPartition, &QToolButton::clicked, this, &HDDManager::slot_Partition);
    connect(m_ui->m_btnRecovery, &QToolButton::clicked, this, &HDDManager::slot_Recovery);
    connect(m_ui->m_HDinfo_list, &QTableWidget::cellClicked, this, &HDDManager::slot_OnListSelected);
    connect(m_ui->m_HDinfo_list, &QTableWidget::itemSelectionChanged, this, &HDDManager::FollowHighlight);
    // A click moves the current row before the highlight, an arrow key after.
    connect(m_ui->m_HDinfo_list, &QTableWidget::currentCellChanged, this, &HDDManager::FollowHighlight);
}

HDDManager::~HDDManager() = default;

// -1 in these fields means that nothing is selected; the buttons are greyed along with it so the
// two cannot disagree.
void HDDManager::InitData()
{
    m_selDiskNumber = m_selPartition = m_selDiskIndex = -1;
    EnableActions();
}

void HDDManager::EnableActions()
{
    const bool one = HasSelection();
    for (QToolButton *button : {m_ui->m_btnReadWrite, m_ui->m_btnOnlyRead, m_ui->m_btnRedundant,
                                m_ui->m_btnRecovery, m_ui->m_btnFormat, m_ui->m_btnPartition})
        button->setEnabled(one);
}

void HDDManager::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Authority.StorageManager"));
    QTableWidget *table = m_ui->m_HDinfo_list;
    table->setColumnCount(4);
    const int widths[4] = {60, 70, 200, 150};
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, widths[c]);
    table->setHorizontalHeaderLabels({ConfTr("ID"), ConfTr("Config.HDDInfo.Disk"),
                                      ConfTr("Config.HDDInfo.Type"), ConfTr("Config.HDDInfo.Status")});
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setFixedHeight(25);
    table->setShowGrid(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(10);
    table->verticalHeader()->hide();
    table->setFrameShape(QFrame::NoFrame);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be highlighted at once, which is why the highlight has to be examined
    // before it counts as a selection.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->m_btnReadWrite->setText(ConfTr("Config.HDDManager.SetToReadWrite"));
    m_ui->m_btnOnlyRead->setText(ConfTr("Config.HDDManager.SetToReadOnly"));
    m_ui->m_btnRedundant->setText(ConfTr("Config.HDDManager.SetToRedu"));
    m_ui->m_btnRecovery->setText(ConfTr("Config.HDDManager.RecoverError"));
    m_ui->m_btnFormat->setText(ConfTr("Config.HDDManager.ClearDisk"));
    m_ui->m_btnPartition->setText(ConfTr("Config.HDDManager.RecordPart"));
    m_ui->widget->setStyleSheet(CGlobalConfData::ButtonPicturesSheet({QStringLiteral("QToolButton")}, true));
    verticalLayout->addWidget(m_ui->widget);
}

// Rebuilds the table from the record. The old selection is saved first, looked for again while the
// rows are added, and at the end either restored or dropped.
void HDDManager::UpdatePages()
{
    QTableWidget *table = m_ui->m_HDinfo_list;
    // The selection follows its disk by number: the device's list may have
    // lost, gained or moved disks since it was read.
    const bool kept = HasSelection();
    const int keepNumber = m_selDiskNumber;
    const int keepPartition = m_selPartition;
    {
        // Keeps FollowHighlight from running on a table that is being emptied.
        const QSignalBlocker quiet(table);
        table->clearContents();
        table->setRowCount(0);
    }
    m_rowDisk.fill(0);
    m_rowPartition.fill(0);
    const unsigned char *record = m_record.data();
    int row = 0;
    int again = -1;
    // Disks listed under the kept number, whether or not they hold its
    // partition.
    int namesakes = 0;
    const int disks = DiskCount(record);
    for (int i = 0; i < disks; ++i) {
        const unsigned char *entry = DiskEntry(record, i);
        const int number = ConfLoad<std::int32_t>(entry);
        const int partitions = DiskPartitionCount(entry);
        if (kept && number == keepNumber)
            ++namesakes;
        // The row limit also guards m_rowDisk and m_rowPartition, which are indexed by row.
        // Partitions beyond it are not listed.
        for (int j = 0; j < partitions && row < kDiskRows; ++j, ++row) {
            const unsigned char *part = DiskPartition(entry, j);
            table->insertRow(row);
            const QString cells[4] = {
                QString::number(row + 1),
                QStringLiteral("%1-%2").arg(static_cast<long long>(number) + 1).arg(j + 1),
                DiskTypeText(ConfLoad<std::int32_t>(part + kPartType)),
                DiskStatusText(ConfLoad<std::int32_t>(part + kPartStatus))};
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
                table->setItem(row, c, item);
            }
            // The position in the record is kept apart from the disk's number; actions are
            // addressed by position.
            m_rowDisk[row] = i;
            m_rowPartition[row] = j;
            if (kept && number == keepNumber && j == keepPartition)
                again = row;
        }
    }
    // The selection stays only with its partition's row highlighted; a
    // number the list gives twice names no one disk, even where only one of
    // them has the partition.
    if (namesakes == 1 && again >= 0) {
        // Selecting the row again also refreshes m_selDiskIndex. A disk that was at position 1 may
        // now be at position 0 under the same number, and the old position would name another
        // disk.
        table->selectRow(again);
        slot_OnListSelected(again, 0);
    } else {
        // clearSelection may emit nothing when no row was highlighted, so the fields are reset
        // explicitly.
        table->clearSelection();
        InitData();
    }
}

// Rows are selected whole, so column 1 can speak for its row. A row without an item there counts
// as not highlighted.
bool HDDManager::RowHighlighted(int row) const
{
    const QTableWidgetItem *cell = m_ui->m_HDinfo_list->item(row, 1);
    return row >= 0 && row < kDiskRows && cell && cell->isSelected();
}

// Several signals lead here and one click may run it more than once. That does no harm, because
// the result depends only on what the table shows at the time.
void HDDManager::FollowHighlight()
{
    // The buttons act on the only row shown highlighted. Several name no
    // partition: a format must not take one of them the operator may not
    // have meant.
    QTableWidget *table = m_ui->m_HDinfo_list;
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (!RowHighlighted(r))
            continue;
        if (row >= 0) {
            InitData();
            return;
        }
        row = r;
    }
    if (row < 0)
        InitData();
    else
        TakeRow(row);
}

void HDDManager::slot_OnListSelected(int row, int)
{
    if (row < 0 || row >= kDiskRows || !m_ui->m_HDinfo_list->item(row, 1))
        return;
    // The click may have added a row to the highlight or taken one away.
    FollowHighlight();
}

// Gets the disk number and partition from the row's text and the position from m_rowDisk. "3-2"
// gives disk number 2 and partition 1. Both parts must be above 0, so after the subtraction
// neither can equal the -1 that means no selection; anything else clears the selection.
void HDDManager::TakeRow(int row)
{
    const QTableWidgetItem *cell = m_ui->m_HDinfo_list->item(row, 1);
    int number = 0, partition = 0;
    if (cell && !cell->text().isEmpty() &&
        std::sscanf(cell->text().toLatin1().constData(), "%d-%d", &number, &partition) == 2 && number > 0 &&
        partition > 0) {
        m_selDiskNumber = number - 1;
        m_selPartition = partition - 1;
        m_selDiskIndex = m_rowDisk[row];
        EnableActions();
    } else {
        InitData();
    }
}

bool HDDManager::HasSelection() const
{
    return m_selDiskNumber != -1 && m_selPartition != -1 && m_selDiskIndex != -1;
}

// Sends whatever m_control holds, so the caller must have filled it completely. Returns true only
// if the device took the action.
bool HDDManager::SetParamFunc()
{
    // The action names a disk and partition of the list as read.
    const int result = SaveRecord(CFG_DISK_CONTROL, -1, m_control, 0, m_nCmd);
    if (result == 0) {
        ConfNotice(QT_TR_NOOP("Error.SaveSuccess"));
        // An action can change a partition's type, status or size, so the list is read again
        // rather than adjusted here.
        slot_GetDevConfig(1);
        return true;
    }
    // A record that was not read ends without a notice from here.
    if (result != kConfResultNotRead)
        ConfNotice(FailureKey(result, QT_TR_NOOP("Error.SetConfigFail")));
    return false;
}

QString HDDManager::AskText(const char *key) const
{
    // Numbered as the table's disk column shows them.
    return ConfTr(key).arg(static_cast<long long>(m_selDiskNumber) + 1).arg(m_selPartition + 1);
}

// Does nothing unless a partition is selected and the operator answers with 1. Setting partition 1
// of the disk at position 2 to read-only stores the action code, then 2, 1 and 1 at offsets 0, 4,
// 8 and 12.
void HDDManager::Act(const char *question, int action, int type)
{
    if (!HasSelection() || ConfMessage(AskText(question), false) != 1)
        return;
    // Clears what an earlier action left, including the two sizes at offsets 16 and 20 that only a
    // division fills.
    std::memset(m_control, 0, sizeof m_control);
    ConfStore<std::int32_t>(m_control, action);
    ConfStore<std::int32_t>(m_control + 4, m_selDiskIndex);
    ConfStore<std::int32_t>(m_control + 8, m_selPartition);
    ConfStore<std::int32_t>(m_control + 12, type);
    SetParamFunc();
}

namespace {

// Recovery and format ask alike.
const char *const kDiskLossQuestion = QT_TR_NOOP("Tip.HDDManager.TipFormatDisk");

} // namespace

// The last argument of this and the next two slots is the partition type in the numbering
// DiskTypeText uses: 0 read-write, 1 read-only, 3 redundant.
void HDDManager::slot_ReadWrite()
{
    Act(QT_TR_NOOP("Tip.HDDManager.TipSetToReadWriteDriver"), kDiskActionType, 0);
}

void HDDManager::slot_Read()
{
    Act(QT_TR_NOOP("Tip.HDDManager.TipSetToReadOnlyDriver"), kDiskActionType, 1);
}

void HDDManager::slot_Redundant()
{
    Act(QT_TR_NOOP("Tip.HDDManager.TipSetToReduDriver"), kDiskActionType, 3);
}

// Recovery and format differ only in the action code; the type field stays 0 for both.
void HDDManager::slot_Recovery()
{
    Act(kDiskLossQuestion, kDiskActionRecover, 0);
}

void HDDManager::slot_Format()
{
    Act(kDiskLossQuestion, kDiskActionFormat, 0);
}

// Works on the whole disk, whichever of its partition rows is highlighted: sizes come from
// partitions 0 and 1. Reading partition 1 stays inside the disk's entry even if the disk reports
// one partition, as 8 + 2 * 152 is the full 312 bytes.
void HDDManager::slot_Partition()
{
    if (!HasSelection())
        return;
    const unsigned char *entry = DiskEntry(m_record.data(), m_selDiskIndex);
    const int record = ConfLoad<std::int32_t>(DiskPartition(entry, 0) + kPartTotalMb);
    const int picture = ConfLoad<std::int32_t>(DiskPartition(entry, 1) + kPartTotalMb);
    // The dialog splits a total and needs both sizes to be 0 or more, so a negative size stops
    // here.
    if (record < 0 || picture < 0)
        return;
    PartitionDlg dialog;
    dialog.SetParam(record, picture);
    if (dialog.exec() != 1)
        return;
    // With unchanged sizes the operator is told so and nothing is sent.
    if (dialog.RecordPart() == record && dialog.PicturePart() == picture) {
        ConfNotice(QT_TR_NOOP("Tip.HDDManager.SettingSameAsOldAndNoExecute"));
        return;
    }
    // The division is of the whole disk.
    const QString question =
        ConfTr("Tip.HDDManager.NeedRebootSueToExecute")
            .arg(static_cast<long long>(m_selDiskNumber) + 1);
    if (ConfMessage(question, false) != 1)
        return;
    // The partition and type fields at offsets 8 and 12 stay 0; the new sizes go to 16 and 20, in
    // the unit the record uses for its totals.
    std::memset(m_control, 0, sizeof m_control);
    ConfStore<std::int32_t>(m_control, kDiskActionDivide);
    ConfStore<std::int32_t>(m_control + 4, m_selDiskIndex);
    ConfStore<std::int32_t>(m_control + 16, dialog.RecordPart());
    ConfStore<std::int32_t>(m_control + 20, dialog.PicturePart());
    SetParamFunc();
}

} // namespace wdconf
