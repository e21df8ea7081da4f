/*
 * Shows the channels of one tour window as table rows and takes new ones by drag and drop. Loading
 * a task and dropping devices both end in AddChannelRow, which looks the device up in the data
 * store and fills the row. Only user edits send sig_itemChanged; loading does not. While
 * m_editable is false, drops and removals are refused with a message.
 */
#include "MonitorPlanTable.h"

#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "MonitorPlanWidget.h"
#include "MyTableItem.h"
#include "TipsDlg.h"
#include "XMLTask.h"

#include <QDropEvent>
#include <QMimeData>

CMonitorPlanTable::CMonitorPlanTable(QWidget *parent) : CMyCtrlTable(parent)
{
    setAcceptDrops(true);
    setHeaderLabels({Tr(QT_TR_NOOP("ID")), Tr(QT_TR_NOOP("Device Name")), Tr(QT_TR_NOOP("Channel No.")),
                     Tr(QT_TR_NOOP("Stayed Time")), Tr(QT_TR_NOOP("Stream Type"))});
}

// Returns false and adds no row when the store does not know the device. A device without a name
// is shown by its address, and the vendor stays empty if its SDK information cannot be read.
bool CMonitorPlanTable::AddChannelRow(qint64 deviceId, int channel, const QString &stayTime, int streamType)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(deviceId));
    if (!device)
        return false;
    const QString address = QString::fromUtf8(FixedText::Get(device->address));
    QString name = QString::fromUtf8(FixedText::Get(device->name));
    if (name.isEmpty())
        name = address;
    QString vendor;
    _SDK_ENABEL family;
    if (CDataCenter::Instance()->GetSDKFacInfo(device->vendor, family) == 0)
        vendor = Tr(FixedText::Get(family.label).constData());
    auto *row = new CMyTableItem(this);
    addItem(row);
    // Channels are counted from 0 inside and from 1 on screen: channel 0 is shown as "1". Code
    // that reads the texts back must subtract 1.
    row->setBaseImfomation({QString::number(device->id), name, QString::number(channel + 1L), stayTime,
                            QString::number(streamType)});
    row->setExtendInformation({vendor, address, QString::number(device->port)});
    row->show();
    return true;
}

// m_windowNumber counts from 1, so window 3 is read with getWindow(2), and 0 means no window is
// chosen. The table is cleared first, so a null task leaves it empty.
void CMonitorPlanTable::ShowSubItems(XMLTask *task, int)
{
    clear();
    if (task && m_windowNumber > 0)
        ShowSubItemsOfWindow(task->getWindow(m_windowNumber - 1));
}

// Appends without clearing. Channels whose device is no longer in the store are left out, so the
// table can have fewer rows than the window has channels.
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
    // The first five texts are the ones under the header labels; any that follow are cut off.
    for (CMyTableItem *row : getItems())
        rows << row->getInformations().mid(0, 5);
    return rows;
}

void CMonitorPlanTable::RefuseWhileLocked()
{
    TipsDlg box(this);
    box.ExecWithStyle(Tr(QT_TR_NOOP("Tip.Please first stop the task!")), Tr(QT_TR_NOOP("System.Prompt")), true,
                      TIPS_WARNING);
}

// While locked, both the result and removed are false, and the row stays.
bool CMonitorPlanTable::remove(int key, bool &removed)
{
    if (!m_editable) {
        removed = false;
        RefuseWhileLocked();
        return false;
    }
    const bool known = CMyCtrlTable::remove(key, removed);
    emit sig_itemChanged();
    return known;
}

void CMonitorPlanTable::dragEnterEvent(QDragEnterEvent *event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CMonitorPlanTable::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CMonitorPlanTable::dropEvent(QDropEvent *event)
{
    // The drop is accepted before the message box opens, so the event is settled before the modal
    // dialog runs.
    if (!m_editable) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        RefuseWhileLocked();
        return;
    }
    if (!event->mimeData() || !event->mimeData()->hasFormat(mimeTypes().constFirst()))
        return;
    // The editor's current settings apply to the whole drop; without an editor, fixed defaults are
    // used.
    const QString stayTime = m_editor ? m_editor->getStayTime() : QStringLiteral("10");
    const int streamType = m_editor ? m_editor->getStreamType() : 1;
    for (const CDeviceNodeDrag::Node &node : CDeviceNodeDrag::Read(*event)) {
        // Only video channels cycle in a tour window.
        if (node.kind != 2 || node.channelType != 1)
            continue;
        // Sent once per row added: three video channels, one of them from an unknown device, give
        // two signals.
        if (AddChannelRow(node.id, node.channel, stayTime, streamType))
            emit sig_itemChanged();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CMonitorPlanTable::showEvent(QShowEvent *event)
{
    emit sig_show(this);
    CMyCtrlTable::showEvent(event);
}
