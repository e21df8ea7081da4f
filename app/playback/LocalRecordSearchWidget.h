#pragma once

#include "PlaybackMetaTypes.h"
#include "RecordSearchPanel.h"

#include <KQSDKRecords.h>

#include <QDateTime>

class QTimerEvent;
class QTreeWidgetItem;

// The local record search panel of the playback page: a tree of every
// registered device (logged in or not), one channel chosen as the tree's
// current item, a day and a time window, recordings or pictures of a record
// type. A search reads this computer's recording index at once and hands the
// records straight to the result table; it sends nothing to the logic engine.
//
// Once a second it reports how far the active playback pane has got in a
// local file, for that pane's progress slider.
//
// Everything runs on the GUI thread, the search included.
class CLocalRecordSearchWidget : public CRecordSearchPanel
{
    Q_OBJECT
public:
    static constexpr int kPositionIntervalMs = 1000;

    explicit CLocalRecordSearchWidget(QWidget *parent = nullptr);
    ~CLocalRecordSearchWidget() override;

    // A device whose record changed or that came online: its text again and
    // its channels rebuilt.
    void UpDateDevice(long devId);
    // Removes a device's item and the groups it empties, never the top one.
    void DelDevice(long devId, long groupId);

    // What the timer does once a second: when the active playback pane plays
    // a local file, emits sig_setWndPose with its position.
    void ReportLocalPosition();

    // The query of the last search.
    const RQ_QUERY_RECORD &LastQuery() const { return m_query; }
    // A device's item, or a channel item of it; null when not shown.
    QTreeWidgetItem *DeviceItem(long devId) const;
    QTreeWidgetItem *ChannelItem(long devId, int channel) const;

public slots:
    void slot_btnSearch();
    void slot_OnChangeType(int index);
    void slot_btnRecordOrPic(int id);
    void slot_refreshChannel(QTreeWidgetItem *deviceItem) override;

signals:
    void sig_ClearResult();
    void sig_InsertRecords(RQ_Record_Result_Info result);
    void sig_Searched(long devId, int channel, QString range, int source);
    void sig_showSearchResult();
    // The active pane's position in a local file, in thousandths.
    void sig_setWndPose(int pane, ulong position, bool seekable);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void CreateTree();
    bool GetSingleSearchInfo();

    RQ_QUERY_RECORD m_query{};
    int m_timerId = 0;
};
