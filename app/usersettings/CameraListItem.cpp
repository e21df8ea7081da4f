/*
 * Builds the entry from its form and gives its push button a normal and a pressed background
 * picture from the application's icons.
 */
#include "CameraListItem.h"

#include "ui_CameraListItem.h"

#include "GlobalAppData.h"

CCameraListItem::CCameraListItem(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_CCameraListItem>())
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString save = app->GetIconPath(QStringLiteral("save"), QStringLiteral("MainWnd"));
    const QString pressed = app->GetIconPath(QStringLiteral("save_pressed"), QStringLiteral("MainWnd"));
    m_ui->setupUi(this);
    // Both paths go into one arg() call, so a "%2" inside the first path is not taken for a
    // placeholder.
    m_ui->pushButton->setStyleSheet(QStringLiteral("QPushButton{border:0px;\tbackground-image:url(%1);\t}"
                                                   "QPushButton:pressed{\tbackground-image:url(%2);\t\t\t}")
                                        .arg(save, pressed));
}

CCameraListItem::~CCameraListItem() = default;
