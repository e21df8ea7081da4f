#pragma once

#include <KQSDKRecords.h>

#include <QDateTime>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QTreeWidgetItem;
class Ui_CRecordSearchPanel;
struct ORGINFO;
struct _DEVICE_INFO;

// What the playback page's two record search panels share: their form (a
// device tree, a day and a time window, recordings or pictures of a record
// type, the search buttons), and the tree of the store's groups with their
// devices and channels. The device panel and the local panel add their own
// ticking, record types and search. GUI thread.
class CRecordSearchPanel : public QWidget
{
    Q_OBJECT
public:
    // Item roles of the tree's column 0.
    static constexpr int kRoleId = Qt::UserRole + 1;     // group id, device id or channel index
    static constexpr int kRoleDevice = Qt::UserRole + 2; // a channel's device id
    static constexpr int kRoleKind = Qt::UserRole + 3;   // 0 group, 1 device, 2 channel
    static constexpr int kMaxRecords = 128;

    ~CRecordSearchPanel() override;

    // A device of the store, with its group chain and channels, unless it
    // already has an item under its group.
    void InsertDevice(long devId);

    // The record type code the next search uses.
    int RecordTypeCode() const { return m_recordType; }
    QTreeWidgetItem *RootItem() const { return m_root; }
    const Ui_CRecordSearchPanel &Form() const { return *m_ui; }

public slots:
    // Fills a device item with its channel items.
    virtual void slot_refreshChannel(QTreeWidgetItem *deviceItem) = 0;

protected:
    // objectName names the panel; titleKey is the language key of the title
    // of its messages.
    CRecordSearchPanel(QWidget *parent, const QString &objectName, const char *titleKey);

    // The kind (0 group, 1 device, 2 channel; -1 for null) and the id of a
    // tree item.
    static int ItemKind(const QTreeWidgetItem *item);
    static long ItemId(const QTreeWidgetItem *item);

    // A group's item at or under from; null when none.
    QTreeWidgetItem *FindOrgNodeByID(QTreeWidgetItem *from, long groupId) const;
    // A device's item under its group's; null when none.
    QTreeWidgetItem *FindDeviceNodeByID(long devId, long groupId) const;
    // The item of group org, made with the chain of groups above it that the
    // tree lacks; 0, or -1 for a group the store does not know, a chain that
    // names itself and a second top group.
    int CreateParentItem(const ORGINFO &org, QTreeWidgetItem *&groupItem);
    // A device's item under groupItem, filled by slot_refreshChannel.
    void CreateDeviceItem(QTreeWidgetItem *groupItem, const _DEVICE_INFO *device);
    // What goes with a device's item when it is removed: the item, or the
    // highest group above it that holds nothing else (never the top group).
    QTreeWidgetItem *RemovedWith(QTreeWidgetItem *deviceItem) const;
    // The item of a device that is leaving, looked up under its group in the
    // store, or under groupId when the store no longer has it.
    QTreeWidgetItem *LeavingDeviceItem(long devId, long groupId) const;

    // Reads the day and the time window into m_begin and m_end; false, with
    // a message, when the window is empty.
    bool ReadSearchTimes();
    // A modal warning; key is a language key.
    void Message(const char *key);

    std::unique_ptr<Ui_CRecordSearchPanel> m_ui;
    QButtonGroup *m_kindGroup = nullptr;
    QTreeWidgetItem *m_root = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    int m_recordType = 0;
    int m_picture = 0;

private:
    void translations();

    const char *m_titleKey;
};
