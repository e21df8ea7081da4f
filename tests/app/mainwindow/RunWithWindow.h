#pragma once

// Runs the whole application in a test and acts on its main window once it
// shows, from inside the application's event loop.

#include "AppMain.h"
#include "MainWidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <functional>

namespace apptest {

// Calls act once, as soon as the main window is visible, and returns the
// application's exit code. *acted tells whether the window ever showed.
inline int RunActingOnTheWindow(const std::function<void()> &act, bool *acted = nullptr)
{
    bool done = false;
    QTimer drive;
    drive.setInterval(10);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        if (done || !g_mainDlg || !g_mainDlg->isVisible())
            return;
        done = true;
        drive.stop();
        act();
    });
    drive.start();
    const int code = RunApplication(*qApp);
    QGuiApplication::setQuitOnLastWindowClosed(true);
    if (acted)
        *acted = done;
    return code;
}

} // namespace apptest
