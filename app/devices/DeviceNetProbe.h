#pragma once

#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QString>

#include <functional>

// Address helpers of the device page's network changes: the subnet test, the
// computer's own address and the ICMP echo that tells a free address.

// True when address is IPv4 text that lies in the subnet of one of the
// entries (entries without an IPv4 netmask are skipped).
bool CheckSameNetWork(const QList<QNetworkAddressEntry> &entries, const QString &address);
// The same over every address entry of the interfaces, in order.
bool CheckSameNetWork(const QList<QNetworkInterface> &interfaces, const QString &address);

// The first IPv4 address of the computer as dotted text (loopback included);
// a null text when there is none.
QString GetHostIP();

// The Internet checksum of size bytes at buffer, in the buffer's byte order:
// stored as is into a packet it reads right on the wire. The buffer needs no
// alignment.
unsigned short cal_chksum(unsigned short *buffer, int size);

enum class PingResult {
    Answered,      // an echo reply came from the address
    NoAnswer,      // nothing from the address within the wait: the address is free
    CouldNotProbe, // no ICMP socket, a bad address or a failed send: nothing is known
};

// One ICMP echo to an IPv4 address, waiting at most 2 s for the reply. Only
// an echo reply from that address carrying our identifier counts; other
// packets are skipped while the wait lasts. Tries a raw ICMP socket, then a
// datagram ICMP socket. Blocks its caller.
PingResult Ping(const char *address);

// Whatever answers for Ping where a test must not probe the network.
using DevicePinger = std::function<PingResult(const char *address)>;
