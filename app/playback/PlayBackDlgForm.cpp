/*
 * Builds the fixed frame of the playback page in the manner of a Qt Designer class: setupUi
 * creates the widgets and layouts, gives them parents and stores the ones needed later in members.
 * A two-column grid holds a header across the top, a narrow left pane beside the expanding display
 * area, and a status strip across the bottom. The left pane, the display area and the strip are
 * left as empty containers, and no signal is connected here.
 */
#include "PlayBackDlg.h"

#include "PictureButton.h"
#include "TopMoveWiget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

// Call it once, for a page that has no layout yet: QGridLayout(page) installs itself as the page's
// layout, and Qt does not accept a second one. Everything made here ends up owned by page through
// the parent chain, so nothing is deleted by hand.
void Ui_CPlayBackDlg::setupUi(QDialog *page)
{
    // At this starting size the display area gets 1046 - 2 - 250 - 1 = 793 pixels of width and 772
    // - 2 - 64 - 25 = 681 of height. The other parts of the grid are fixed, so a resize goes to
    // the display area.
    page->resize(1046, 772);
    m_gridLayout = new QGridLayout(page);
    m_gridLayout->setObjectName(QStringLiteral("m_gridLayout"));
    m_gridLayout->setContentsMargins(1, 1, 1, 1);
    m_gridLayout->setHorizontalSpacing(1);
    m_gridLayout->setVerticalSpacing(0);

    topWiget = new QWidget(page);
    topWiget->setObjectName(QStringLiteral("topWiget"));
    // The fixed 64 pixels must hold both header rows: the upper one is capped at 40 and the tab
    // row needs at least 22, together 62. Raising those limits by more than 2 means raising this
    // height too.
    topWiget->setFixedHeight(64);
    gridLayout = new QGridLayout(topWiget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent, this layout is owned by nobody until addLayout hands it to
    // gridLayout.
    horizontalLayout_7 = new QHBoxLayout();
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(0);
    TextLogoWidget = new CTopMoveWiget(topWiget);
    TextLogoWidget->setObjectName(QStringLiteral("TextLogoWidget"));
    TextLogoWidget->setFixedWidth(400);
    TextLogoWidget->setMaximumHeight(40);
    horizontalLayout_7->addWidget(TextLogoWidget);
    m_topWidget = new CTopMoveWiget(topWiget);
    m_topWidget->setObjectName(QStringLiteral("m_topWidget"));
    m_topWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_topWidget->setMaximumHeight(40);
    horizontalLayout_7->addWidget(m_topWidget);
    gridLayout->addLayout(horizontalLayout_7, 0, 0);

    // A child of m_topWidget that is put into no layout here, so a resize of the header does not
    // move it by itself.
    sysButton = new QWidget(m_topWidget);
    sysButton->setObjectName(QStringLiteral("sysButton"));
    m_sysbtnLayout = new QHBoxLayout(sysButton);
    m_sysbtnLayout->setObjectName(QStringLiteral("m_sysbtnLayout"));
    m_sysbtnLayout->setSpacing(0);
    m_sysbtnLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch goes in first, which pushes the buttons added after it to the right edge.
    m_sysbtnLayout->addStretch();
    const QString flat = QStringLiteral("QToolButton{border:0px;}");
    Minibtn = new CPictureButton(sysButton);
    Minibtn->setObjectName(QStringLiteral("Minibtn"));
    Minibtn->setStyleSheet(flat);
    Minibtn->setEnabled(false);
    maxBtn = new CPictureButton(sysButton);
    maxBtn->setObjectName(QStringLiteral("maxBtn"));
    maxBtn->setStyleSheet(flat);
    maxBtn->setCheckable(true);
    closeBtn = new CPictureButton(sysButton);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setStyleSheet(flat);
    for (CPictureButton *button : {Minibtn, maxBtn, closeBtn})
        m_sysbtnLayout->addWidget(button);

    tabWidget_2 = new QWidget(topWiget);
    tabWidget_2->setObjectName(QStringLiteral("tabWidget_2"));
    tabWidget_2->setMinimumSize(700, 20);
    auto *tabOuter = new QVBoxLayout(tabWidget_2);
    tabOuter->setContentsMargins(0, 0, 0, 0);
    tabOuter->setSpacing(0);
    widget = new QWidget(tabWidget_2);
    widget->setObjectName(QStringLiteral("widget"));
    tabOuter->addWidget(widget);
    auto *tabInner = new QVBoxLayout(widget);
    tabInner->setContentsMargins(0, 0, 0, 0);
    tabInner->setSpacing(0);
    tabWidget_3 = new QWidget(widget);
    tabWidget_3->setObjectName(QStringLiteral("tabWidget_3"));
    tabWidget_3->setMinimumHeight(22);
    tabInner->addWidget(tabWidget_3);
    horizontalLayout_3 = new QHBoxLayout(tabWidget_3);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    // The buttons are checkable but not made exclusive here, so checking one does not uncheck
    // another. NoFocus keeps a click from taking the keyboard focus away from the page.
    auto tab = [this](const char *name) {
        auto *button = new QToolButton(tabWidget_3);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumWidth(80);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        return button;
    };
    tabpage_Monitor = tab("tabpage_Monitor");
    tabpage_PlayBack = tab("tabpage_PlayBack");
    tabpage_PersonnelManage = tab("tabpage_PersonnelManage");
    tabpage_DevManage = tab("tabpage_DevManage");
    tabpage_BusinessManage = tab("tabpage_BusinessManage");
    tabpage_SystemManage = tab("tabpage_SystemManage");
    tabpage_fullScreen = tab("tabpage_fullScreen");
    // The full screen button is left out of this list because it follows the stretch, which puts
    // it at the right end of the row.
    for (QToolButton *button : {tabpage_Monitor, tabpage_PlayBack, tabpage_PersonnelManage, tabpage_DevManage,
                                tabpage_BusinessManage, tabpage_SystemManage})
        horizontalLayout_3->addWidget(button);
    horizontalLayout_3->addStretch();
    horizontalLayout_3->addWidget(tabpage_fullScreen);
    gridLayout->addWidget(tabWidget_2, 1, 0);
    m_gridLayout->addWidget(topWiget, 0, 0, 1, 2);

    left = new QWidget(page);
    left->setObjectName(QStringLiteral("left"));
    left->setFixedWidth(250);
    leftLayout = new QVBoxLayout(left);
    leftLayout->setObjectName(QStringLiteral("leftLayout"));
    m_gridLayout->addWidget(left, 1, 0);

    m_disPlayWidget = new QWidget(page);
    m_disPlayWidget->setObjectName(QStringLiteral("m_disPlayWidget"));
    m_disPlayWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout = new QVBoxLayout(m_disPlayWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->addWidget(m_disPlayWidget, 1, 1);

    // Row 2 stays empty and, with a vertical spacing of 0, takes no height, so the strip lies
    // directly under the panes.
    statusBar = new QWidget(page);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFixedHeight(25);
    m_gridLayout->addWidget(statusBar, 3, 0, 1, 2);
}
