#pragma once

#include "ConfigureBase.h"
#include "DiskRecord.h"
#include "frame/TitleDialog.h"

#include <array>
#include <memory>
#include <vector>

class QLineEdit;

namespace wdconf {

class Ui_PartitionDlg;
class Ui_HDDManager;

// The disk control record of code 139: 24 bytes.
constexpr int kDiskControlBytes = sizeof(RQ_CFG_DISK_CONTROL);
constexpr int kDiskActionType = 0;
constexpr int kDiskActionRecover = 1;
constexpr int kDiskActionDivide = 2;
constexpr int kDiskActionFormat = 3;
constexpr int kDiskRows = kDiskMaxDisks * kDiskMaxPartitions;

// Divides a disk between recordings and pictures: two sizes in MB whose sum
// stays the disk's total. GUI thread.
class PartitionDlg : public CTitleDialog {
    Q_OBJECT
public:
    explicit PartitionDlg(QWidget *parent = nullptr);
    ~PartitionDlg() override;

    void SetParam(int record, int picture);
    void translation();
    int RecordPart() const { return m_record; }
    int PicturePart() const { return m_picture; }
    const Ui_PartitionDlg &Form() const { return *m_ui; }

public slots:
    void onOkClicked();
    void onCancelClicked();
    void onEnChangeEditRecord(const QString &text);
    void onEnChangeEditSnap(const QString &text);

private:
    int Part(const QString &text, QLineEdit *edit) const;

    std::unique_ptr<Ui_PartitionDlg> m_ui;
    int m_record = 0;
    int m_picture = 0;
    int m_total = 0;
};

// The storage manager: every partition of every disk, and per selected
// partition a type change, recovery, format, or a new division of its disk,
// each asked first, naming its disk and partition, and sent at once as code
// 139. Reads code 138. The actions are enabled only while one row is
// highlighted, and apply to that row's partition. A new read keeps the
// selection on the same disk number and partition, wherever the list now
// places that disk, and drops it when the partition is gone. GUI thread.
class HDDManager : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit HDDManager(QWidget *parent);
    HDDManager(QWidget *parent, int code);
    ~HDDManager() override;

    void UpdatePages() override;
    void InitUi() override;
    void InitData();
    // Sends the control record; true when the device carried it out.
    bool SetParamFunc();

    const Ui_HDDManager &Form() const { return *m_ui; }
    int SelectedDiskIndex() const { return m_selDiskIndex; }
    int SelectedPartition() const { return m_selPartition; }

public slots:
    void slot_ReadWrite();
    void slot_Read();
    void slot_Redundant();
    void slot_Format();
    void slot_Partition();
    void slot_Recovery();
    void slot_OnListSelected(int row, int column);

private:
    bool HasSelection() const;
    void Act(const char *question, int action, int type);
    // The question of key, %1 the selected disk and %2 its partition.
    QString AskText(const char *key) const;
    // The action buttons are enabled while a partition is selected.
    void EnableActions();
    // Makes the selection the partition of the only highlighted row (none
    // when no row or several are highlighted).
    void FollowHighlight();
    bool RowHighlighted(int row) const;
    // The selection becomes the partition that row shows.
    void TakeRow(int row);

    std::unique_ptr<Ui_HDDManager> m_ui;
    std::vector<unsigned char> m_record;
    alignas(4) unsigned char m_control[kDiskControlBytes] = {};
    int m_selDiskNumber = -1;
    int m_selPartition = -1;
    int m_selDiskIndex = -1;
    // Per table row, the disk entry's index and the partition's.
    std::array<int, kDiskRows> m_rowDisk = {};
    std::array<int, kDiskRows> m_rowPartition = {};
};

} // namespace wdconf
