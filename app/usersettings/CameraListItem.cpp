#include "CameraListItem.h"

#include "GlobalAppData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_CCameraListItem::setupUi(QWidget *item)
{
    if (item->objectName().isEmpty())
        item->setObjectName(QStringLiteral("CCameraListItem"));
    item->resize(305, 65);
    horizontalLayout_2 = new QHBoxLayout(item);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(5, 0, 4, 0);
    verticalLayout = new QVBoxLayout;
    verticalLayout->setContentsMargins(0, 2, 0, 2);
    label_3 = new QLabel(item);
    label_3->setObjectName(QStringLiteral("label_3"));
    QFont nameFont(QStringLiteral("Arial"), 11);
    nameFont.setBold(true);
    label_3->setFont(nameFont);
    label = new QLabel(item);
    label->setObjectName(QStringLiteral("label"));
    label_2 = new QLabel(item);
    label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout->addWidget(label_3);
    verticalLayout->addWidget(label);
    verticalLayout->addWidget(label_2);
    horizontalLayout->addLayout(verticalLayout);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setSpacing(10);
    pushButton = new QPushButton(item);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setMaximumSize(16, 16);
    pushButton_2 = new QPushButton(item);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    QFont numberFont = pushButton_2->font();
    numberFont.setPointSize(12);
    numberFont.setBold(true);
    pushButton_2->setFont(numberFont);
    pushButton_2->setStyleSheet(QStringLiteral("QPushButton{\n\tborder:0px\n}"));
    verticalLayout_2->addWidget(pushButton);
    verticalLayout_2->addWidget(pushButton_2);
    horizontalLayout->addLayout(verticalLayout_2);
    horizontalLayout_2->addLayout(horizontalLayout);
    retranslateUi(item);
}

void Ui_CCameraListItem::retranslateUi(QWidget *item)
{
    item->setWindowTitle(QStringLiteral("Form"));
    label_3->setText(QStringLiteral("    Camera003"));
    label->setText(QString::fromUtf8("开始时间:2011-08-22 13:48:00"));
    label_2->setText(QString::fromUtf8("结束时间:2011-08-22 13:48:00"));
    pushButton->setText(QString());
    pushButton_2->setText(QStringLiteral("02"));
}

CCameraListItem::CCameraListItem(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_CCameraListItem>())
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString save = app->GetIconPath(QStringLiteral("save"), QStringLiteral("MainWnd"));
    const QString pressed = app->GetIconPath(QStringLiteral("save_pressed"), QStringLiteral("MainWnd"));
    m_ui->setupUi(this);
    m_ui->pushButton->setStyleSheet(QStringLiteral("QPushButton{border:0px;\tbackground-image:url(%1);\t}"
                                                   "QPushButton:pressed{\tbackground-image:url(%2);\t\t\t}")
                                        .arg(save, pressed));
}

CCameraListItem::~CCameraListItem() = default;
