/*
 * Searches an object's parent chain first and the application's top-level widgets second,
 * returning the first object the predicate accepts.
 */
#include "PageHost.h"

#include <QApplication>
#include <QWidget>

QObject *FindPageHost(const QObject *from, bool (*isHost)(const QObject *))
{
    for (QObject *object = const_cast<QObject *>(from); object; object = object->parent())
        if (isHost(object))
            return object;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (isHost(top))
            return top;
    return nullptr;
}
