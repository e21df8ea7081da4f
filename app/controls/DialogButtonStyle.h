#pragma once

#include <QString>

// The style of the framed dialogs' OK and Cancel tool buttons: no border and
// the pictures sys_bdbtn_normal, sys_bdbtn_hover and sys_bdbtn_press of
// Resources/buttons for the normal, hover and pressed states. With
// focusShowsHover the focused button shows the hover picture as well.
QString DialogButtonStyleSheet(bool focusShowsHover);
