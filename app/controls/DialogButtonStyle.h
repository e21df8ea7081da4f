#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The style of the framed dialogs' OK and Cancel tool buttons: no border and
// the pictures sys_bdbtn_normal, sys_bdbtn_hover and sys_bdbtn_press of
// Resources/buttons for the normal, hover and pressed states, stretched to the
// button. With focusShowsHover the focused button shows the hover picture as
// well.
QString DialogButtonStyleSheet(bool focusShowsHover);

// Grows a dialog button to hold its text in its font, never below 81 x 31.
// Call it after the text is set. A button that is not in a layout keeps its
// right edge where it was when it grows.
void FitDialogButton(QToolButton *button);

// Widens a row placed by geometry (a widget holding a layout) to its layout's
// size hint, keeping its right edge, so that the buttons in it are not
// squeezed below their size.
void FitDialogButtonRow(QWidget *row);
