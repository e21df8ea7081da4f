#pragma once

// Device and group records put in the store as the login puts those it read
// from the operator's file: the fields a caller names, the rest as a new
// record has them. For the program's tests, benchmarks and picture tools.
#include "DataCenter.h"
#include "FixedText.h"

#include <QByteArray>

#include <cstdint>

namespace wdtest {

class StoredDevice
{
public:
    explicit StoredDevice(int64_t id) { m_info.id = id; }

    StoredDevice &Group(int64_t group)
    {
        m_info.groupId = group;
        return *this;
    }
    StoredDevice &Name(const QByteArray &name)
    {
        FixedText::Copy(m_info.name, name);
        return *this;
    }
    StoredDevice &Address(const QByteArray &address)
    {
        FixedText::Copy(m_info.address, address);
        return *this;
    }
    StoredDevice &Port(int64_t port)
    {
        m_info.port = port;
        return *this;
    }
    // An address of its own that no test reaches, 10.0.0.<id>, at port
    // 9000 + id.
    StoredDevice &OnTestNet()
    {
        return Address(QByteArray("10.0.0.") + QByteArray::number(static_cast<qlonglong>(m_info.id)))
            .Port(9000 + m_info.id);
    }
    StoredDevice &Account(const QByteArray &user, const QByteArray &password)
    {
        FixedText::Copy(m_info.userName, user);
        FixedText::Copy(m_info.password, password);
        return *this;
    }
    StoredDevice &Type(int devType)
    {
        m_info.devType = devType;
        return *this;
    }
    StoredDevice &Vendor(int vendor)
    {
        m_info.vendor = vendor;
        return *this;
    }
    StoredDevice &Channels(int channels)
    {
        m_info.channelCount = channels;
        return *this;
    }
    StoredDevice &AlarmInputs(int inputs)
    {
        m_info.alarmInputs = inputs;
        return *this;
    }
    StoredDevice &AlarmOutputs(int outputs)
    {
        m_info.alarmOutputs = outputs;
        return *this;
    }
    // The fields no call above names.
    _DEVICE_INFO &Info() { return m_info; }
    const _DEVICE_INFO &Info() const { return m_info; }

    // Puts the record in the store; false when the store refuses it (it
    // holds a record of that id).
    bool Store() const { return CDataCenter::Instance()->StoreLoadedDevice(m_info); }

private:
    _DEVICE_INFO m_info;
};

// A device on the test net in group, of a type, with its channels and alarm
// inputs; false when the store refuses it.
inline bool StoreTestDevice(int64_t id, int64_t group, const QByteArray &name, int devType, int channels,
                            int alarmInputs = 0)
{
    return StoredDevice(id)
        .Group(group)
        .Name(name)
        .OnTestNet()
        .Type(devType)
        .Channels(channels)
        .AlarmInputs(alarmInputs)
        .Store();
}

// A group under parent (itself for a top group).
inline void StoreGroup(int64_t id, int64_t parent, const QByteArray &name)
{
    ORGINFO group;
    group.id = id;
    group.parentId = parent;
    FixedText::Copy(group.name, name);
    CDataCenter::Instance()->StoreLoadedGroup(group);
}

} // namespace wdtest
