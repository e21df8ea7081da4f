#pragma once

#include <QString>

class QLabel;
class QWidget;

// The top bar of the program's frameless windows, from the skin: the logo
// drawn once at its own size, and beside it, at the start of the drag bar,
// the window's title in the skin's text colour on the bar's picture. The
// main window, the playback window and the e-map window wear it alike.
// GUI thread.
namespace WindowBar {

// logo: the widget the logo is drawn on (it takes the logo's size); bar: the
// drag bar beside it, named "m_topWidget", which takes the logo's height and
// gets a layout with the title label at its start (its other children stay
// where they are placed). Returns the title label, "TitleTextLabel".
QLabel *Dress(QWidget *logo, QWidget *bar, const QString &title);

} // namespace WindowBar
