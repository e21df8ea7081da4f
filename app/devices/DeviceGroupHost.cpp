/*
 * Climbs from the widget itself through its parents, then tries the top-level windows, and gives
 * null when none of them implements the interface.
 */
#include "DeviceGroupHost.h"

#include <QApplication>
#include <QWidget>

IDeviceGroupHost *DeviceGroupHostOf(const QWidget *from)
{
    for (QObject *object = const_cast<QWidget *>(from); object; object = object->parent())
        if (auto *host = dynamic_cast<IDeviceGroupHost *>(object))
            return host;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *host = dynamic_cast<IDeviceGroupHost *>(top))
            return host;
    return nullptr;
}
