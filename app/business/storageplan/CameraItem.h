#pragma once

#include <QWidget>

#include <memory>

class QListWidget;
class QListWidgetItem;
class Ui_CCameraItem;

// A camera row of the storage plan page's camera list: icon, name, and a
// close button that takes the camera out of the plan. The row belongs to its
// list once set on the list item. GUI thread.
class CCameraItem : public QWidget
{
    Q_OBJECT
public:
    CCameraItem(QListWidgetItem *item, QListWidget *list);
    ~CCameraItem() override;

    // Shows the name; the whole name is also the tool tip.
    void setCameraName(const QString &name);
    QString cameraName() const;

signals:
    void removeItem(QListWidgetItem *item);

public slots:
    void on_closeBtn_clicked();

private:
    QListWidget *m_list;
    QListWidgetItem *m_item;
    std::unique_ptr<Ui_CCameraItem> m_ui;
};
