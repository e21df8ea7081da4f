#pragma once

#include "MyCtrlTable.h"

#include <QPointer>
#include <QStringList>

class CMonitorPlanWidget;
class QMimeData;
class XMLTask;
class XMLWindow;

// The channel table of one tour window: one row per channel the window cycles
// through, in order, and the drop target for channels dragged from a device
// tree. While not editable (the tour runner runs the task) drops and removals
// are refused with a message. GUI thread.
class CMonitorPlanTable : public CMyCtrlTable
{
    Q_OBJECT
public:
    explicit CMonitorPlanTable(QWidget *parent = nullptr);

    // The editor whose stay time and stream type new rows take.
    void setPlanWidget(CMonitorPlanWidget *editor) { m_editor = editor; }
    // 1-based window number; 0 none.
    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number) { m_windowNumber = number; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    // Rebuilds the rows from the task's window of this table (none without a
    // task or a window number).
    void ShowSubItems(XMLTask *task, int unused = 0);
    void ShowSubItemsOfWindow(XMLWindow *window);

    // Base texts of every row in key order: device id, name, channel + 1,
    // stay time, stream type.
    QList<QStringList> rowTexts() const;

    // The drop handler behind dropEvent: adds the dragged video channels
    // when the drag started at a widget of this process (source); while not
    // editable it refuses them with a message but still takes the drop.
    // False, and nothing said, for data that are no device-tree drag of this
    // process: the drop is not taken.
    bool DropNodes(const QMimeData *data, const QObject *source);

signals:
    void sig_show(CMonitorPlanTable *table);
    void sig_itemChanged();

public slots:
    bool remove(int key, bool &removed) override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Adds a row for the device's channel; false when the device is unknown.
    bool AddChannelRow(qint64 deviceId, int channel, const QString &stayTime, int streamType);
    void RefuseWhileLocked();

    QPointer<CMonitorPlanWidget> m_editor;
    int m_windowNumber = 0;
    bool m_editable = true;
};
