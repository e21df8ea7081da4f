#pragma once

#include <QObject>

// A page reaches the main window, which sits above it in the link order,
// through an interface the main window implements (ILivePageHost,
// IDeviceGroupHost, …). These find that host and connect to it by type, so a
// renamed method is a compile error rather than a call that silently fails.
// GUI thread.

// The first of from and its parents that is a QObject the predicate accepts,
// else a top-level widget it accepts; null when there is none.
QObject *FindPageHost(const QObject *from, bool (*isHost)(const QObject *));

// The first of from and its parents that implements Host, else a top-level
// widget that does (a dialog without a parent); null when there is none.
template <class Host>
QObject *HostObjectOf(const QObject *from)
{
    return FindPageHost(from,
                        [](const QObject *object) { return dynamic_cast<const Host *>(object) != nullptr; });
}

// The same object as its Host interface.
template <class Host>
Host *HostOf(const QObject *from)
{
    return dynamic_cast<Host *>(HostObjectOf<Host>(from));
}

// Connects sender's signal to method of the Host interface of receiver, as a
// connection to one of receiver's slots would be: made only when receiver is
// a Host (else nothing is connected and the result is invalid), run on
// receiver's thread by type, and gone with receiver. The host is asked for
// again at each call, since while receiver's QWidget base deletes its
// children it is no longer a Host and must not be called as one.
template <class Host, class Sender, class Signal, class Method>
QMetaObject::Connection ConnectToHost(const Sender *sender, Signal signal, QObject *receiver, Method method,
                                      Qt::ConnectionType type = Qt::AutoConnection)
{
    if (!dynamic_cast<Host *>(receiver))
        return {};
    return QObject::connect(
        sender, signal, receiver,
        [receiver, method](auto... args) -> void {
            if (auto *host = dynamic_cast<Host *>(receiver))
                (host->*method)(args...);
        },
        type);
}
