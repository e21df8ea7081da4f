#pragma once

#include <QObject>

// The device-list model of the device pages. Not built yet: it takes the main
// window's device and group signals and does nothing with them.
class CMyDeviceListModel : public QObject
{
    Q_OBJECT
public:
    static CMyDeviceListModel *Instance();
    static void UnInstance();

public slots:
    void slot_AddDevice(long) {}
    void slot_DelDevice(long, long) {}
    void slot_UpDateDevice(long) {}
    void slot_DelGroup(long) {}
    void slot_UpDateGroup(long) {}

private:
    CMyDeviceListModel() = default;
};
