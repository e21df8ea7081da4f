#pragma once

#include <QObject>

// The user-device model of the device pages. Not built yet: it takes the main
// window's device and group signals and does nothing with them.
class CUserDeviceModel : public QObject
{
    Q_OBJECT
public:
    static CUserDeviceModel *Instance();
    static void UnInstance();

public slots:
    void slot_AddDevice(long) {}
    void slot_DelDevice(long, long) {}
    void slot_UpDateDevice(long) {}
    void slot_DelGroup(long) {}
    void slot_UpDateGroup(long) {}

private:
    CUserDeviceModel() = default;
};
