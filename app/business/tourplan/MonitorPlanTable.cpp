/*
 * Holds the channel rows of one tour window, filled from two sides: ShowSubItems rebuilds them
 * from a task, and DropNodes appends channels dragged from a device tree. Both go through
 * AddChannelRow, which looks the device up and adds nothing when it is unknown. The table never
 * writes to the task itself: sig_itemChanged reports a user's edit so that the editor can copy the
 * rows, and sig_show lets the editor refill the table when it appears.
 */
#include "MonitorPlanTable.h"

#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "MonitorPlanWidget.h"
#include "MyDeviceListModel.h"
#include "MyTableItem.h"
#include "controls/TipsDlg.h"
#include "XMLTask.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QDropEvent>

namespace {

// The shared device tree has no alarm-input rows, so its channel rows carry
// no channel type; list-mode trees mark video channels with type 1.
bool PlanDragFromSharedTree(const QObject *source)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(source);
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    // The view may show its model through several proxies, so they are peeled off until the source
    // model is reached. A source that is no item view leaves model null, and the answer is false.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return dynamic_cast<const CMyDeviceListModel *>(model) != nullptr;
}

} // namespace

CMonitorPlanTable::CMonitorPlanTable(QWidget *parent) : CMyCtrlTable(parent)
{
    setAcceptDrops(true);
    setHeaderLabels({Tr("ID"), Tr("Device Name"), Tr("Channel No."), Tr("Stayed Time"), Tr("Stream Type")});
}

bool CMonitorPlanTable::AddChannelRow(qint64 deviceId, int channel, const QString &stayTime, int streamType)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(deviceId));
    if (!device)
        return false;
    const QString address = QString::fromUtf8(FixedText::Get(device->address));
    QString name = QString::fromUtf8(FixedText::Get(device->name));
    if (name.isEmpty())
        name = address;
    // Stays empty when the vendor lookup fails; the row is added all the same.
    QString vendor;
    _SDK_ENABEL family;
    if (CDataCenter::Instance()->GetSDKFacInfo(device->vendor, family) == 0)
        vendor = Tr(FixedText::Get(family.label).constData());
    auto *row = new CMyTableItem(this);
    addItem(row);
    // The order is fixed: CMonitorPlanWidget::SaveTask reads these texts back by position.
    // Channels count from 0 inside and from 1 on screen, so channel 0 shows as "1".
    row->setBaseImfomation({QString::number(device->id), name, QString::number(channel + 1L), stayTime,
                            QString::number(streamType)});
    row->setExtendInformation({vendor, address, QString::number(device->port)});
    row->show();
    return true;
}

void CMonitorPlanTable::ShowSubItems(XMLTask *task, int)
{
    // Cleared before the test, so a missing task or window number leaves an empty table instead of
    // the previous task's rows.
    clear();
    if (task && m_windowNumber > 0)
        ShowSubItemsOfWindow(task->getWindow(m_windowNumber - 1));
}

void CMonitorPlanTable::ShowSubItemsOfWindow(XMLWindow *window)
{
    if (!window)
        return;
    for (const auto &channel : window->channels())
        AddChannelRow(channel->m_deviceId, channel->m_channel, QString::number(channel->m_timeSpan),
                      channel->m_subStream);
}

QList<QStringList> CMonitorPlanTable::rowTexts() const
{
    QList<QStringList> rows;
    for (CMyTableItem *row : getItems())
        rows << row->getInformations().mid(0, 5);
    return rows;
}

void CMonitorPlanTable::RefuseWhileLocked()
{
    TipsDlg::Warn(this, Tr("Tip.Please first stop the task!"));
}

bool CMonitorPlanTable::remove(int key, bool &removed)
{
    if (!m_editable) {
        removed = false;
        RefuseWhileLocked();
        return false;
    }
    const bool known = CMyCtrlTable::remove(key, removed);
    // Sent after the base class has handled the removal, because the editor answers by copying the
    // rows it finds in the table into the task.
    emit sig_itemChanged();
    return known;
}

// Every drag is taken on its way; the drop decides.
void CMonitorPlanTable::dragEnterEvent(QDragEnterEvent *event)
{
    CDeviceNodeDrag::Answer(*event, true);
}

void CMonitorPlanTable::dragMoveEvent(QDragMoveEvent *event)
{
    CDeviceNodeDrag::Answer(*event, true);
}

bool CMonitorPlanTable::DropNodes(const QMimeData *data, const QObject *source)
{
    // Only rows of this program's device trees are answered: a sender told
    // that anything else moved here may delete its own copy.
    const std::vector<CDeviceNodeDrag::Node> nodes = CDeviceNodeDrag::Read(data, source);
    if (nodes.empty())
        return false;
    if (!m_editable) {
        RefuseWhileLocked();
        return true;
    }
    // Without an editor, rows get 10 seconds and stream type 1, which is the first entry of the
    // editor's stream list.
    const QString stayTime = m_editor ? m_editor->getStayTime() : QStringLiteral("10");
    const int streamType = m_editor ? m_editor->getStreamType() : 1;
    const bool sharedTree = PlanDragFromSharedTree(source);
    for (const CDeviceNodeDrag::Node &node : nodes) {
        // Only video channels cycle in a tour window.
        if (node.kind != 2 || (!sharedTree && node.channelType != 1))
            continue;
        // Sent for each added row, so the task is updated row by row; channels of unknown devices
        // send nothing.
        if (AddChannelRow(node.id, node.channel, stayTime, streamType))
            emit sig_itemChanged();
    }
    return true;
}

void CMonitorPlanTable::dropEvent(QDropEvent *event)
{
    CDeviceNodeDrag::Answer(*event, DropNodes(event->mimeData(), event->source()));
}

void CMonitorPlanTable::showEvent(QShowEvent *event)
{
    // Sent before the base class handles the event, so a directly connected editor has refilled
    // the rows by then.
    emit sig_show(this);
    CMyCtrlTable::showEvent(event);
}
