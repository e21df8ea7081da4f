#pragma once

#include "DownItem.h"
#include "MyCtrlList.h"

#include <QMutex>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class CDownloadListItem;
class QTimerEvent;
struct _DEVICE_INFO;

// The download queue and its visible list: one row per queued file or time
// range, started one at a time by a one-second timer when the entry's device
// is logged in and its channel does not play from the device in a pane.
//
// Data goes to "<name>.part" inside Storage/RemoteRecordPath ("<name>.2.part"
// ... while an earlier run of the name awaits its stop's answer: each run
// touches only its own file); a download that reached its end takes its
// final name once its stop is answered (OnStopAnswered), never replacing a
// file ("_2", "_3"... before the extension). A stopped, failed or deleted
// download loses its partial file. Recordings are named ".h264" whatever the
// recording format: they hold the device's stream, as players read it.
//
// Lives on the GUI thread; progress comes in through sig_downLoadPose
// (SendDownPoseSignal may be called from any thread).
class CDownloadList : public CMyCtrlList
{
    Q_OBJECT
public:
    explicit CDownloadList(QWidget *parent = nullptr);
    ~CDownloadList() override;

    // Takes the entry over and queues it; true.
    bool InsertDownInfo(_DownItem *item);
    // Appends the row of an entry (device name in UTF-8, times in seconds).
    void InsertDownInfo(int id, char *deviceName, int channel, long start, long end, int status);

    void SendDownPoseSignal(unsigned int playId, int position);
    // A status report for the download of playId (the text is not used).
    void FlushDownloadStatus(unsigned int playId, int status, const QString &text);
    // The stop of playId was answered: its file is closed, so it takes its
    // final name or is removed.
    void OnStopAnswered(unsigned int playId);

    void DeleteDownInfo(int row);
    void StartOneItemtoDownLoad();

    // row -1: the list's current row.
    _DownItem *GetMapInfobyItem(int row);
    _DownItem *GetMapInfo(int id);
    void DelMapInfo(int id);
    int AddMapInfo(_DownItem *item);
    void ClearMapInfo();

    bool IsDownloading() const { return m_downloading; }
    int CurrentDownloadRow() const { return m_currentRow; }
    // The row of an entry id, or -1.
    int RowOfEntry(int id) const;

    static int s_mapID;

signals:
    void sig_downLoadPose(ulong playId, int position);
    // An entry failed before its download could start (folder, name, start).
    void sig_downLoadMessage(int id, const QString &text);

public slots:
    void slot_DownLoadPose(ulong playId, int position);
    void slot_itemPause(bool paused, CDownloadListItem *row);
    void slot_itemRemoved(CDownloadListItem *row);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct FileWork {
        QString part;
        QString final;
        bool keep = false;
    };

    CDownloadListItem *Row(int index) const;
    int EntryIdOf(int row) const;
    void SetRowStatus(CDownloadListItem *row, _DownItem *item, int status);
    // Sends the stop of the entry's kind; its partial file is kept only when
    // keep (the download reached its end).
    void StopDownload(_DownItem *item, bool keep);
    // Removes the partial file now and again once the stop is answered.
    void DropPartial(uint64_t playId);
    void EndRunning();
    // The free final path and the folder error text (empty when fine).
    QString TargetPath(const _DownItem &item, const _DEVICE_INFO &device, QString &error) const;
    // Makes the partial file of a new run of target, one no other run owns;
    // empty with the error text when it cannot.
    QString NewPartFile(const _DownItem &item, const QString &target, QString &error) const;
    void FailAtOnce(int id, CDownloadListItem *row, _DownItem *item, const QString &text);
    void StartUnderLock();
    void EmitMessages();

    std::map<int, _DownItem *> m_map;
    QMutex m_lock;
    bool m_downloading = false;
    int m_timerId = 0;
    int m_currentRow = -1;
    int m_runningId = 0;
    std::map<uint64_t, FileWork> m_files; // by play id, until the stop is answered
    std::vector<std::pair<int, QString>> m_messages; // of failed starts, emitted after the lock
};
