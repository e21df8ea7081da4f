#include "transport/TransportFactory.h"

#include "transport/TcpCliSocket.h"

#include <new>

CTcpSocket *NewDeviceConnection(bool)
{
    return new (std::nothrow) CTcpCliSocket;
}
