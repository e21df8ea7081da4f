/*
 * Builds the widgets of a user card and lays them out, without filling in any user data. setupUi
 * stacks a header of limited height above a device table, makes the labels through the Label
 * helper and ends with retranslateUi. The member pointers are null until setupUi has run, so it
 * must come before any use of them. The widgets become children of the card, which deletes them;
 * the form object frees nothing.
 */
#pragma once

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

// The form of a user card: the header (picture, name, type, rights, phone)
// and the device table.
class Ui_CUserInfoWidget
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *m_baseInfoWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbPicture = nullptr;
    QLabel *m_lbUserName1 = nullptr;
    QLabel *m_lbUserName = nullptr;
    QLabel *m_lbNameType1 = nullptr;
    QLabel *m_lbNameType = nullptr;
    QLabel *m_lbPower1 = nullptr;
    QLabel *m_lbPhone1 = nullptr;
    QLabel *m_lbPhone = nullptr;
    QLabel *m_lbPower = nullptr;
    QTableWidget *m_tableDevice = nullptr;

    void setupUi(QFrame *card)
    {
        if (card->objectName().isEmpty())
            card->setObjectName(QStringLiteral("CUserInfoWidget"));
        card->resize(539, 301);
        verticalLayout = new QVBoxLayout(card);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        m_baseInfoWidget = new QWidget(card);
        m_baseInfoWidget->setObjectName(QStringLiteral("m_baseInfoWidget"));
        // The minimum equals the picture's fixed height of 67, so with the zero margins below the
        // picture fits; the maximum leaves further height to the table.
        m_baseInfoWidget->setMinimumHeight(67);
        m_baseInfoWidget->setMaximumHeight(76);
        gridLayout = new QGridLayout(m_baseInfoWidget);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        // Given to the captions, the labels whose names end in 1; the others keep the colour they
        // inherit.
        const QString grey = QStringLiteral("color:rgb(175, 175, 175)");
        m_lbPicture = Label(m_baseInfoWidget, "m_lbPicture");
        // The 3 pixel border set below is drawn inside this fixed size, which leaves 61 by 61
        // pixels for the content.
        m_lbPicture->setFixedSize(67, 67);
        QFont small = m_lbPicture->font();
        small.setPointSize(8);
        m_lbPicture->setFont(small);
        m_lbPicture->setStyleSheet(QStringLiteral("border:3px solid gray"));
        gridLayout->addWidget(m_lbPicture, 0, 0, 3, 1);
        m_lbUserName1 = Label(m_baseInfoWidget, "m_lbUserName1", grey);
        gridLayout->addWidget(m_lbUserName1, 0, 1);
        m_lbUserName = Label(m_baseInfoWidget, "m_lbUserName");
        gridLayout->addWidget(m_lbUserName, 0, 2);
        m_lbNameType1 = Label(m_baseInfoWidget, "m_lbNameType1", grey);
        gridLayout->addWidget(m_lbNameType1, 0, 3);
        m_lbNameType = Label(m_baseInfoWidget, "m_lbNameType");
        gridLayout->addWidget(m_lbNameType, 0, 4);
        m_lbPower1 = Label(m_baseInfoWidget, "m_lbPower1", grey);
        gridLayout->addWidget(m_lbPower1, 1, 1);
        m_lbPhone1 = Label(m_baseInfoWidget, "m_lbPhone1", grey);
        gridLayout->addWidget(m_lbPhone1, 2, 1);
        m_lbPhone = Label(m_baseInfoWidget, "m_lbPhone");
        m_lbPhone->setMinimumWidth(65);
        gridLayout->addWidget(m_lbPhone, 2, 2);
        m_lbPower = Label(m_baseInfoWidget, "m_lbPower");
        m_lbPower->setWordWrap(true);
        m_lbPower->setMaximumHeight(76);
        // Spans columns 2 to 4, so the rights text wraps across the width that the name, the type
        // caption and the type share in row 0.
        gridLayout->addWidget(m_lbPower, 1, 2, 1, 3);
        verticalLayout->addWidget(m_baseInfoWidget);

        m_tableDevice = new QTableWidget(card);
        m_tableDevice->setObjectName(QStringLiteral("m_tableDevice"));
        m_tableDevice->setAlternatingRowColors(true);
        m_tableDevice->horizontalHeader()->setStretchLastSection(true);
        m_tableDevice->verticalHeader()->setDefaultSectionSize(22);
        verticalLayout->addWidget(m_tableDevice);
        retranslateUi(card);
    }

    // The captions get no text here or in setupUi, so the user of the form has to set it.
    void retranslateUi(QFrame *card) { card->setWindowTitle(QStringLiteral("Form")); }

private:
    static QLabel *Label(QWidget *parent, const char *name, const QString &style = QString())
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QString::fromLatin1(name));
        if (!style.isEmpty())
            label->setStyleSheet(style);
        return label;
    }
};
