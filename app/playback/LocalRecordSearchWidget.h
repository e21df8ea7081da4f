#pragma once

#include "PlaybackMetaTypes.h"

#include <KQSDKRecords.h>

#include <QDateTime>
#include <QWidget>

class CPictureButton;
class QButtonGroup;
class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QTimerEvent;
class QTreeWidget;
class QTreeWidgetItem;
struct ORGINFO;
struct _DEVICE_INFO;

// The controls of the local record search panel, by their object names.
struct Ui_CLocalRecordSearchWidget
{
    QWidget *m_backWidget = nullptr;
    QGroupBox *m_gbDevice = nullptr;
    QTreeWidget *m_deviceTree = nullptr;
    QGroupBox *m_gbParam = nullptr;
    QLabel *m_lbStartTime = nullptr;
    QLabel *m_lbEndTime = nullptr;
    QTimeEdit *m_timeBeg = nullptr;
    QTimeEdit *m_timeEnd = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QGroupBox *groupBox = nullptr;
    QWidget *m_group3 = nullptr;
    QRadioButton *m_radioRecord = nullptr;
    QRadioButton *m_radioPicture = nullptr;
    QLabel *m_lbtype = nullptr;
    QComboBox *m_cmbsearchtype = nullptr;
    CPictureButton *m_btnSearch = nullptr;
    CPictureButton *m_btnSearchResult = nullptr;

    void setupUi(QWidget *panel);
};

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
class CLocalRecordSearchWidget : public QWidget
{
    Q_OBJECT
public:
    // Item roles of the tree's one column, as the device panel's.
    static constexpr int kRoleId = Qt::UserRole + 1;     // group id, device id or channel index
    static constexpr int kRoleDevice = Qt::UserRole + 2; // a channel's device id
    static constexpr int kRoleKind = Qt::UserRole + 3;   // 0 group, 1 device, 2 channel
    static constexpr int kMaxRecords = 128;
    static constexpr int kPositionIntervalMs = 1000;

    explicit CLocalRecordSearchWidget(QWidget *parent = nullptr);
    ~CLocalRecordSearchWidget() override;

    // A device added to the store, with its group chain and channels, unless
    // it already has an item under its group.
    void InsetDevice(long devId);
    // A device whose record changed or that came online: its text again and
    // its channels rebuilt.
    void UpDateDevice(long devId);
    // Removes a device's item and the groups it empties, never the top one.
    void DelDevice(long devId, long groupId);

    // What the timer does once a second: when the active playback pane plays
    // a local file, emits sig_setWndPose with its position.
    void ReportLocalPosition();

    // The record type code the next search uses.
    int RecordTypeCode() const { return m_recordType; }
    // The query of the last search.
    const RQ_QUERY_RECORD &LastQuery() const { return m_query; }
    QTreeWidgetItem *RootItem() const { return m_root; }
    // A device's item, or a channel item of it; null when not shown.
    QTreeWidgetItem *DeviceItem(long devId) const;
    QTreeWidgetItem *ChannelItem(long devId, int channel) const;
    const Ui_CLocalRecordSearchWidget &Form() const { return m_ui; }

public slots:
    void slot_btnSearch();
    void slot_OnChangeType(int index);
    void slot_btnRecordOrPic(int id);
    void slot_refreshChannel(QTreeWidgetItem *deviceItem);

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
    void translations();
    void Message(const char *key);
    void CreateTree();
    QTreeWidgetItem *FindOrgNodeByID(QTreeWidgetItem *from, long groupId) const;
    QTreeWidgetItem *FindDeviceNodeByID(long devId, long groupId) const;
    int CreateParentItem(ORGINFO &org, QTreeWidgetItem *&groupItem);
    void CreateDeviceItem(QTreeWidgetItem *groupItem, const _DEVICE_INFO *device);
    bool GetSingleSearchInfo();

    Ui_CLocalRecordSearchWidget m_ui;
    QButtonGroup *m_kindGroup = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    QTreeWidgetItem *m_root = nullptr;
    int m_recordType = 4;
    int m_picture = 0;
    RQ_QUERY_RECORD m_query{};
    int m_timerId = 0;
};
