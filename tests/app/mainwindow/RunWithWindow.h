#pragma once

// Runs the whole application in a test and acts on its main window once it
// shows, from inside the application's event loop.

#include "AppMain.h"
#include "AppTree.h"
#include "MainWidget.h"
#include "MyApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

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

// The same run as the administrator's automatic login starts it, under a
// caller that restarts the program (so a logout or restart starts nothing).
inline int RunAsAdminActingOnTheWindow(const std::function<void()> &act, bool *acted = nullptr)
{
    if (!RememberAdminAutoLogin()) {
        ADD_FAILURE() << "the automatic login could not be set";
        return -1;
    }
    CDataCenter::UnInstance();
    qputenv(CMyApplication::kParentRestartsVariable, "1");
    const int code = RunActingOnTheWindow(act, acted);
    qunsetenv(CMyApplication::kParentRestartsVariable);
    return code;
}

} // namespace apptest
