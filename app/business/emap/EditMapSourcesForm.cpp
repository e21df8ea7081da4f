/*
 * Lays out the map source dialog on a four-column grid and ends by wiring its buttons to the
 * dialog's slots. The dialog calls setupUi() before it touches a member, and its own Translation()
 * then supplies the visible texts.
 */
#include "EditMapSourcesForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>

void Ui_CEditMapSources::setupUi(QDialog *CEditMapSources)
{
    if (CEditMapSources->objectName().isEmpty())
        CEditMapSources->setObjectName(QStringLiteral("CEditMapSources"));
    CEditMapSources->resize(472, 223);
    gridLayout = new QGridLayout(CEditMapSources);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(CEditMapSources);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 0, 1, 1);
    filepath = new QLineEdit(CEditMapSources);
    filepath->setObjectName(QStringLiteral("filepath"));
    filepath->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(filepath, 0, 1, 1, 2);
    browse = new QPushButton(CEditMapSources);
    browse->setObjectName(QStringLiteral("browse"));
    gridLayout->addWidget(browse, 0, 3, 1, 1);
    label_2 = new QLabel(CEditMapSources);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 1, 0, 1, 1);
    mapName = new QLineEdit(CEditMapSources);
    mapName->setObjectName(QStringLiteral("mapName"));
    mapName->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(mapName, 1, 1, 1, 3);
    label_3 = new QLabel(CEditMapSources);
    label_3->setObjectName(QStringLiteral("label_3"));
    // The description box beside it can be taller than one line, so the label is held at the top.
    label_3->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    gridLayout->addWidget(label_3, 2, 0, 1, 1);
    description = new QTextEdit(CEditMapSources);
    description->setObjectName(QStringLiteral("description"));
    description->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(description, 2, 1, 1, 3);
    // Takes up the slack in column 1 and so keeps OK and Cancel to the right. The layout owns the
    // item.
    gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1, 1, 1);
    ok = new QPushButton(CEditMapSources);
    ok->setObjectName(QStringLiteral("ok"));
    gridLayout->addWidget(ok, 3, 2, 1, 1);
    cancel = new QPushButton(CEditMapSources);
    cancel->setObjectName(QStringLiteral("cancel"));
    gridLayout->addWidget(cancel, 3, 3, 1, 1);
    retranslateUi(CEditMapSources);
    // Looks the children up by object name, so it has to follow the naming above: ok, cancel and
    // browse reach on_ok_clicked(), on_cancel_clicked() and on_browse_clicked().
    QMetaObject::connectSlotsByName(CEditMapSources);
}

void Ui_CEditMapSources::retranslateUi(QDialog *CEditMapSources)
{
    // Short-lived, because the dialog's constructor calls Translation() right after setupUi() and
    // that sets the title again.
    CEditMapSources->setWindowTitle(QCoreApplication::translate("CEditMapSources", "Form"));
}
