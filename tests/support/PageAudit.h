#pragma once

// What an operator can read and work on a page, judged on the page as it is
// drawn (offscreen or on a screen, at any scale):
// - every visible label, button, check box, combo box, header section and
//   item-view cell is whole inside the widgets it lies in, at least its size
//   hint, and has room for its text, a wrapped label's longest word too; no
//   label's text meets a button; what a scroll area holds reaches past its
//   view only the way it scrolls;
// - every such text stands out from the pixels really drawn behind it by the
//   WCAG contrast ratio 4.5:1 (a label's, a button's or a cell's found by
//   drawing it once with and once without its text; a field's and a header
//   section's by their colours), and the outline and states of check boxes,
//   radio buttons, sliders, icon-only and picture buttons and selected rows
//   by 3:1;
// - each state shows by 3:1, measured by drawing the control once more in
//   the other state: a disabled button against itself enabled, a disabled
//   check box's outline and checked mark, the chosen tab or item of a
//   selector against itself not chosen (without its text), a widget whose
//   "selected" property is true against itself not selected, a number
//   field's step arrows against their buttons, a shaped marker (a
//   timeline's position) against what lies behind it;
// - a disabled button against itself enabled: its text stands out less by
//   kDimmedRatio, and still reads at 4.5:1 on a check box or radio button,
//   at 3:1 on another button; a check box's box, an icon-only button's icon
//   and a picture button's picture stand out no more than enabled.
// GUI thread; the page must be shown. A control's text, icon, delegate,
// enabled or checked state is changed and put back while it is measured,
// with its signals blocked.

#include <QColor>
#include <QSize>
#include <QStringList>

class QImage;
class QWidget;

namespace pageaudit {

constexpr double kTextRatio = 4.5;
constexpr double kControlRatio = 3.0;
// How much less a disabled button's or check box's text stands out from
// what is behind it than the same text enabled: enough to see at a glance,
// while the disabled text still reads (at kTextRatio beside a check box, at
// kControlRatio on a button's face, as other states).
constexpr double kDimmedRatio = 1.5;

// The WCAG contrast ratio of two colours (1 to 21).
double Contrast(const QColor &a, const QColor &b);

// One line per control that is cut or does not stand out; empty when none.
QStringList Faults(QWidget &top);

// Prints each fault of a page to the standard error after the page's name;
// true when there is none.
bool Report(QWidget &top, const QString &page);

// True when the picture is null or every pixel has the colour of its first.
bool IsBlank(const QImage &image);

// A picture tool's picture of a shown widget: writes it to file, reads it
// back, checks that it is at least least (in pixels) and not blank, prints
// the file's path and audits the page, named page (the file's base name when
// empty). Each fault goes to the standard error after tool's name or the
// page's; true when there is none.
bool SaveChecked(QWidget &widget, const QString &file, const QSize &least, const char *tool,
                 const QString &page = QString());

} // namespace pageaudit
