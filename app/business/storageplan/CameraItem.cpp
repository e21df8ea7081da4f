/*
 * Shows one camera's name in a list row and, on the close button, announces the removal and then
 * takes its own item out of the list.
 */
#include "CameraItem.h"

#include "GlobalAppData.h"
#include "ui_CameraItem.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

CCameraItem::CCameraItem(QListWidgetItem *item, QListWidget *list) :
    QWidget(nullptr), m_list(list), m_item(item), m_ui(std::make_unique<Ui_CCameraItem>())
{
    // The close button reaches on_closeBtn_clicked by its name.
    m_ui->setupUi(this);
    const CGlobalAppData *app = CGlobalAppData::Instance();
    m_ui->label->setPixmap(
        QPixmap(app->GetIconPath(QStringLiteral("camera_gray"), QStringLiteral("MainWnd"))));
    m_ui->closeBtn->setIcon(
        QIcon(app->GetIconPath(QStringLiteral("close_white"), QStringLiteral("MainWnd"))));
}

CCameraItem::~CCameraItem() = default;

void CCameraItem::setCameraName(const QString &name)
{
    m_ui->name->setText(name);
    setToolTip(name);
}

QString CCameraItem::cameraName() const
{
    return m_ui->name->text();
}

void CCameraItem::on_closeBtn_clicked()
{
    // Sent while the item still lives, because the receiver reads the channel from its data.
    emit removeItem(m_item);
    if (!m_list || !m_item)
        return;
    // The list deletes this row later; the list item goes now.
    m_list->setItemWidget(m_item, nullptr);
    QListWidgetItem *item = m_item;
    // Cleared before the delete, so a second click before the row is gone finds nothing to delete.
    m_item = nullptr;
    delete item;
}
