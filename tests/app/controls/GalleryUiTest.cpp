// The gallery: every common control in its states, written as PNGs under
// build/gallery for a person to look at. It checks only that no picture is
// blank.

#include "DeviceTreeRoles.h"
#include "EladticTitle.h"
#include "ElasticWnd.h"
#include "GlobalAppData.h"
#include "ItemButton.h"
#include "ItemButtonBox.h"
#include "ListManageBase.h"
#include "MyCtrlList.h"
#include "MyCtrlTable.h"
#include "MyFilterProxyModel.h"
#include "MyFilterTreeView.h"
#include "MySlider.h"
#include "MyTableItem.h"
#include "MyToolBox.h"
#include "MyToolButton.h"
#include "MytableWidget.h"
#include "PTZButtons.h"
#include "PathListEditer.h"
#include "PushButton.h"
#include "QMyTreeWidget.h"
#include "RollingSubtitles.h"
#include "Splitter.h"
#include "UiHarness.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Shows the widget as a window of that size (unless it is shown already) and
// writes its picture.
void Shot(QWidget &widget, const char *name, QSize size = QSize())
{
    // A default QSize() is invalid, so a call without a size leaves the widget as large as it is.
    // Later shots of the same widget rely on this to keep the first shot's size.
    if (size.isValid())
        widget.resize(size);
    // A widget already on screen is not shown again, so a state set up between two shots, such as
    // a held button, is still there for the picture.
    if (!widget.isVisible()) {
        EXPECT_TRUE(ui::ShowAt(widget)) << name;
    }
    EXPECT_FALSE(ui::IsBlank(ui::Screenshot(widget, QStringLiteral("gallery"), QLatin1String(name)))) << name;
}

} // namespace

TEST(Gallery, SectionsToolBoxAndSlider)
{
    // Each state gives a pair of pictures, named "-closed" in the first pass and "-open" in the
    // second.
    for (const bool open : {false, true}) {
        CEladticTitle text(QStringLiteral("Device list"), 1);
        text.setChecked(open);
        Shot(text, open ? "section-title-text-open" : "section-title-text-closed", QSize(220, 20));
        // The last constructor argument is what separates the two kinds of title here: 1 for the
        // text pictures, 0 for the picture ones.
        CEladticTitle picture(QStringLiteral("Device list"), 0);
        picture.setChecked(open);
        Shot(picture, open ? "section-title-picture-open" : "section-title-picture-closed", QSize(220, 30));
    }

    QWidget window;
    // A layout built on the window installs itself there, and addWidget then makes the sections
    // the window's children, so the window deletes them.
    auto *layout = new QVBoxLayout(&window);
    for (const bool open : {true, false}) {
        auto *section = new CElasticWnd(&window);
        section->setTitleWidget(new CEladticTitle(QLatin1String(open ? "Open section" : "Closed section"), 1), true);
        section->setCenterWidget(new QLabel(QStringLiteral("The section's content")));
        section->setExpanding(open);
        layout->addWidget(section);
    }
    // The stretch takes up the spare height, so the sections stay together at the top and do not
    // spread over the 160 pixels.
    layout->addStretch();
    Shot(window, "collapsible-panels", QSize(240, 160));

    CMyToolBox box;
    // The third argument alternates over the pages: 0, 1, 0.
    for (int i = 0; i < 3; ++i)
        box.addItem(QStringLiteral("Page %1").arg(i + 1), new QLabel(QStringLiteral("Content of page %1").arg(i + 1)),
                    i % 2);
    // Pages count from 0, so 1 opens "Page 2", the second page of the picture's name.
    box.setCurrentItem(1);
    Shot(box, "tool-box-second-page-open", QSize(240, 260));

    CMySlider slider;
    slider.setRange(0, 100);
    slider.setValue(40);
    Shot(slider, "slider", QSize(240, 40));
    CMySlider bare;
    bare.setRange(0, 100);
    bare.setValue(75);
    bare.setShowBtn(false);
    Shot(bare, "slider-without-buttons", QSize(240, 40));
}

TEST(Gallery, PtzPadAndCommandButtons)
{
    CPTZButtons pad;
    Shot(pad, "ptz-pad");
    // A press without its release keeps the button held down while the next picture is taken.
    ui::Press(&pad, QPoint(62, 20));
    Shot(pad, "ptz-pad-up-held");
    // The hold ends where it began, so the click that follows starts with no button down.
    ui::Release(&pad, QPoint(62, 20));
    ui::Click(&pad, QPoint(62, 62));
    // This ties the point (62, 62) to the centre button: if the pad's geometry changes, the test
    // fails here and does not merely save a picture of the wrong state.
    EXPECT_TRUE(pad.m_btnCenter->isChecked());
    Shot(pad, "ptz-pad-centre-on");

    // The constructor with a text ignores it: the buttons are given their
    // captions as the panels give them.
    CPushButton plain(nullptr);
    plain.setText(QStringLiteral("Preset"));
    Shot(plain, "command-button", QSize(90, 26));
    CPushButton checked(nullptr);
    checked.setText(QStringLiteral("Auto scan"));
    // Being checkable comes first, because a Qt button that is not checkable ignores a request to
    // be checked.
    checked.setCheckable(true);
    checked.SetBtnChecked(true);
    EXPECT_TRUE(checked.isChecked());
    Shot(checked, "command-button-checked", QSize(90, 26));
}

TEST(Gallery, TreesAndLists)
{
    // Rows carry their node kinds as the device trees' rows do.
    QStandardItemModel model;
    // Both sites get the same three device names, so a filter text that fits one device leaves a
    // row under each site.
    for (const char *site : {"Site A", "Site B"}) {
        auto *row = new QStandardItem(QLatin1String(site));
        row->setData(int(DeviceTreeRole::kGroup), DeviceTreeRole::Kind);
        for (const char *name : {"Lobby door", "192.168.1.10", "Car park"}) {
            auto *camera = new QStandardItem(QLatin1String(name));
            camera->setData(int(DeviceTreeRole::kDevice), DeviceTreeRole::Kind);
            row->appendRow(camera);
        }
        // The model takes over the site row, and with it the devices appended to it, so nothing
        // here is deleted by hand.
        model.appendRow(row);
    }
    // The view is declared after its model and is therefore destroyed before it.
    CMyFilterTreeView view;
    view.setModel(&model);
    view.expandAll();
    Shot(view, "filter-tree", QSize(240, 220));
    // The search field lives inside the view's header and is found by its type. The assertion
    // stops the test before a null pointer could be typed into.
    auto *search = view.header()->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);
    // The text is typed in lower case against rows named "Lobby door", as real key presses, so the
    // filter runs through the field's own signals.
    QTest::keyClicks(search, QStringLiteral("lobby"));
    Shot(view, "filter-tree-filtered");

    QMyTreeWidget tree;
    tree.setHeaderHidden(true);
    // An item built with the tree as its parent becomes a top-level row that the tree owns; the
    // devices below hang on it in the same way.
    auto *root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Site A")});
    for (const char *device : {"Gate", "Hall", "Stairs"})
        new QTreeWidgetItem(root, QStringList{QLatin1String(device)});
    tree.expandAll();
    // Children count from 0, so child(1) is "Hall".
    tree.setCurrentItem(root->child(1));
    Shot(tree, "drag-tree", QSize(200, 120));

    CMyCtrlList list;
    for (const char *text : {"Tour 1", "Tour 2", "Tour 3"})
        list.addItem(QLatin1String(text));
    list.setCurrentItem(1);
    Shot(list, "list-second-row-current", QSize(220, 150));

    CListManageBase managed;
    for (const char *text : {"Plan A", "Plan B"})
        managed.addItem(QLatin1String(text));
    Shot(managed, "list-with-add-button", QSize(220, 150));

    QWidget panel;
    // Checking this button also shows the panel passed to it, so the panel is declared first and
    // outlives the button.
    CMyToolButton tab(QStringLiteral("Tour"), &panel);
    tab.setChecked(true);
    Shot(tab, "tool-button-checked", QSize(120, 30));
    // With no panel to show or hide, the button still has to take its state.
    CMyToolButton off(QStringLiteral("Tour"), nullptr);
    off.setChecked(false);
    Shot(off, "tool-button", QSize(120, 30));
}

TEST(Gallery, TablesSubtitlesAndSmallControls)
{
    CMyCtrlTable table;
    table.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("Channel")});
    for (int i = 0; i < 3; ++i) {
        auto *row = new CMyTableItem;
        // The row goes into the table first and is filled afterwards through the pointer kept
        // here.
        table.addItem(row);
        // For i = 0 the name is "Camera 1", the address ends in 10 and the channel is 1; for i = 2
        // they are "Camera 3", 12 and 3.
        row->setBaseImfomation({QStringLiteral("Camera %1").arg(i + 1), QStringLiteral("192.168.1.%1").arg(10 + i),
                                QString::number(i + 1)});
        row->setExtendInformation({QStringLiteral("NVR-8"), QStringLiteral("192.168.1.%1").arg(10 + i),
                                   QStringLiteral("34567")});
    }
    Shot(table, "expandable-table", QSize(320, 260));
    table.setExpandedAll(true);
    Shot(table, "expandable-table-expanded");

    CRollingSubtitles strip;
    strip.m_label->setText(QStringLiteral("Camera 3 lost its video signal at 09:41"));
    // The label is fitted to its whole text before the strip is shown, since the distance it has
    // to run depends on its width.
    strip.m_label->adjustSize();
    strip.resize(400, 30);
    ASSERT_TRUE(ui::ShowAt(strip)); // the run is measured on the shown size
    strip.startRolling();
    auto *run = strip.findChild<QPropertyAnimation *>();
    ASSERT_NE(run, nullptr);
    // Jumping to a third of the run catches the text at a chosen point on its way; a run of 9000
    // ms would be set to 3000. Without the jump the picture would show the very start.
    run->setCurrentTime(run->duration() / 3);
    Shot(strip, "rolling-subtitles");
    strip.stopRolling();

    QWidget holder;
    auto *splitter = new CSplitter(&holder);
    for (const char *caption : {"Name", "Address", "Channel"})
        splitter->addWidget(new QLabel(QLatin1String(caption)));
    splitter->setHandleWidth(1);
    // The holder has no layout, so the splitter is given by hand the same size as the holder gets
    // in the shot.
    splitter->resize(300, 20);
    Shot(holder, "header-splitter", QSize(300, 20));

    CItemButtonBox buttons;
    for (const char *text : {"Live", "Playback", "Settings"})
        buttons.addItem(QLatin1String(text));
    // This has to precede setCurrentItem, which could not check a button that is not checkable
    // yet.
    for (CItemButton *button : buttons.findChildren<CItemButton *>())
        button->setCheckable(true); // the current one shows checked
    buttons.setCurrentItem(1);
    Shot(buttons, "item-button-box");

    CPathListEditer editor;
    editor.setPathList(QStringLiteral("/rec/disk1;/rec/disk2;"));
    Shot(editor, "path-list-editor");

    CMytableWidget tour(0, 4);
    int single = 0;
    int multi = 0;
    // Writable arrays decay to a plain char pointer, which C++ does not make from a string
    // literal.
    char gate[] = "Gate";
    char hall[] = "Hall";
    tour.InsertItem(0, gate, 0, 20, 0, single, multi);
    tour.InsertItem(0, hall, 1, 15, 1, single, multi);
    Shot(tour, "tour-task-table", QSize(320, 120));
}

// A pop-up menu as the device tree and the key menu open theirs: on a widget
// with the page's background style, one entry hovered and one disabled.
TEST(Gallery, Menus)
{
    QWidget page;
    // The style sheet is set on the page because a menu with a parent inherits the parent's style
    // sheet.
    page.setStyleSheet(
        CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), QStringLiteral("OEMStyle.conf")));
    page.resize(200, 160);
    ASSERT_TRUE(ui::ShowAt(page));
    // Declared after the page, the menu is destroyed first and takes itself off its parent; the
    // other way round the page would delete an object on the stack.
    QMenu menu(&page);
    menu.addAction(QStringLiteral("Open all"));
    QAction *hovered = menu.addAction(QStringLiteral("Remote configuration"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Close all"))->setEnabled(false);
    // popup() returns at once, whereas exec() would wait here for somebody to choose an entry.
    menu.popup(page.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // The entry is highlighted through the menu itself, so the picture does not depend on where
    // the mouse pointer is.
    menu.setActiveAction(hovered);
    EXPECT_FALSE(ui::IsBlank(ui::Screenshot(menu, QStringLiteral("gallery"), QStringLiteral("menu"))));
    menu.close();
}
