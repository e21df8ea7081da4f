#pragma once
// The connection object for a device: TCP, or a channel of the P2P kit for a
// device reached by cloud ID.

class CTcpSocket;

// Null when memory runs out.
CTcpSocket *NewDeviceConnection(bool p2p);
