#pragma once

#include "PlaybackDataCenter.h"
#include "RecordSearchPanel.h"

#include <KQSDKRecords.h>

#include <QDateTime>
#include <QMap>
#include <QMutex>

#include <vector>

class QCheckBox;
class QTreeWidgetItem;
struct _DEVICE_INFO;

// The device record search panel of the playback page: a tree of the
// logged-in devices with a check box per channel, one ticked channel or up to
// four in multi-channel mode, a day and a time window, recordings or pictures
// of a record type. A search stores one query per channel in the playback
// store and sends them one after another (402 through the playback handle),
// the next when the page has handled the answer of the one before.
//
// Everything runs on the GUI thread, the page's answer handling included, so
// a new search and a running chain never race.
class CDevRecordSearchWidget : public CRecordSearchPanel
{
    Q_OBJECT
public:
    static constexpr int kMaxTicked = 4;

    explicit CDevRecordSearchWidget(QWidget *parent = nullptr);
    ~CDevRecordSearchWidget() override;

    // Removes a device's item (and the groups it empties, never the top one)
    // with its ticks.
    void DelDevice(long devId, long groupId);

    // The id of query index of the multi-channel list; an index outside it
    // gives 0 with multi, else the single query's id while the list is empty.
    unsigned int GetQueryID(int index, bool multi) const;
    void OnQueryNextRecord();
    void EnableSearchBtn(bool enable);
    // Fills up to four requests (room for four) for playback by time from the
    // picked time; returns how many, multi set when more than one.
    int GetTimePlayinfo(Time_Play_Info *infos, int hour, int minute, int second, bool &multi);

    // The id of the query sent last (0 before any).
    unsigned int LastQueryId() const { return m_lastQueryId; }
    // The ticked channels in the order ticked, as (device id, channel).
    std::vector<std::pair<long, int>> Ticked() const;
    // The tree item of a device's channel, or null.
    QTreeWidgetItem *ChannelItem(long devId, int channel) const;
    QCheckBox *ChannelCheckBox(long devId, int channel) const;

public slots:
    void slot_btnSearch();
    void slot_OnChangeType(int index);
    void slot_btnRecordOrPic(int id);
    void slot_MultiChecked(bool on);
    void slot_OnClickTree(QTreeWidgetItem *item, int column);
    void slot_OnCheckBox(bool checked);
    void slot_chanelListChange(QTreeWidgetItem *item);
    void slot_refreshChannel(QTreeWidgetItem *deviceItem) override;
    void slot_ShowLastQueryResult();

signals:
    void sig_EnableSearch(bool enable);
    void sig_Searched(long devId, int channel, QString range, int source);
    void sig_MultiChecked(bool on);
    void sig_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryId);
    void sig_ClearResult();
    void sig_showSearchResult();

private:
    struct itemNode
    {
        long devId = 0;
        int channel = 0;
        QTreeWidgetItem *item = nullptr;
        QCheckBox *box = nullptr;
    };
    struct BoxEntry
    {
        long devId = 0;
        QTreeWidgetItem *item = nullptr;
    };

    void DeleteDevTreeItem(QTreeWidgetItem *item);
    void DelDevInfo(long devId);

    bool GetSingleSearchInfo();
    bool GetMultiSearchInfo();
    void FillQuery(RQ_QUERY_RECORD &query, const itemNode &node, const _DEVICE_INFO *device, bool multi) const;
    void SearchRecordFile(int index);
    void EraseLastResults();

    QMutex m_selectionLock;
    bool m_multi = false;
    unsigned int m_lastQueryId = 0;
    RQ_QUERY_RECORD m_singleQuery{};
    unsigned int m_singleQueryId = 0;
    struct QueuedQuery
    {
        RQ_QUERY_RECORD query{};
        unsigned int id = 0; // 0 until sent
    };
    std::vector<QueuedQuery> m_queries;
    int m_queryIndex = 0;
    QList<itemNode *> m_selection;
    QMap<QCheckBox *, BoxEntry> m_boxes;
};
