/*
 * Makes the picture style sheet of dialog tool buttons and grows the buttons, and the rows that
 * hold them, to fit their text. FitDialogButton raises the minimum size, which a layout then
 * obeys; a button outside its parent's layout gets a new geometry as well. FitDialogButtonRow
 * relies on the size hint those minimums feed, so it goes after the buttons of the row are fitted.
 */
#include "DialogButtonStyle.h"

#include "AppPaths.h"

#include <QLayout>
#include <QToolButton>

namespace {

// Room either side of a dialog button's text, so that it does not touch the
// picture's rounded edge.
constexpr int kDialogButtonTextMargin = 10;
const QSize kDialogButtonLeast(81, 31);

} // namespace

QString DialogButtonStyleSheet(bool focusShowsHover)
{
    const QString dir = CAppPaths::ResourcesDir() + QStringLiteral("/buttons/");
    const QString normal = dir + QStringLiteral("sys_bdbtn_normal.png");
    const QString hover = dir + QStringLiteral("sys_bdbtn_hover.png");
    const QString press = dir + QStringLiteral("sys_bdbtn_press.png");
    // A border image is stretched to the button; a background image keeps its
    // own size and is cut where the button is narrower.
    QString style = QStringLiteral("QToolButton{\nborder: 0px;\nborder-image:url(\"%1\");\n}\n"
                                   "QToolButton:hover{\nborder-image:url(\"%2\");\n}\n"
                                   "QToolButton:pressed{\nborder-image:url(\"%3\");\n}\n")
                        .arg(normal, hover, press);
    // Appended last, because of equally specific rules the last one wins: a focused button shows
    // the hover picture even while it is pressed.
    if (focusShowsHover)
        style += QStringLiteral("\nQToolButton:focus {\nborder-image:url(\"%1\");\n}").arg(hover);
    return style;
}

void FitDialogButton(QToolButton *button)
{
    if (!button)
        return;
    const QFontMetrics metrics = button->fontMetrics();
    QSize least = button->sizeHint().expandedTo(kDialogButtonLeast);
    // Text 90 pixels wide needs 90 + 2 * 10 = 110, which beats the least width of 81.
    least.setWidth(qMax(least.width(), metrics.horizontalAdvance(button->text()) + 2 * kDialogButtonTextMargin));
    least.setHeight(qMax(least.height(), metrics.height() + kDialogButtonTextMargin));
    button->setMinimumSize(least);
    const QWidget *parent = button->parentWidget();
    const bool placedByLayout = parent && parent->layout() && parent->layout()->indexOf(button) >= 0;
    if (placedByLayout || (button->width() >= least.width() && button->height() >= least.height()))
        return;
    const QRect was = button->geometry();
    QRect grown(QPoint(0, was.top()), was.size().expandedTo(least));
    // A button at x 200 and 60 wide has its right edge at 259; grown to 100 it starts at 160. Near
    // the parent's left edge it is put at 0 instead, and the right edge moves.
    grown.moveRight(was.right());
    if (grown.left() < 0)
        grown.moveLeft(0);
    button->setGeometry(grown);
}

void FitDialogButtonRow(QWidget *row)
{
    if (!row || !row->layout())
        return;
    // Brings the layout up to date first, so that the hint counts minimum sizes set just before.
    // The row is then only ever enlarged.
    row->layout()->activate();
    const QSize hint = row->layout()->sizeHint();
    const QRect was = row->geometry();
    if (was.width() >= hint.width() && was.height() >= hint.height())
        return;
    QRect grown(was.topLeft(), was.size().expandedTo(hint));
    grown.moveRight(was.right());
    if (grown.left() < 0)
        grown.moveLeft(0);
    row->setGeometry(grown);
}
