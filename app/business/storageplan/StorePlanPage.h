#pragma once

#include <QMap>
#include <QModelIndex>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class CStorePlanTable;
class QListWidgetItem;
class Ui_CStorePlanPage;

// The backup plan: the cameras the external backup program records and the
// weekly times it records them, edited over the operator's backup.xml and
// backupPeriod.xml (the store's two backup models). Channels are added by
// double-clicking the shared device tree; Save writes both files, logs the
// change and offers to restart the backup program; Cancel shows the files'
// state again. No business entry shows the page yet. GUI thread.
class CStorePlanPage : public QWidget
{
    Q_OBJECT
public:
    // A channel chosen for backup.
    struct Selection
    {
        int64_t deviceId;
        int64_t channel;
        int64_t kind; // 2 camera channel, 3 alarm port
        bool operator==(const Selection &o) const
        {
            return deviceId == o.deviceId && channel == o.channel && kind == o.kind;
        }
    };

    explicit CStorePlanPage(QWidget *parent = nullptr);
    ~CStorePlanPage() override;

    // Reloads the plan from the store's models, dropping unsaved edits.
    void UpdateInterface();
    // Whether the selection holds that device's channel.
    bool bExitChannel(int devId, int channel) const;

    const std::vector<Selection> &selection() const { return m_selection; }
    CStorePlanTable *weekTable() const { return m_table; }
    Ui_CStorePlanPage &form() const { return *m_ui; }

signals:
    // 4: restart the backup program.
    void sig_SendBackUpProgressInfo(int command);

public slots:
    void slot_ClickDeviceTree(const QModelIndex &index);
    void slot_DbClickDeviceTree(const QModelIndex &index);
    void on_addCamera_clicked();
    void slot_deleteChannel(QListWidgetItem *item);
    void slot_UpdateDevice(long devId);
    void slot_SaveStoragePlan();
    void slot_CancelStoragePlan();

private:
    // The tree node last clicked, as plain values: the row may go with a
    // device change while the page still remembers it.
    struct ClickedNode
    {
        int kind = -1; // -1 none, 0 group, 1 device, 2 channel
        int64_t deviceId = 0;
        int64_t channel = 0;
    };

    void OEMInterFaceTweaks();
    void translations();
    void ApplySkin();
    void ConnectMainWindow();
    void AddCameraItem(int64_t deviceId, int64_t channel, int64_t kind);
    void RememberNode(const QModelIndex &index);
    bool WritePlanFiles();
    void LogOperation();

    std::unique_ptr<Ui_CStorePlanPage> m_ui;
    CStorePlanTable *m_table = nullptr;
    ClickedNode m_node;
    std::vector<Selection> m_selection;
    // Device id -> its list items (several per device).
    QMultiMap<unsigned long, QListWidgetItem *> m_renameIndex;
    // The packet time as read and the entry it selected: the hidden combo
    // cannot show every value, so an untouched one goes back as read.
    int m_loadedPacketTime = 0;
    int m_loadedPacketIndex = -1;
};
