// The tour-plan form: its controls' names, kinds, places and ranges, and the
// plan editor built on it.

#include "MonitorPlanWidget.h"
#include "MyFilterTreeView.h"
#include "UiHarness.h"
#include "ui_MonitorPlanWidget.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <tuple>
#include <utility>

#include <gtest/gtest.h>

namespace {

// QWIDGETSIZE_MAX is the maximum Qt gives a widget that has had none set, so a row with this value
// expects the form to leave that maximum alone.
constexpr int kFormNoLimit = QWIDGETSIZE_MAX;

// One expected control. The bare-form test compares the whole row, while the editor test reads
// only name and kind.
struct FormControl {
    const char *name;
    // Compared with the exact class name in the meta-object, so a subclass or a base class in the
    // same place fails.
    const char *kind;
    // With row -1 the column and span are ignored. The row span has no field because the test
    // expects 1 for each grid control.
    int row, column, columnSpan; // place in "gridLayout"; row -1: elsewhere
    int low, high;               // spin range; -1: no spin box
    // Checked on each row: 0 is the expected value where there is no minimum, and equal limits
    // mean a fixed size, as with the 150 to 150 width of TaskNameEdit.
    int minWidth, maxWidth, minHeight, maxHeight;
    // False is also an expectation: the policy must then be something other than
    // Qt::NoContextMenu.
    bool noContextMenu;
};

// Grid rows have to tile without overlap. In row 0 StreamTypeComboBox starts at column 4 and spans
// 3, so it covers columns 4 to 6, above m_lbMinute, secSpin and m_lbSecond in row 1.
const FormControl kFormControls[] = {
    {"m_lbPlanName", "QLabel", -1, 0, 0, -1, -1, 0, kFormNoLimit, 0, kFormNoLimit, false},
    {"TaskNameEdit", "QLineEdit", -1, 0, 0, -1, -1, 150, 150, 0, kFormNoLimit, true},
    {"m_lbWndNum", "QLabel", 0, 0, 1, -1, -1, 0, kFormNoLimit, 0, kFormNoLimit, false},
    {"WndNumComboBox", "QComboBox", 0, 1, 1, -1, -1, 0, 50, 0, kFormNoLimit, true},
    {"m_lbStreamType", "QLabel", 0, 2, 2, -1, -1, 0, kFormNoLimit, 0, kFormNoLimit, false},
    {"StreamTypeComboBox", "QComboBox", 0, 4, 3, -1, -1, 0, 130, 0, kFormNoLimit, true},
    {"m_lbStayTime", "QLabel", 1, 0, 1, -1, -1, 0, kFormNoLimit, 0, kFormNoLimit, false},
    {"hourSpin", "QSpinBox", 1, 1, 1, 0, 23, 0, 40, 0, kFormNoLimit, true},
    {"m_lbHour", "QLabel", 1, 2, 1, -1, -1, 0, kFormNoLimit, 0, kFormNoLimit, false},
    {"minSpin", "QSpinBox", 1, 3, 1, 0, 59, 0, 40, 0, kFormNoLimit, true},
    {"m_lbMinute", "QLabel", 1, 4, 1, -1, -1, 0, kFormNoLimit, 0, kFormNoLimit, false},
    {"secSpin", "QSpinBox", 1, 5, 1, 10, 59, 0, 40, 0, kFormNoLimit, true},
    {"m_lbSecond", "QLabel", 1, 6, 1, -1, -1, 0, kFormNoLimit, 0, kFormNoLimit, false},
    {"treeView", "CMyFilterTreeView", -1, 0, 0, -1, -1, 180, 180, 0, kFormNoLimit, false},
    {"addCameraBtn", "QPushButton", -1, 0, 0, -1, -1, 0, 130, 22, kFormNoLimit, false},
    {"saveAllBtn", "QPushButton", -1, 0, 0, -1, -1, 100, 100, 24, 24, false},
    {"OKBtn", "QPushButton", -1, 0, 0, -1, -1, 100, 100, 24, 24, false},
    {"clearBtn", "QPushButton", -1, 0, 0, -1, -1, 100, 100, 24, 24, false},
};

// One expected layout, found by object name. Margins are in QMargins order: left, top, right,
// bottom.
struct FormBox {
    const char *name;
    const char *parent; // the widget or layout holding it
    int spacing;        // -1: not checked
    QMargins margins;
};

const FormBox kFormBoxes[] = {
    {"verticalLayout_4", "CMonitorPlanWidget", 2, {0, 0, 0, 0}},
    {"horizontalLayout", "verticalLayout_4", -1, {0, 0, 0, 0}},
    {"verticalLayout", "horizontalLayout", -1, {0, 0, 0, 0}},
    {"horizontalLayout_5", "top", 0, {0, 0, 0, 0}},
    {"horizontalLayout_4", "horizontalLayout_5", -1, {9, 0, 0, 0}},
    {"horizontalLayout_3", "horizontalLayout_4", -1, {0, 0, 0, 0}},
    {"gridLayout", "horizontalLayout_4", -1, {2, 0, 2, 0}},
    {"tabbarLayout", "widget", 0, {0, 0, 0, 0}},
    {"centerLayout", "m_center", 0, {0, 0, 0, 0}},
    {"verticalLayout_3", "right", 0, {0, 0, 0, 0}},
    {"verticalLayout_2", "verticalLayout_3", -1, {9, 0, 9, 9}},
    {"horizontalLayout_2", "bottom", 6, {9, 0, 9, 0}},
};

// The name of what holds a layout: its parent layout, or its widget.
QString FormHolder(const QLayout *box)
{
    // The parent layout must be tried first, because parentWidget() climbs through nested layouts
    // to the widget. For "verticalLayout" it would give "CMonitorPlanWidget" instead of
    // "horizontalLayout".
    if (const QObject *up = box->parent(); qobject_cast<const QLayout *>(up))
        return up->objectName();
    // A layout with no holder gives an empty string, which matches no parent in the table.
    return box->parentWidget() ? box->parentWidget()->objectName() : QString();
}

// Puts the form on a plain QWidget, so the values seen are those setupUi() sets, before any editor
// code can change them.
TEST(MonitorPlanForm, ControlsHaveTheirNamesKindsPlacesAndRanges)
{
    QWidget page;
    Ui_CMonitorPlanWidget form;
    form.setupUi(&page);
    EXPECT_EQ(page.objectName(), QStringLiteral("CMonitorPlanWidget"));
    EXPECT_EQ(page.size(), QSize(963, 538));
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Form"));

    for (const FormControl &c : kFormControls) {
        SCOPED_TRACE(c.name);
        auto *control = page.findChild<QWidget *>(QLatin1String(c.name));
        // A fatal assertion leaves the whole test, so a missing control is never dereferenced, but
        // the rows after it go unchecked.
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), c.kind);
        if (c.row >= 0) {
            // indexOf() gives -1 for a widget that is not directly in this grid, and
            // getItemPosition() needs a valid index.
            const int at = form.gridLayout->indexOf(control);
            ASSERT_GE(at, 0);
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            form.gridLayout->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(std::make_tuple(row, column, rowSpan, columnSpan), std::make_tuple(c.row, c.column, 1, c.columnSpan));
        }
        if (c.low >= 0) {
            auto *spin = qobject_cast<QSpinBox *>(control);
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(std::make_pair(spin->minimum(), spin->maximum()), std::make_pair(c.low, c.high));
        }
        // The form itself supplies no entries; the editor test below expects them once the editor
        // is built.
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            EXPECT_EQ(combo->count(), 0);
        }
        EXPECT_EQ(control->minimumWidth(), c.minWidth);
        EXPECT_EQ(control->maximumWidth(), c.maxWidth);
        EXPECT_EQ(control->minimumHeight(), c.minHeight);
        EXPECT_EQ(control->maximumHeight(), c.maxHeight);
        EXPECT_EQ(control->contextMenuPolicy() == Qt::NoContextMenu, c.noContextMenu);
    }
    EXPECT_EQ(form.horizontalLayout_3->indexOf(form.m_lbPlanName), 0);
    EXPECT_EQ(form.horizontalLayout_3->indexOf(form.TaskNameEdit), 1);
    EXPECT_EQ(form.gridLayout->horizontalSpacing(), 10);

    EXPECT_EQ(form.treeView->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(form.treeView->dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_EQ(form.treeView->textElideMode(), Qt::ElideNone);
    // isHidden() reports an explicit hide, so it is meaningful here although the page is never
    // shown; isVisible() would be false regardless.
    EXPECT_FALSE(form.treeView->header()->isHidden());
    EXPECT_TRUE(form.treeView->header()->stretchLastSection());
    // Only the start and end of the sheet are compared, so the gradient's colours can change
    // without failing this test.
    EXPECT_TRUE(form.addCameraBtn->styleSheet().startsWith(
        QStringLiteral("QPushButton{\n\tborder:1px outset rgb(176, 176, 176);\n\tbackground:qlineargradient(")));
    EXPECT_TRUE(form.addCameraBtn->styleSheet().endsWith(QStringLiteral("QPushButton:pressed{\n\tborder-style:inset;\n}")));
    EXPECT_EQ(form.m_center->styleSheet(), QStringLiteral("QWidget#center{border-right:1px solid rgb(176, 176, 176);}"));
    // The braced list needs a single element type, hence the cast of the tree pointer.
    // styleSheet() returns only a widget's own sheet, not one inherited from a parent.
    for (QWidget *area : {form.top, form.right, form.bottom, static_cast<QWidget *>(form.treeView)})
        EXPECT_TRUE(area->styleSheet().isEmpty()) << area->objectName().toStdString();
    EXPECT_EQ(form.top->minimumHeight(), 45);
    EXPECT_EQ(form.bottom->minimumHeight(), 35);
    EXPECT_EQ(form.right->maximumWidth(), 180);

    for (const FormBox &b : kFormBoxes) {
        SCOPED_TRACE(b.name);
        auto *box = page.findChild<QLayout *>(QLatin1String(b.name));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(FormHolder(box), QLatin1String(b.parent));
        if (b.spacing >= 0) {
            EXPECT_EQ(box->spacing(), b.spacing);
        }
        EXPECT_EQ(box->contentsMargins(), b.margins);
    }
    // Top to bottom and left to right as the form gives them.
    EXPECT_EQ(form.verticalLayout->indexOf(form.top), 0);
    EXPECT_EQ(form.verticalLayout->indexOf(form.widget), 1);
    EXPECT_EQ(form.verticalLayout->indexOf(form.m_center), 2);
    // Index 1 means another item comes before the right-hand panel.
    EXPECT_EQ(form.horizontalLayout->indexOf(form.right), 1);
    EXPECT_EQ(form.verticalLayout_4->indexOf(form.bottom), 1);
    const QStringList bottomOrder = {QStringLiteral("saveAllBtn"), QStringLiteral("OKBtn"), QStringLiteral("clearBtn")};
    // Item 0 is passed over, so saveAllBtn is expected at index 1, OKBtn at 2 and clearBtn at 3.
    for (int i = 0; i < bottomOrder.size(); ++i)
        EXPECT_EQ(form.horizontalLayout_2->itemAt(i + 1)->widget()->objectName(), bottomOrder.at(i));
}

// The editor on its form: every control is where the form put it, the
// selectors are filled and the tree keeps its search line.
TEST(MonitorPlanForm, EditorFillsTheForm)
{
    CMonitorPlanWidget editor;
    for (const FormControl &c : kFormControls) {
        SCOPED_TRACE(c.name);
        auto *control = editor.findChild<QWidget *>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), c.kind);
    }
    // findChild() would stop at the first match, so counting the matches is what shows a duplicate
    // secSpin.
    EXPECT_EQ(editor.findChildren<QSpinBox *>(QStringLiteral("secSpin")).size(), 1);
    auto *windows = ui::Find<QComboBox>(&editor, QStringLiteral("WndNumComboBox"));
    ASSERT_NE(windows, nullptr);
    QStringList counts;
    for (int i = 0; i < windows->count(); ++i)
        counts << windows->itemText(i);
    // Order matters as well as content. The extra parentheses keep the commas in the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(counts, (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("16")}));
    EXPECT_EQ(ui::Find<QComboBox>(&editor, QStringLiteral("StreamTypeComboBox"))->count(), 2);
    // Both sides must be the same object. The loop above has already found "treeView", so a failed
    // cast giving null cannot pass as equal.
    EXPECT_EQ(qobject_cast<CMyFilterTreeView *>(editor.deviceTree()),
              editor.findChild<CMyFilterTreeView *>(QStringLiteral("treeView")));
    EXPECT_FALSE(editor.deviceTree()->header()->isHidden());
    // The search line is looked for beneath the header, not just anywhere in the tree.
    EXPECT_NE(editor.deviceTree()->header()->findChild<QLineEdit *>(), nullptr);
    EXPECT_NE(editor.deviceTree()->model(), nullptr);
    // A tab bar placed outside this layout would give -1.
    EXPECT_EQ(editor.findChild<QLayout *>(QStringLiteral("tabbarLayout"))->indexOf(editor.tabBar()), 0);
}

} // namespace
