/*
 * Lists tour channels and translates between table rows and positions within a window. In
 * multi-window mode column 0 holds the window number and shifts the other columns right by one.
 * The lookup methods read that column back from the cells instead of keeping an index, so its text
 * must stay a plain number. Window arguments count from 0, while the cells count from 1.
 */
#include "MytableWidget.h"

#include "DataCenter.h"
#include "TraceLog.h"
#include "XMLTask.h"
#include "XMLWindow.h"

#include <QDebug>
#include <QMouseEvent>

CMytableWidget::CMytableWidget(QWidget *parent)
    : QTableWidget(parent)
{
}

CMytableWidget::CMytableWidget(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
    connect(this, &QTableWidget::itemChanged, this, &CMytableWidget::slot_ItemChange);
}

void CMytableWidget::slot_ItemChange(QTableWidgetItem *)
{
    qCDebug(lcTrace) << "itemchanged";
}

void CMytableWidget::FillRow(int row, const QStringList &texts)
{
    // The table takes ownership of each item and deletes the one it replaces.
    for (int column = 0; column < texts.size(); ++column)
        setItem(row, column, new QTableWidgetItem(texts[column]));
}

void CMytableWidget::InsertItem(int window, char *name, int channel, int stayTime, int stream, int &rowSingle,
                                int &rowMulti)
{
    int row = m_bMultiWindow ? rowMulti : rowSingle;
    // Any row outside the table is turned into an append: with 5 rows, -1 and 9 both become 5. The
    // caller's variables are not changed.
    if (row < 0 || row > rowCount())
        row = rowCount();
    insertRow(row);
    QStringList texts;
    if (m_bMultiWindow)
        texts << QString::number(window + 1);
    texts << QString::fromUtf8(name ? name : "") << QString::number(channel + 1) << QString::number(stayTime)
          << QString::number(stream);
    FillRow(row, texts);
}

void CMytableWidget::DeleteItem(int row)
{
    removeRow(row);
}

void CMytableWidget::ShowSubItems(XMLTask *task, int windowLimit)
{
    // Emptied first because ShowSubItemsOfWindow appends. This also leaves the table empty for a
    // null task.
    clearContents();
    setRowCount(0);
    if (!task)
        return;
    if (!m_bMultiWindow) {
        if (XMLWindow *window = task->getWindow(m_windowIndex))
            ShowSubItemsOfWindow(window);
        return;
    }
    // A task with 9 windows and a limit of 4 shows windows 0 to 3; missing windows are skipped.
    const int windows = qMin(task->m_windowCount, windowLimit);
    for (int i = 0; i < windows; ++i)
        if (XMLWindow *window = task->getWindow(i))
            ShowSubItemsOfWindow(window);
}

void CMytableWidget::ShowSubItemsOfWindow(XMLWindow *window)
{
    if (!window)
        return;
    for (const auto &channel : window->channels()) {
        // A channel whose device is gone keeps its row, without a name.
        QString name;
        if (_DEVICE_INFO *device = CDataCenter::Instance()->GetDevcInfo(channel->m_deviceId)) {
            name = QString::fromUtf8(device->name);
            if (name.isEmpty())
                name = QString::fromUtf8(device->address);
            // Released after the name or address has been copied into a QString, so the row does
            // not depend on the device record.
            ReleaseDevInfo(device);
        }
        const int row = rowCount();
        insertRow(row);
        QStringList texts;
        if (m_bMultiWindow)
            texts << QString::number(window->m_windowNo + 1);
        texts << name << QString::number(channel->m_channel) << QString::number(channel->m_timeSpan)
              << QString::number(channel->m_subStream);
        FillRow(row, texts);
    }
}

int CMytableWidget::WindowOfRow(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    // A missing or non-numeric cell reads as 0, which matches no window because numbering starts
    // at 1.
    return cell ? cell->text().toInt() : 0;
}

int CMytableWidget::GetSubItemIndex(int window, int n) const
{
    if (!m_bMultiWindow)
        return -1;
    int seen = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (WindowOfRow(row) != window + 1)
            continue;
        // n counts from 0 and is compared before seen grows. With column 0 reading 1, 2, 2, 3,
        // window 1 and n 1 look for the number 2, pass row 1 and return row 2.
        if (seen++ == n)
            return row;
    }
    return -1;
}

int CMytableWidget::GetSubItemsofWindow(int row) const
{
    if (!m_bMultiWindow || row < 0 || row >= rowCount())
        return -1;
    const int window = WindowOfRow(row);
    int position = 0;
    // The reverse of GetSubItemIndex: in a column reading 1, 2, 2, 3, row 2 has one earlier row of
    // its window and gives 1.
    for (int r = 0; r < row; ++r)
        position += WindowOfRow(r) == window ? 1 : 0;
    return position;
}

int CMytableWidget::GetFirstItemofWnd(int window) const
{
    if (!m_bMultiWindow)
        return 0;
    for (int row = 0; row < rowCount(); ++row)
        if (WindowOfRow(row) >= window + 1)
            return row;
    return rowCount();
}

void CMytableWidget::mousePressEvent(QMouseEvent *event)
{
    // The base runs first, so the current cell and selection are already updated when the receiver
    // of the signal reads them.
    QTableWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        emit sig_rbtnPressed();
}
