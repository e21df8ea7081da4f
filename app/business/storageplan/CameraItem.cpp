#include "CameraItem.h"

#include "GlobalAppData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

CCameraItem::CCameraItem(QListWidgetItem *item, QListWidget *list)
    : QWidget(nullptr), m_list(list), m_item(item)
{
    setObjectName(QStringLiteral("CCameraItem"));
    resize(158, 28);
    const CGlobalAppData *app = CGlobalAppData::Instance();
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(margins.left(), 0, margins.right(), 0);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("label"));
    icon->setMinimumWidth(16);
    icon->setPixmap(QPixmap(app->GetIconPath(QStringLiteral("camera_gray"), QStringLiteral("MainWnd"))));
    layout->addWidget(icon);

    m_name = new QLabel(QStringLiteral("Camera"), this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont font(QStringLiteral("Arial"), 8);
    font.setBold(true);
    m_name->setFont(font);
    layout->addWidget(m_name);

    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeBtn"));
    close->setMaximumSize(16, 16);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(QIcon(app->GetIconPath(QStringLiteral("close_white"), QStringLiteral("MainWnd"))));
    close->setStyleSheet(
        QStringLiteral("QPushButton{border:0px;}\n\nQPushButton:pressed{border:1px inset rgb(176,176,176);}"));
    layout->addWidget(close);

    QMetaObject::connectSlotsByName(this);
}

void CCameraItem::setCameraName(const QString &name)
{
    m_name->setText(name);
    setToolTip(name);
}

QString CCameraItem::cameraName() const
{
    return m_name->text();
}

void CCameraItem::on_closeBtn_clicked()
{
    emit removeItem(m_item);
    if (!m_list || !m_item)
        return;
    // The list deletes this row later; the list item goes now.
    m_list->setItemWidget(m_item, nullptr);
    QListWidgetItem *item = m_item;
    m_item = nullptr;
    delete item;
}
