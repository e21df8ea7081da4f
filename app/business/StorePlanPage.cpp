/*
 * Keeps a list of camera entries on screen beside a list of their names, which is the plan.
 * addCamera fills both; slot_deleteChannel changes only the names.
 */
#include "StorePlanPage.h"

#include "CameraItem.h"

#include <QListWidget>
#include <QVBoxLayout>

CStorePlanPage::CStorePlanPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CStorePlanPage"));
    // The list sits in a group inside a frame, three levels below the page,
    // where each camera entry looks for the page.
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("planFrame"));
    auto *group = new QWidget(frame);
    group->setObjectName(QStringLiteral("cameraGroup"));
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("cameraList"));
    (new QVBoxLayout(group))->addWidget(m_list);
    (new QVBoxLayout(frame))->addWidget(group);
    (new QVBoxLayout(this))->addWidget(frame);
}

void CStorePlanPage::addCamera(const QString &name)
{
    auto *item = new QListWidgetItem(m_list);
    // The name is kept in the item so that slot_deleteChannel can find it.
    item->setData(Qt::UserRole, name);
    auto *entry = new CCameraItem(item, m_list);
    entry->setCameraName(name);
    // The row does not take its height from the item widget, so the hint is set from the entry.
    item->setSizeHint(entry->size());
    m_list->setItemWidget(item, entry);
    m_cameras << name;
}

// The item must still be in the list when this is called. Names need not be unique: with "Gate"
// planned twice, one call removes one of them.
void CStorePlanPage::slot_deleteChannel(QListWidgetItem *item)
{
    if (item && m_list->row(item) >= 0)
        m_cameras.removeOne(item->data(Qt::UserRole).toString());
}
