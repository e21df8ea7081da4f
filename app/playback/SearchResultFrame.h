#pragma once

#include "PlaybackMetaTypes.h"
#include "SearchSource.h"
#include "controls/TitleDialog.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QTableWidget;
class Ui_CSearchResultFrame;

// The window listing the files of the last search, from a device or from the
// local recording index. The operator checks rows, then plays them (one
// series handed to the playback page) or downloads them (one queue entry per
// file, through the parent CPlayBackDlg). The rows hold the shown result's
// shared record list, so no row outlives its records. GUI thread only.
class CSearchResultFrame : public CTitleDialog
{
    Q_OBJECT
public:
    // parent: the playback page, which queues the downloads.
    explicit CSearchResultFrame(QWidget *parent);
    ~CSearchResultFrame() override;

    // Switches the shown source: local rebuilds the rows from the saved local
    // result; device clears them and asks the device panel for its last
    // result (sig_ShowDevQueryResult). The current source does nothing.
    void ChangeSearchSource(SEARCH_SOURCE source);
    SEARCH_SOURCE CurrentSource() const { return m_source; }

    void ShowRecords(const RQ_Record_Result_Info &result);
    void ClearRecords();
    QTableWidget *table() const;
    void translation();

signals:
    void sig_startfilePlayback(Series_Play_Info_t info);
    void sig_ShowDevQueryResult();

public slots:
    // Shows a result; one of no records changes nothing.
    void slot_InsertRecords(RQ_Record_Result_Info result);
    // Query labels; source 0 device, 1 local, -1 neither.
    void slot_onSearched(long devId, int channel, QString time, int source);
    void slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryId);
    void slot_onMultiChecked(bool single);
    // Removes every row; the saved local result and the labels stay.
    void slot_ClearResult();

    void slot_onSelectAll(bool checked);
    void slot_onTableCellClick(int row, int column);
    void slot_PlayAll();
    void slot_DownAll();
    void slot_btnPlay(int row);
    void slot_btnDown(int row);

    // The splitter's labels are the column header: widths s0, s1 + 1, s2.
    void resizeHeader(QList<int> &sizes);
    // fitContent: the content also takes a width that lets the area scroll
    // sideways when the columns outgrow it.
    void resizeHeader(QList<int> &sizes, bool fitContent);
    void resizeHeader(int pos, int index);

protected:
    void SaveLastQueryResult(const RQ_Record_Result_Info &result, int count);
    void InternalInsertResult(const RQ_Record_Result_Info &result);
    // True when the row's record (-1: the first checked row's) is a picture.
    bool IsPictureOrRecord(int row);
    void OpenPicture(int row);
    void StartSiglePlay(int row);

private:
    // The row's record, or those of every checked row in table order (-1).
    std::vector<RQ_RECORD_INFO> CollectRecords(int row) const;
    const RQ_RECORD_INFO *RowRecord(int row) const;
    bool RowChecked(int row) const;
    void ShowSelectPrompt();
    void SetQueryLabels(const QString &channel, const QString &time);

    std::unique_ptr<Ui_CSearchResultFrame> m_ui;
    bool m_singleCheck = false;
    SEARCH_SOURCE m_source = SEARCH_SOURCE_DEVICE;
    QString m_localChannel;
    QString m_devChannel;
    QString m_localTime;
    QString m_devTime;
    RQ_Record_Result_Info m_savedLocal; // its own copy of the records
    RQ_Record_Result_Info m_shown;      // the rows refer to its records by index
};
