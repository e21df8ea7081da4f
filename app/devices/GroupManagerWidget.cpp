/*
 * Shows the groups as a tree read at construction from the data center, and passes additions and
 * deletions to the host window. An item carries a heap-allocated TREENODEINFO, its pointer stored
 * as an integer in the Record role, and NodeOf turns it back. Qt knows nothing of these records,
 * so FreeRecords must run before an item is deleted. Both change slots check the device-management
 * right, ask the operator, then look the current item up again, because the tree may have changed
 * while a dialog was open.
 */
#include "GroupManagerWidget.h"

#include "DataCenter.h"
#include "DeviceGroupHost.h"
#include "DeviceNodeDrag.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "GroupAddDialog.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "controls/TipsDlg.h"
#include "TreeNodeInfo.h"
#include "ui_GroupManagerWidget.h"

#include <QTreeWidget>

#include <vector>

CGroupManagerWidget::CGroupManagerWidget(QWidget *parent) :
    QWidget(parent), m_ui(std::make_unique<Ui_CGroupManagerWidget>())
{
    m_ui->setupUi(this);
    m_ui->m_btnAdd->setText(Tr("Dev.Add Group"));
    m_ui->m_btnDel->setText(Tr("Dev.Del Group"));
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (CPictureButton *button : {m_ui->m_btnAdd, m_ui->m_btnDel}) {
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"),
                            CAppSkin::kPictureFile);
        button->setFixedSize(100, 24);
    }
    setStyleSheet(QStringLiteral("QWidget#m_backWidget{%1}").arg(app->GetBorderStyle(1)));

    connect(m_ui->m_btnAdd, &QAbstractButton::clicked, this, &CGroupManagerWidget::slot_AddGroup);
    connect(m_ui->m_btnDel, &QAbstractButton::clicked, this, &CGroupManagerWidget::slot_DelGroup);
    connect(m_ui->m_groupTree, &QTreeWidget::itemPressed, this, &CGroupManagerWidget::slot_TreeItemChanged);

    BuildTree();
}

// The records are freed while the items still exist; clear() alone would delete the items and leak
// the records.
CGroupManagerWidget::~CGroupManagerWidget()
{
    for (int i = 0; i < m_ui->m_groupTree->topLevelItemCount(); ++i)
        FreeRecords(m_ui->m_groupTree->topLevelItem(i));
    m_ui->m_groupTree->clear();
}

QTreeWidget *CGroupManagerWidget::GroupTree() const
{
    return m_ui->m_groupTree;
}

int64_t CGroupManagerWidget::GroupIdOf(const QTreeWidgetItem *item)
{
    const TREENODEINFO *node = NodeOf(item);
    return node ? node->lID : -1;
}

TREENODEINFO *CGroupManagerWidget::NodeOf(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<TREENODEINFO *>(
        static_cast<quintptr>(item->data(0, DeviceNodeRole::Record).toLongLong()));
}

// Clears the role as well, so a second call on the same item finds a null pointer instead of a
// freed record.
void CGroupManagerWidget::FreeRecords(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        FreeRecords(item->child(i));
    delete NodeOf(item);
    item->setData(0, DeviceNodeRole::Record, QVariant());
}

// The item comes back without a parent; the caller must put it into the tree, which then owns the
// item but not its record.
QTreeWidgetItem *CGroupManagerWidget::NewItem(int64_t groupId, const QString &name)
{
    auto *node = new TREENODEINFO;
    node->nType = 0;
    node->lID = groupId;
    auto *item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(0, 0));
    item->setData(0, DeviceNodeRole::Record, static_cast<qlonglong>(reinterpret_cast<quintptr>(node)));
    return item;
}

void CGroupManagerWidget::BuildTree()
{
    CDataCenter *store = CDataCenter::Instance();
    ORGINFO top;
    // Without a readable top group the tree stays empty, and slot_AddGroup then ends at its notice
    // to select a father group.
    if (store->ReadFirstOrgInfo(top) != 0)
        return;
    QTreeWidgetItem *item = NewItem(top.id, QString::fromUtf8(FixedText::Get(top.name)));
    m_ui->m_groupTree->addTopLevelItem(item);
    AddChildren(item, top.children);
}

void CGroupManagerWidget::AddChildren(QTreeWidgetItem *item, const std::vector<int64_t> &children)
{
    CDataCenter *store = CDataCenter::Instance();
    for (int64_t id : children) {
        ORGINFO group;
        // A sub-group list naming its own group or an ancestor would never end.
        if (id == GroupIdOf(item) || store->GetOrgInfo(static_cast<uint64_t>(id), group) != 0)
            continue;
        // Walks from the item up to the top: if group 1 holds 5 and the list of 5 names 1, the
        // walk meets 1 and the entry is dropped.
        bool loop = false;
        for (const QTreeWidgetItem *up = item; up && !loop; up = up->parent())
            loop = GroupIdOf(up) == id;
        if (loop)
            continue;
        QTreeWidgetItem *child = NewItem(group.id, QString::fromUtf8(FixedText::Get(group.name)));
        item->addChild(child);
        AddChildren(child, group.children);
    }
}

IDeviceGroupHost *CGroupManagerWidget::Host() const
{
    return HostOf<IDeviceGroupHost>(this);
}

void CGroupManagerWidget::ShowTip(const char *textKey, const char *titleKey) const
{
    TipsDlg::Warn(nullptr, Tr(textKey), Tr(titleKey));
}

// Bound to itemPressed, so pressing the group that is already current emits again.
void CGroupManagerWidget::slot_TreeItemChanged(QTreeWidgetItem *item, int)
{
    if (const TREENODEINFO *node = NodeOf(item))
        emit sig_selOrg(static_cast<unsigned long>(node->lID));
}

void CGroupManagerWidget::slot_AddGroup()
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE))
        return;
    QTreeWidgetItem *current = m_ui->m_groupTree->currentItem();
    if (!current) {
        ShowTip(QT_TR_NOOP("Tip.Please select the father group!"), QT_TR_NOOP("Prompt"));
        return;
    }
    QString name;
    {
        CGroupAddDialog dialog;
        if (dialog.exec() != QDialog::Accepted)
            return;
        name = dialog.GroupName();
    }
    // The dialog's loop may have let the tree change; look again.
    current = m_ui->m_groupTree->currentItem();
    const TREENODEINFO *node = NodeOf(current);
    if (!node)
        return;
    if (name.isEmpty()) {
        ShowTip(QT_TR_NOOP("Tip.Group name should not be empty!"), QT_TR_NOOP("Dev.Dev manage"));
        return;
    }
    const QByteArray utf8 = name.toUtf8();
    IDeviceGroupHost *host = Host();
    ORGINFO group;
    group.parentId = node->lID;
    group.id = 0;
    // The length counts UTF-8 bytes, not characters, and the comparison is strict, so a terminator
    // still fits behind the name.
    if (utf8.size() >= static_cast<int>(sizeof group.name) || !host) {
        ShowTip(QT_TR_NOOP("Tip.Add Group error!"), QT_TR_NOOP("Dev.Dev manage"));
        return;
    }
    FixedText::Copy(group.name, utf8);
    // The tree is touched only after the host returned 0, so a refused group leaves no item
    // behind.
    if (host->AddGroupOrg(group) != 0) {
        ShowTip(QT_TR_NOOP("Tip.Add Group error!"), QT_TR_NOOP("Dev.Dev manage"));
        return;
    }
    // group.id went in as 0 and is read only now, so the new item's id is whatever the host left
    // in the record.
    current->addChild(NewItem(group.id, name));
}

void CGroupManagerWidget::slot_DelGroup()
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE))
        return;
    if (!m_ui->m_groupTree->currentItem()) {
        ShowTip(QT_TR_NOOP("Tip.Please select the group to delete!"), QT_TR_NOOP("Prompt"));
        return;
    }
    TipsDlg ask;
    if (ask.ExecWithStyle(Tr("Tip.The Operation will delete all the sub group and device,make sure you "
                             "want't to delete!"),
                          Tr("Prompt"), false, wdkit::TIPS_WARNING) != QDialog::Accepted)
        return;
    QTreeWidgetItem *current = m_ui->m_groupTree->currentItem();
    const TREENODEINFO *node = NodeOf(current);
    if (!node)
        return;
    // Copied out now, since the node may be freed further down while the id is still needed for
    // the signal.
    const int64_t groupId = node->lID;
    ORGINFO group;
    // Read before the tree changes: if the record or the host can't be had, nothing is removed.
    if (CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(groupId), group) != 0)
        return;
    IDeviceGroupHost *host = Host();
    if (!host)
        return;

    // takeChildren() detaches the list first, so deleting one child can't disturb the iteration.
    // Each child's records go before the child, whose destructor takes its sub-items along.
    for (QTreeWidgetItem *child : current->takeChildren()) {
        FreeRecords(child);
        delete child;
    }
    // A top-level item stays in the tree with its record and only loses its children. A
    // sub-group's item is deleted, and from then on current and node must not be used.
    if (current->parent()) {
        FreeRecords(current);
        delete current;
    }
    // Works on the copy of the record read earlier, and the signal comes after the host's call.
    host->DelGroupOrg(group);
    emit sig_selOrg(static_cast<unsigned long>(groupId));
}
