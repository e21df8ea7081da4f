/*
 * Picks the socket class for a device; the caller owns the object returned.
 */
#include "transport/TransportFactory.h"

#include "transport/GlinkSocket.h"
#include "transport/TcpCliSocket.h"

#include <new>

CTcpSocket *NewDeviceConnection(bool p2p)
{
    if (p2p)
        return new (std::nothrow) CGlinkSocket;
    return new (std::nothrow) CTcpCliSocket;
}
