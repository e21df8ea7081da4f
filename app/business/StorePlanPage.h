#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

// The storage (backup) plan page. Not built yet: a camera list whose rows
// are CCameraItem entries, and the plan as the list of their names.
class CStorePlanPage : public QWidget
{
    Q_OBJECT
public:
    explicit CStorePlanPage(QWidget *parent = nullptr);

    // Adds a camera to the plan and its entry to the list.
    void addCamera(const QString &name);
    QStringList cameras() const { return m_cameras; }
    QListWidget *cameraList() const { return m_list; }

public slots:
    // Takes the camera of the list item out of the plan.
    void slot_deleteChannel(QListWidgetItem *item);

private:
    QListWidget *m_list;
    QStringList m_cameras;
};
