/*
 * Builds the widget tree of the e-map window in code and leaves pointers to its parts in the
 * form's public members, which mean something only once setupUi has run. Widgets are made from the
 * outside in, each under a Qt parent that deletes it, so the form frees nothing itself. Button
 * texts are set next, and signals are connected by object name at the very end.
 */
#include "EMapDlgForm.h"

#include "PictureButton.h"
#include "TopMoveWiget.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QSpacerItem>
#include <QTreeWidget>

// The dialog must not have a layout yet, because the outer grid is installed on it here.
void Ui_CEMapDlg::setupUi(QDialog *CEMapDlg)
{
    // A name the caller has already set is kept.
    if (CEMapDlg->objectName().isEmpty())
        CEMapDlg->setObjectName(QStringLiteral("CEMapDlg"));
    CEMapDlg->resize(830, 516);
    CEMapDlg->setStyleSheet(QStringLiteral("QToolButton{background:rgba(255, 255, 255, 0);}"));
    gridLayout_2 = new QGridLayout(CEMapDlg);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    gridLayout_2->setSpacing(0);

    topWiget = new QWidget(CEMapDlg);
    topWiget->setObjectName(QStringLiteral("topWiget"));
    // The two rows inside need at least 20 + 20 = 40 pixels, which is this minimum.
    topWiget->setMinimumHeight(40);
    topWiget->setMaximumHeight(64);
    gridLayout = new QGridLayout(topWiget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    horizontalLayout_7 = new QHBoxLayout();
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(0);
    TextLogoWidget = new CTopMoveWiget(topWiget);
    TextLogoWidget->setObjectName(QStringLiteral("TextLogoWidget"));
    TextLogoWidget->setFixedWidth(400);
    TextLogoWidget->setMinimumHeight(20);
    TextLogoWidget->setMaximumHeight(40);
    horizontalLayout_7->addWidget(TextLogoWidget);
    m_topWidget = new CTopMoveWiget(topWiget);
    m_topWidget->setObjectName(QStringLiteral("m_topWidget"));
    m_topWidget->setMinimumHeight(20);
    m_topWidget->setMaximumHeight(40);
    m_topWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayout_7->addWidget(m_topWidget);
    gridLayout->addLayout(horizontalLayout_7, 0, 0);

    // Sits on the drag bar outside any layout, so it keeps x 359 and width 71 until something
    // moves it.
    sysButton = new QWidget(m_topWidget);
    sysButton->setObjectName(QStringLiteral("sysButton"));
    sysButton->setGeometry(359, 0, 71, 37);
    m_sysbtnLayout = new QHBoxLayout(sysButton);
    m_sysbtnLayout->setObjectName(QStringLiteral("m_sysbtnLayout"));
    m_sysbtnLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first and takes the spare width, which keeps the buttons at the right end.
    m_sysbtnLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Buttons line up left to right in call order, and the name passed in is what the slot lookup
    // matches later.
    const auto sysBtn = [this](const char *name) {
        auto *button = new CPictureButton(sysButton);
        button->setObjectName(QString::fromLatin1(name));
        button->setStyleSheet(QStringLiteral("QToolButton{border:0px;}\n"));
        m_sysbtnLayout->addWidget(button);
        return button;
    };
    Minibtn = sysBtn("Minibtn");
    maxBtn = sysBtn("maxBtn");
    // Checkable, so clicked(bool) hands the slot the new checked state.
    maxBtn->setCheckable(true);
    closeBtn = sysBtn("closeBtn");

    tabWidget_2 = new QWidget(topWiget);
    tabWidget_2->setObjectName(QStringLiteral("tabWidget_2"));
    tabWidget_2->setMinimumSize(700, 20);
    horizontalLayout_12 = new QHBoxLayout(tabWidget_2);
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(tabWidget_2, 1, 0);
    gridLayout_2->addWidget(topWiget, 0, 0, 1, 2);

    m_structureTree = new QTreeWidget(CEMapDlg);
    m_structureTree->setObjectName(QStringLiteral("m_structureTree"));
    // With no spacing or margins, a window 830 wide leaves 830 - 210 = 620 for the map area.
    m_structureTree->setFixedWidth(210);
    m_structureTree->headerItem()->setText(0, QStringLiteral("1"));
    m_structureTree->header()->setVisible(false);
    gridLayout_2->addWidget(m_structureTree, 1, 0);

    m_mapWidget = new QWidget(CEMapDlg);
    m_mapWidget->setObjectName(QStringLiteral("m_mapWidget"));
    m_mapWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Left empty here; a widget added to it fills the whole map area.
    m_mapLayout = new QHBoxLayout(m_mapWidget);
    m_mapLayout->setObjectName(QStringLiteral("m_mapLayout"));
    m_mapLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout_2->addWidget(m_mapWidget, 1, 1);

    statusBar = new QWidget(CEMapDlg);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFixedHeight(25);
    // The #statusBar selector keeps the gradient off child widgets, and it depends on the object
    // name above.
    statusBar->setStyleSheet(QStringLiteral("QWidget#statusBar{background:qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                            "stop:0 #e6e6e6, stop:1 #bcbcbc);}"));
    gridLayout_2->addWidget(statusBar, 2, 0, 1, 2);

    retranslateUi(CEMapDlg);
    // Must stay last: it finds only children that already exist and are named, pairing closeBtn
    // with on_closeBtn_clicked, for example.
    QMetaObject::connectSlotsByName(CEMapDlg);
}

void Ui_CEMapDlg::retranslateUi(QDialog *)
{
    Minibtn->setText(QString());
    maxBtn->setText(QString());
    closeBtn->setText(QString());
}
