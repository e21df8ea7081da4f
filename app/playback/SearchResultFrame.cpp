/*
 * Shows the records of a search in a table and passes chosen ones on to playback, picture viewing
 * or the download list. ShowRecords notes whether they are local or from a device, keeps a copy of
 * a local result and fills the table. Each row's number item holds an index into m_shown, through
 * which RowRecord finds the record, so table and m_shown must change together. Row buttons and the
 * buttons for checked rows share slots, where -1 stands for the checked rows. ChangeSearchSource
 * redraws the saved local result or asks for the device's by signal.
 */
#include "SearchResultFrame.h"

#include "DataCenter.h"
#include "DownItem.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "OpratingCell.h"
#include "PlayBackDlg.h"
#include "StoreRecords.h"
#include "controls/TipsDlg.h"
#include "ui_SearchResultFrame.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The number item keeps the index of its row's record in the shown list.
constexpr int kResultRecordRole = Qt::UserRole + 1;

// A time of 4294967301 is therefore shown as second 5 of the epoch. The text is in the computer's
// local time and leaves the date out.
QString ResultTimeText(int64_t time)
{
    // Device times travel as 64 bits; the table shows their low 32 bits.
    return QDateTime::fromSecsSinceEpoch(static_cast<uint32_t>(time)).toString(QStringLiteral("hh:mm:ss"));
}

constexpr int kResultButtonMinWidth = 72;

// The count and the list may disagree, so the smaller one rules: a count of 10 with 8 records
// gives 8 rows. A count of zero or less, or a missing list, gives 0.
int ResultRowCount(const RQ_Record_Result_Info &result)
{
    if (result.count <= 0 || !result.records)
        return 0;
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(result.count), result.records->size()));
}

} // namespace

CSearchResultFrame::CSearchResultFrame(QWidget *parent)
    : CTitleDialog(parent), m_ui(std::make_unique<Ui_CSearchResultFrame>())
{
    // The record types have to be registered before a queued connection can carry them to or from
    // this window.
    RegisterPlaybackMetaTypes();
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);

    CGlobalAppData *app = CGlobalAppData::Instance();
    // The form goes on a widget of its own, which is then placed in the body of the titled dialog.
    auto *content = new QWidget(this);
    m_ui->setupUi(content);
    content->setStyleSheet(QStringLiteral("QWidget#CSearchResultFrame{%1}")
                               .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"),
                                                         CAppSkin::kOemStyleFile)));
    bodyLayout()->addWidget(content);
    resize(content->size());

    m_ui->m_splitter->setStretchFactor(1, 1);
    m_ui->m_tableWidget->setColumnWidth(0, 50);
    // The operation column is at least as wide as a device row's links and
    // the table's grid line beside them.
    {
        // This cell is made only to be measured and is gone at the end of the block. It is built
        // with 1, as the cells of device rows are, because those also offer the download.
        COpratingCell probe(0, nullptr, 1);
        m_ui->m_headerPlay->setMinimumWidth(
            std::max(m_ui->m_headerPlay->minimumWidth(), probe.sizeHint().width() + 1));
    }

    const QString pictures = QStringLiteral("UIInside_Operate_Chk");
    const QString picFile = CAppSkin::kPictureFile;
    app->SetBtnPicState(m_ui->m_btnSelAll, pictures, picFile);
    app->SetBtnPicState(m_ui->m_btnPlayAll, pictures, picFile);
    app->SetBtnPicState(m_ui->m_btnDownLoad, pictures, picFile);

    translation();

    // The splitter reports a move in two forms. The one with a size list only sets the column
    // widths; the one with position and index also fits the width of the bottom widget.
    connect(m_ui->m_splitter, qOverload<QList<int> &>(&CSplitter::splitterMoved), this,
            qOverload<QList<int> &>(&CSearchResultFrame::resizeHeader));
    connect(m_ui->m_splitter, qOverload<int, int>(&QSplitter::splitterMoved), this,
            qOverload<int, int>(&CSearchResultFrame::resizeHeader));
    connect(m_ui->m_btnPlayAll, &QToolButton::clicked, this, &CSearchResultFrame::slot_PlayAll);
    connect(m_ui->m_btnDownLoad, &QToolButton::clicked, this, &CSearchResultFrame::slot_DownAll);
    connect(m_ui->m_btnSelAll, &QToolButton::clicked, this, &CSearchResultFrame::slot_onSelectAll);
    connect(m_ui->m_tableWidget, &QTableWidget::cellClicked, this, &CSearchResultFrame::slot_onTableCellClick);
}

CSearchResultFrame::~CSearchResultFrame() = default;

void CSearchResultFrame::translation()
{
    setTitle(Tr("Playback.ShowSearchResult"));
    m_ui->m_lbSearch->setText(Tr("Playback.Query Condition"));
    m_ui->m_lbSearchSource->setText(Tr("Playback.Query Source:"));
    m_ui->m_lbSource->setText(Tr("Playback.Query Device"));
    m_ui->m_lbSearchChn->setText(Tr("Playback.Query Channel:"));
    m_ui->m_lbSearchTime->setText(Tr("Playback.Query Time:"));
    m_ui->m_btnSelAll->setText(Tr("Playback.Sel All"));
    m_ui->m_btnPlayAll->setText(Tr("Playback.Play Selected"));
    m_ui->m_btnDownLoad->setText(Tr("Playback.Down Selected"));
    // The buttons grow with their texts, so that no language clips them.
    for (QToolButton *button : {static_cast<QToolButton *>(m_ui->m_btnSelAll),
                                static_cast<QToolButton *>(m_ui->m_btnPlayAll),
                                static_cast<QToolButton *>(m_ui->m_btnDownLoad)})
        button->setMinimumWidth(std::max(kResultButtonMinWidth,
                                         button->fontMetrics().horizontalAdvance(button->text()) + 16));
    m_ui->m_headerNO->setText(Tr("Playback.No"));
    m_ui->m_headerFile->setText(Tr("Playback.File"));
    m_ui->m_headerPlay->setText(Tr("Playback.Play"));
}

QTableWidget *CSearchResultFrame::table() const
{
    return m_ui->m_tableWidget;
}

// --- Results -------------------------------------------------------------

void CSearchResultFrame::slot_InsertRecords(RQ_Record_Result_Info result)
{
    ShowRecords(result);
}

// A result with a count of zero or less is ignored and leaves the table as it is; emptying it is
// the job of ClearRecords. The first record decides the source for the whole list, and with no
// records m_source keeps its value. Only local results are saved, as ChangeSearchSource requests
// device results anew.
void CSearchResultFrame::ShowRecords(const RQ_Record_Result_Info &result)
{
    if (result.count <= 0)
        return;
    if (result.records && !result.records->empty())
        m_source = result.records->front().localOrigin == SEARCH_SOURCE_LOCAL ? SEARCH_SOURCE_LOCAL
                                                                               : SEARCH_SOURCE_DEVICE;
    if (m_source == SEARCH_SOURCE_LOCAL)
        SaveLastQueryResult(result, result.count);
    InternalInsertResult(result);
}

void CSearchResultFrame::SaveLastQueryResult(const RQ_Record_Result_Info &result, int count)
{
    // Dropping the old copy first means that an empty result does not leave an earlier search
    // behind to be shown again.
    m_savedLocal = RQ_Record_Result_Info();
    if (!result.records || count <= 0)
        return;
    const size_t kept = std::min<size_t>(static_cast<size_t>(count), result.records->size());
    try {
        // A copy of its own: the local panel's list may be dropped or replaced.
        auto copy = std::make_shared<std::vector<RQ_RECORD_INFO>>(result.records->begin(),
                                                                  result.records->begin() + kept);
        // The other fields come over with the assignment, then count and list are replaced so that
        // they agree: a count of 5 with 3 records is saved as 3 and 3.
        m_savedLocal = result;
        m_savedLocal.count = static_cast<int32_t>(kept);
        m_savedLocal.records = std::move(copy);
    } catch (const std::bad_alloc &) {
        // Without the memory for a copy there is simply no saved result; the caller still fills
        // the table from its own.
        m_savedLocal = RQ_Record_Result_Info();
    }
}

// Replaces the whole table. The old rows go first, together with their cell widgets, and m_shown
// is exchanged before new rows appear, because the indexes stored in them refer to it. With no
// rows to show, the table stays empty.
void CSearchResultFrame::InternalInsertResult(const RQ_Record_Result_Info &result)
{
    QTableWidget *table = m_ui->m_tableWidget;
    table->setRowCount(0);
    m_shown = result;
    const int rows = ResultRowCount(result);
    if (rows == 0)
        return;
    // The first record speaks for the whole list, so the rows are either all with a download link
    // or all without.
    const bool device = result.records->front().localOrigin == SEARCH_SOURCE_DEVICE;
    table->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const RQ_RECORD_INFO &record = (*result.records)[static_cast<size_t>(i)];
        auto *number = new QTableWidgetItem(QString::number(i + 1));
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        number->setCheckState(Qt::Unchecked);
        // The index is counted from 0 while the number on show starts at 1.
        number->setData(kResultRecordRole, i);
        table->setItem(i, 0, number);

        auto *file = new QTableWidgetItem(QStringLiteral("%1---%2(%3)")
                                              .arg(ResultTimeText(record.startTime), ResultTimeText(record.endTime))
                                              .arg(record.fileSize));
        file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(i, 1, file);

        // The cell is given its row number, and the slots connected here take a row, so a click
        // acts on that row whether or not it is checked.
        auto *cell = new COpratingCell(i, table, device ? 1 : 0);
        connect(cell, &COpratingCell::play, this, &CSearchResultFrame::slot_btnPlay);
        if (device)
            connect(cell, &COpratingCell::download, this, &CSearchResultFrame::slot_btnDown);
        table->setCellWidget(i, 2, cell);
    }
}

void CSearchResultFrame::slot_ClearResult()
{
    ClearRecords();
}

// m_savedLocal is left alone, so a local result can still be brought back after the table has been
// cleared.
void CSearchResultFrame::ClearRecords()
{
    m_ui->m_tableWidget->setRowCount(0);
    m_shown = RQ_Record_Result_Info();
}

// --- Labels and source ---------------------------------------------------

void CSearchResultFrame::SetQueryLabels(const QString &channel, const QString &time)
{
    m_ui->m_lbChannel->setText(channel);
    m_ui->m_lbTime->setText(time);
}

// Labels are also remembered per source, so that ChangeSearchSource can restore them. A device the
// store does not know leaves the labels as they were, but the download button still follows the
// source.
void CSearchResultFrame::slot_onSearched(long devId, int channel, QString time, int source)
{
    QString device;
    bool found = false;
    {
        // The block limits how long the device reference is held: the name is taken out and the
        // reference released before any widget is touched.
        CDeviceRef info(CDataCenter::Instance()->GetDevcInfo(devId));
        if (info) {
            found = true;
            device = FixedText::TextOr(info->name, info->address);
        }
    }
    if (found) {
        // Channels count from 0 inside and from 1 on screen: channel 0 of a device named Gate
        // reads "Gate:1".
        const QString channelText = QStringLiteral("%1:%2").arg(device).arg(channel + 1);
        SetQueryLabels(channelText, time);
        if (source == SEARCH_SOURCE_LOCAL) {
            m_localChannel = channelText;
            m_localTime = time;
        } else if (source == SEARCH_SOURCE_DEVICE) {
            m_devChannel = channelText;
            m_devTime = time;
        }
        m_ui->m_btnSelAll->setChecked(false);
    }
    if (source == SEARCH_SOURCE_LOCAL)
        m_ui->m_btnDownLoad->hide();
    else if (source == SEARCH_SOURCE_DEVICE)
        m_ui->m_btnDownLoad->show();
}

// The source passed on is -1, which matches neither branch: the visible labels change, while the
// remembered texts and the download button stay as they are.
void CSearchResultFrame::slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int)
{
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    slot_onSearched(devId, channel, QStringLiteral("%1-%2").arg(begin.toString(format), end.toString(format)), -1);
}

// Choosing the current source again does nothing, which also spares the table and its checks from
// being rebuilt. The local result is at hand in m_savedLocal; for the device the table is emptied
// first and the signal asks for the records, so old local rows are not left under the device's
// labels.
void CSearchResultFrame::ChangeSearchSource(SEARCH_SOURCE source)
{
    if (source == m_source)
        return;
    m_source = source;
    if (source == SEARCH_SOURCE_LOCAL) {
        m_ui->m_lbSource->setText(Tr("Playback.Query Local"));
        SetQueryLabels(m_localChannel, m_localTime);
        InternalInsertResult(m_savedLocal);
    } else if (source == SEARCH_SOURCE_DEVICE) {
        m_ui->m_lbSource->setText(Tr("Playback.Query Device"));
        SetQueryLabels(m_devChannel, m_devTime);
        ClearRecords();
        emit sig_ShowDevQueryResult();
    }
}

// --- Checks --------------------------------------------------------------

bool CSearchResultFrame::RowChecked(int row) const
{
    const QTableWidgetItem *item = m_ui->m_tableWidget->item(row, 0);
    // A row may lack its number item, which counts as unchecked.
    return item && item->checkState() == Qt::Checked;
}

void CSearchResultFrame::slot_onSelectAll(bool checked)
{
    QTableWidget *table = m_ui->m_tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QTableWidgetItem *item = table->item(row, 0))
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// true means that only one row may be checked. Switching this on keeps the first checked row and
// clears the rest: with rows 1, 4 and 6 checked, only 1 remains. Switching it off changes no
// checks.
void CSearchResultFrame::slot_onMultiChecked(bool single)
{
    m_singleCheck = single;
    if (!single)
        return;
    QTableWidget *table = m_ui->m_tableWidget;
    bool kept = false;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!RowChecked(row))
            continue;
        if (kept)
            table->item(row, 0)->setCheckState(Qt::Unchecked);
        kept = true;
    }
}

// The select-all button is released once a clicked item is not checked. In single mode, checking a
// row clears the others. The operation column holds cell widgets and no items, so clicked can be
// null there and nothing happens.
void CSearchResultFrame::slot_onTableCellClick(int row, int column)
{
    QTableWidget *table = m_ui->m_tableWidget;
    const QTableWidgetItem *clicked = table->item(row, column);
    if (m_ui->m_btnSelAll->isChecked() && clicked && clicked->checkState() != Qt::Checked)
        m_ui->m_btnSelAll->setChecked(false);
    if (m_singleCheck && clicked && clicked->checkState() == Qt::Checked) {
        for (int other = 0; other < table->rowCount(); ++other) {
            if (other != row && RowChecked(other))
                table->item(other, 0)->setCheckState(Qt::Unchecked);
        }
    }
}

// --- Play and download ---------------------------------------------------

const RQ_RECORD_INFO *CSearchResultFrame::RowRecord(int row) const
{
    const QTableWidgetItem *item = m_ui->m_tableWidget->item(row, 0);
    if (!item || !m_shown.records)
        return nullptr;
    bool ok = false;
    // The record is found by the stored index and not by the row number, and the index is tested
    // against the list before use. The pointer returned is good only as long as m_shown keeps that
    // list.
    const int index = item->data(kResultRecordRole).toInt(&ok);
    if (!ok || index < 0 || static_cast<size_t>(index) >= m_shown.records->size())
        return nullptr;
    return &(*m_shown.records)[static_cast<size_t>(index)];
}

// A row of 0 or more yields that row's record, checked or not; a negative row yields the checked
// ones in table order. The records are copies, so they outlast a change of the table. An empty
// vector means nothing usable was chosen.
std::vector<RQ_RECORD_INFO> CSearchResultFrame::CollectRecords(int row) const
{
    std::vector<RQ_RECORD_INFO> records;
    if (row >= 0) {
        if (const RQ_RECORD_INFO *record = RowRecord(row))
            records.push_back(*record);
        return records;
    }
    for (int r = 0; r < m_ui->m_tableWidget->rowCount(); ++r) {
        if (!RowChecked(r))
            continue;
        if (const RQ_RECORD_INFO *record = RowRecord(r))
            records.push_back(*record);
    }
    return records;
}

// A flag other than 0 marks a picture. For a negative row the first checked row that has a record
// answers for the selection, and with none checked the answer is false, which leads slot_btnPlay
// to StartSiglePlay and its prompt.
bool CSearchResultFrame::IsPictureOrRecord(int row)
{
    if (row >= 0) {
        const RQ_RECORD_INFO *record = RowRecord(row);
        return record && record->flag != 0;
    }
    for (int r = 0; r < m_ui->m_tableWidget->rowCount(); ++r) {
        if (!RowChecked(r))
            continue;
        if (const RQ_RECORD_INFO *record = RowRecord(r))
            return record->flag != 0;
    }
    return false;
}

void CSearchResultFrame::ShowSelectPrompt()
{
    TipsDlg::Warn(this, Tr("Tip.Please select one record!"));
}

namespace {

// records must not be empty because of back(); both callers return before this if it is. The last
// record supplies origin, device and channel for the whole series.
Series_Play_Info ResultSeries(std::vector<RQ_RECORD_INFO> records)
{
    Series_Play_Info info;
    const RQ_RECORD_INFO &last = records.back();
    info.local = last.localOrigin;
    info.devId = static_cast<int64_t>(last.deviceId);
    info.channel = last.channel;
    // The move comes after back() has been called, since it leaves nothing in records to refer to.
    info.files = std::move(records);
    return info;
}

} // namespace

// Checked recordings go out as one series in a single signal. The window then hides, unlike after
// OpenPicture, where it stays open for the next choice.
void CSearchResultFrame::StartSiglePlay(int row)
{
    std::vector<RQ_RECORD_INFO> records = CollectRecords(row);
    if (records.empty()) {
        ShowSelectPrompt();
        return;
    }
    emit sig_startfilePlayback(ResultSeries(std::move(records)));
    hide();
}

void CSearchResultFrame::OpenPicture(int row)
{
    std::vector<RQ_RECORD_INFO> records = CollectRecords(row);
    if (records.empty()) {
        ShowSelectPrompt();
        return;
    }
    // One picture is opened at a time: of three checked rows only the first is kept. The list is
    // not empty here, so resize can only shorten it.
    records.resize(1);
    Series_Play_Info info = ResultSeries(std::move(records));
    // The picture is fetched as a download, so it gets a request number of its own, which
    // StartSiglePlay does not set.
    info.playId = CGlobalAppData::Instance()->NewRequestSeq();
    info.picture = 1;  // downloaded only to be shown
    info.snapshot = 1; // the files are pictures
    emit sig_startfilePlayback(info);
}

void CSearchResultFrame::slot_btnPlay(int row)
{
    if (IsPictureOrRecord(row))
        OpenPicture(row);
    else
        StartSiglePlay(row);
}

// -1 is no row, so the shared slot works on the checked ones.
void CSearchResultFrame::slot_PlayAll()
{
    slot_btnPlay(-1);
}

// Every record becomes a download of its own, so three checked rows give three items with one file
// each, and one can be refused without affecting the others.
void CSearchResultFrame::slot_btnDown(int row)
{
    const std::vector<RQ_RECORD_INFO> records = CollectRecords(row);
    auto *page = qobject_cast<CPlayBackDlg *>(parentWidget());
    for (const RQ_RECORD_INFO &record : records) {
        auto item = std::make_unique<_DownItem>();
        item->byFile = true;
        item->files.push_back(record);
        item->devId = static_cast<int64_t>(record.deviceId);
        item->channel = record.channel;
        item->kind = 2;
        // Ownership passes on only when the page accepts the item. One that is refused is still
        // held by the unique_ptr and freed at the end of this pass.
        if (page && page->InsertDownItem(item.get()))
            item.release(); // the queue owns it now
    }
    if (records.empty()) {
        ShowSelectPrompt();
        return;
    }
    TipsDlg::Warn(this, Tr("Tip.Insert to the download list!"));
}

void CSearchResultFrame::slot_DownAll()
{
    slot_btnDown(-1);
}

// --- Header --------------------------------------------------------------

void CSearchResultFrame::resizeHeader(QList<int> &sizes)
{
    resizeHeader(sizes, false);
}

// Keeps the table's columns under the header's three parts; a list with fewer sizes is ignored.
// Sizes 50, 200 and 72 give columns of 50, 201 and 72. With fitContent the bottom widget becomes
// 50 + 200 + 92 = 342 wide, or the scroll area's width less 3 if that is more: an area of 400
// gives 397.
void CSearchResultFrame::resizeHeader(QList<int> &sizes, bool fitContent)
{
    if (sizes.size() < 3)
        return;
    QTableWidget *table = m_ui->m_tableWidget;
    table->setColumnWidth(0, sizes[0]);
    table->setColumnWidth(1, sizes[1] + 1);
    table->setColumnWidth(2, sizes[2]);
    if (fitContent)
        m_ui->bottom->setFixedWidth(std::max(sizes[0] + sizes[1] + 92, m_ui->scrollArea->width() - 3));
}

// Position and index are not needed, as the splitter is asked for its current sizes. They go into
// a local list because the other form takes a non-const reference.
void CSearchResultFrame::resizeHeader(int, int)
{
    QList<int> sizes = m_ui->m_splitter->sizes();
    resizeHeader(sizes, true);
}
