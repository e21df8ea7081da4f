/*
 * Checks that a call comes from the application object's thread; any other thread, or a missing
 * application object, is logged and refused.
 */
#include "MonitorPeers.h"

#include "LogicLog.h"

#include <QCoreApplication>
#include <QThread>

bool OnGuiThread(const char *call)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return true;
    qCWarning(lcLogic) << call << "called off the GUI thread: ignored";
    return false;
}
