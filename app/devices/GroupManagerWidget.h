#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

class IDeviceGroupHost;
class QTreeWidget;
class QTreeWidgetItem;
class Ui_CGroupManagerWidget;
struct TREENODEINFO;

// The device group tree of the device page's side panel: shows the groups
// below the top group, adds a sub-group under the selected group and deletes
// the selected group with everything below it. The changes themselves go
// through the group services of the window holding the page
// (IDeviceGroupHost); the tree follows only its own operations.
class CGroupManagerWidget : public QWidget {
    Q_OBJECT
public:
    explicit CGroupManagerWidget(QWidget *parent = nullptr);
    ~CGroupManagerWidget() override;

    QTreeWidget *GroupTree() const;
    // The group id an item stands for, or -1 for an item without a record.
    static int64_t GroupIdOf(const QTreeWidgetItem *item);

signals:
    // The pressed group, and the group just deleted.
    void sig_selOrg(unsigned long groupId);

public slots:
    void slot_AddGroup();
    void slot_DelGroup();
    void slot_TreeItemChanged(QTreeWidgetItem *item, int column);

private:
    void BuildTree();
    void AddChildren(QTreeWidgetItem *item, const std::vector<int64_t> &children);
    QTreeWidgetItem *NewItem(int64_t groupId, const QString &name);
    static TREENODEINFO *NodeOf(const QTreeWidgetItem *item);
    // Frees the records of the item and of everything below it.
    static void FreeRecords(QTreeWidgetItem *item);
    IDeviceGroupHost *Host() const;
    void ShowTip(const char *textKey, const char *titleKey) const;

    std::unique_ptr<Ui_CGroupManagerWidget> m_ui;
};
