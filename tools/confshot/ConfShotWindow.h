#pragma once

// The library's one window as the program hosts it: on a host widget of the
// given size, filled from the host's callbacks (installed before it) and
// placed over the whole host; ended with the object. Show the host
// (CConfShot::Show or Save) before working the window.
#include "ConfTestWindow.h"

#include <QRect>

class CConfShotWindow : public ConfTestWindow {
public:
    explicit CConfShotWindow(const QSize &size) : ConfTestWindow(size)
    {
        Configure_Refresh();
        QRect where(QPoint(0, 0), size);
        Configure_MoveWindow(&where, true);
    }

    QWidget &Host() { return parent; }
    wdconf::ConfigureWidget &Window() const { return *wdconf::g_configWidget; }
};
