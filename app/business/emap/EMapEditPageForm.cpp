/*
 * Builds the widget tree of the e-map editor page and hands it over through public pointers. A
 * grid without gaps or margins stacks four rows: the map area with the device tree to its right, a
 * caption bar, the map-source strip and the button bar. The pointers are unset until setupUi() has
 * run, so it has to come before they are used. Object names matter here, because the page's slots
 * are matched to the widgets by name.
 */
#include "EMapEditPageForm.h"

#include "ListWidgetWithDrag.h"
#include "MyFilterTreeView.h"
#include "PictureButton.h"

#include <QAbstractItemView>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMetaObject>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The entries the form shows before the page lists the map sources.
constexpr int kEditPagePlaceholders = 7;

} // namespace

// Meant to run once per page, since a second call would overwrite the pointers to the first set of
// widgets. The widgets and layouts hang below the page, so Qt deletes them with it.
void Ui_CEMapEditPage::setupUi(QWidget *CEMapEditPage)
{
    if (CEMapEditPage->objectName().isEmpty())
        CEMapEditPage->setObjectName(QStringLiteral("CEMapEditPage"));
    CEMapEditPage->resize(741, 510);
    gridLayout = new QGridLayout(CEMapEditPage);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    widget = new QWidget(CEMapEditPage);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mapviewLayout = new QVBoxLayout(widget);
    mapviewLayout->setObjectName(QStringLiteral("mapviewLayout"));
    mapviewLayout->setSpacing(0);
    mapviewLayout->setContentsMargins(0, 0, 0, 0);
    title = new QWidget(widget);
    title->setObjectName(QStringLiteral("title"));
    // Equal minimum and maximum pin the bar at 30 pixels, so extra height goes to what the page
    // adds below it in mapviewLayout.
    title->setMinimumHeight(30);
    title->setMaximumHeight(30);
    horizontalLayout_4 = new QHBoxLayout(title);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(10);
    horizontalLayout_4->setContentsMargins(12, 0, 12, 0);
    label_3 = new QLabel(title);
    label_3->setObjectName(QStringLiteral("label_3"));
    horizontalLayout_4->addWidget(label_3);
    m_leMapName = new QLineEdit(title);
    m_leMapName->setObjectName(QStringLiteral("m_leMapName"));
    m_leMapName->setEnabled(false);
    m_leMapName->setContextMenuPolicy(Qt::NoContextMenu);
    horizontalLayout_4->addWidget(m_leMapName);
    label_4 = new QLabel(title);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label_4->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    horizontalLayout_4->addWidget(label_4);
    mapviewLayout->addWidget(title);
    gridLayout->addWidget(widget, 0, 0, 1, 1);

    mid = new QWidget(CEMapEditPage);
    mid->setObjectName(QStringLiteral("mid"));
    mid->setMinimumHeight(30);
    horizontalLayout = new QHBoxLayout(mid);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // Only the top and bottom margins are dropped. The left and right ones come from the style, so
    // they are read first and written back.
    int left = 0, top = 0, right = 0, bottomMargin = 0;
    horizontalLayout->getContentsMargins(&left, &top, &right, &bottomMargin);
    horizontalLayout->setContentsMargins(left, 0, right, 0);
    label = new QLabel(mid);
    label->setObjectName(QStringLiteral("label"));
    QFont titleFont;
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    label->setFont(titleFont);
    horizontalLayout->addWidget(label);
    label_2 = new QLabel(mid);
    label_2->setObjectName(QStringLiteral("label_2"));
    QFont hintFont;
    hintFont.setPointSize(9);
    hintFont.setBold(false);
    label_2->setFont(hintFont);
    label_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayout->addWidget(label_2);
    newMapSource = new CPictureButton(mid);
    newMapSource->setObjectName(QStringLiteral("newMapSource"));
    newMapSource->setFixedSize(76, 20);
    horizontalLayout->addWidget(newMapSource);
    gridLayout->addWidget(mid, 1, 0, 1, 3);

    mapSourceList = new CListWidgetWithDrag(CEMapEditPage);
    mapSourceList->setObjectName(QStringLiteral("mapSourceList"));
    mapSourceList->setMinimumHeight(140);
    mapSourceList->setMaximumHeight(140);
    mapSourceList->setDragEnabled(false);
    mapSourceList->setIconSize(QSize(130, 90));
    // Icon mode defaults to free movement, which would turn the view's own dragging back on in
    // setViewMode(). Static movement keeps it off, leaving drags to the class itself.
    mapSourceList->setMovement(QListView::Static);
    // Without wrapping the entries form one row that scrolls sideways. A 90-pixel icon with 12
    // pixels of spacing above and below takes 114 of the fixed 140, leaving 26 for the rest.
    mapSourceList->setProperty("isWrapping", QVariant(false));
    mapSourceList->setResizeMode(QListView::Adjust);
    mapSourceList->setSpacing(12);
    mapSourceList->setViewMode(QListView::IconMode);
    for (int i = 0; i < kEditPagePlaceholders; ++i)
        new QListWidgetItem(mapSourceList);
    gridLayout->addWidget(mapSourceList, 2, 0, 1, 3);

    bottom = new QWidget(CEMapEditPage);
    bottom->setObjectName(QStringLiteral("bottom"));
    bottom->setMinimumHeight(35);
    horizontalLayout_3 = new QHBoxLayout(bottom);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setContentsMargins(9, 0, 9, 0);
    horizontalLayout_3->addItem(new QSpacerItem(396, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Needs bottom and horizontalLayout_3 to exist already. Each call appends to the layout, so
    // the order of the calls is the order of the buttons from left to right, behind the stretching
    // spacer.
    const auto bottomButton = [this](const char *name) {
        auto *button = new CPictureButton(bottom);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(100, 24);
        horizontalLayout_3->addWidget(button);
        return button;
    };
    saveBtn = bottomButton("saveBtn");
    clearBtn = bottomButton("clearBtn");
    backBtn = bottomButton("backBtn");
    cancelBtn = bottomButton("cancelBtn");
    gridLayout->addWidget(bottom, 3, 0, 1, 3);

    m_deviceTreeView = new CMyFilterTreeView(CEMapEditPage);
    m_deviceTreeView->setObjectName(QStringLiteral("m_deviceTreeView"));
    m_deviceTreeView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // At the starting width of 741 this leaves at least 561 pixels of the row to the map area.
    m_deviceTreeView->setMaximumWidth(180);
    m_deviceTreeView->setDragDropMode(QAbstractItemView::DragOnly);
    m_deviceTreeView->header()->setVisible(false);
    gridLayout->addWidget(m_deviceTreeView, 0, 1, 1, 1);

    retranslateUi(CEMapEditPage);
    // Comes last because it searches the finished tree: a page slot such as on_saveBtn_clicked is
    // connected only if a child already carries the name saveBtn.
    QMetaObject::connectSlotsByName(CEMapEditPage);
}

void Ui_CEMapEditPage::retranslateUi(QWidget *)
{
    // The page sets every text from the current language (Translation()).
}
