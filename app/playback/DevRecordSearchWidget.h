#pragma once

#include "PlaybackDataCenter.h"

#include <KQSDKRecords.h>

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QWidget>

#include <vector>

class CPictureButton;
class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct ORGINFO;
struct _DEVICE_INFO;

// The controls of the device record search panel, by their object names.
struct Ui_CDevRecordSearchWidget
{
    QWidget *m_backwidget = nullptr;
    QGroupBox *m_gpDevice = nullptr;
    QCheckBox *m_checkMulti = nullptr;
    QTreeWidget *m_deviceTree = nullptr;
    QGroupBox *m_group2 = nullptr;
    QLabel *m_lbStartTime = nullptr;
    QLabel *m_lbEndTime = nullptr;
    QTimeEdit *m_timeBeg = nullptr;
    QTimeEdit *m_timeEnd = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QGroupBox *groupBox = nullptr;
    QRadioButton *m_radioRecord = nullptr;
    QRadioButton *m_radioPicture = nullptr;
    QLabel *m_lbtype = nullptr;
    QComboBox *m_cmbsearchtype = nullptr;
    CPictureButton *m_btnSearch = nullptr;
    CPictureButton *m_btnSearchResult = nullptr;

    void setupUi(QWidget *panel);
};

// The device record search panel of the playback page: a tree of the
// logged-in devices with a check box per channel, one ticked channel or up to
// four in multi-channel mode, a day and a time window, recordings or pictures
// of a record type. A search stores one query per channel in the playback
// store and sends them one after another (402 through the playback handle),
// the next when the page has handled the answer of the one before.
//
// Everything runs on the GUI thread, the page's answer handling included, so
// a new search and a running chain never race.
class CDevRecordSearchWidget : public QWidget
{
    Q_OBJECT
public:
    // Item roles of the tree's column 0.
    static constexpr int kRoleId = Qt::UserRole + 1;     // group id, device id or channel index
    static constexpr int kRoleDevice = Qt::UserRole + 2; // a channel's device id
    static constexpr int kRoleKind = Qt::UserRole + 3;   // 0 group, 1 device, 2 channel
    static constexpr int kMaxTicked = 4;
    static constexpr int kMaxRecords = 128;

    explicit CDevRecordSearchWidget(QWidget *parent = nullptr);
    ~CDevRecordSearchWidget() override;

    // A device that logged in or came back online, once under its group.
    void InsertDevice(long devId);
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
    // The record type code the next single-channel search sends.
    int RecordTypeCode() const { return m_recordType; }
    // The ticked channels in the order ticked, as (device id, channel).
    std::vector<std::pair<long, int>> Ticked() const;
    // The tree item of a device's channel, or null.
    QTreeWidgetItem *ChannelItem(long devId, int channel) const;
    QCheckBox *ChannelCheckBox(long devId, int channel) const;
    QTreeWidgetItem *RootItem() const { return m_root; }
    const Ui_CDevRecordSearchWidget &Form() const { return m_ui; }

public slots:
    void slot_btnSearch();
    void slot_OnChangeType(int index);
    void slot_btnRecordOrPic(int id);
    void slot_MultiChecked(bool on);
    void slot_OnClickTree(QTreeWidgetItem *item, int column);
    void slot_OnCheckBox(bool checked);
    void slot_chanelListChange(QTreeWidgetItem *item);
    void slot_refreshChannel(QTreeWidgetItem *deviceItem);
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

    void translations();
    void Message(const QString &key);
    QString ChannelText(int index, const RQ_CHANNELNAME_CFG *names) const;

    QTreeWidgetItem *FindOrgNodeByID(QTreeWidgetItem *from, long groupId) const;
    int FindDevice(long devId, long groupId) const;
    QTreeWidgetItem *FindDeviceNodeByID(long devId, long groupId) const;
    int CreateParentItem(ORGINFO &org, QTreeWidgetItem *&groupItem);
    void CreateDeviceItem(QTreeWidgetItem *groupItem, const _DEVICE_INFO *device);
    void GetTheRootDeleteParent(QTreeWidgetItem *item, QTreeWidgetItem *&toDelete) const;
    void DeleteDevTreeItem(QTreeWidgetItem *item, bool top);
    void DelDevInfo(long devId);

    bool ReadSearchTimes();
    bool GetSingleSearchInfo();
    bool GetMultiSearchInfo();
    void FillQuery(RQ_QUERY_RECORD &query, const itemNode &node, const _DEVICE_INFO *device, bool multi) const;
    void SearchRecordFile(int index);
    void EraseLastResults();

    Ui_CDevRecordSearchWidget m_ui;
    QButtonGroup *m_kindGroup = nullptr;
    QMutex m_selectionLock;
    QDateTime m_begin;
    QDateTime m_end;
    QTreeWidgetItem *m_root = nullptr;
    int m_recordType = 0;
    bool m_multi = false;
    unsigned int m_lastQueryId = 0;
    int m_picture = 0;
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
