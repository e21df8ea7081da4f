/*
 * Looks the snapshot folder and the device's name up afresh on each call and keeps no state.
 */
#include "SnapshotFile.h"

#include "DataCenter.h"
#include "FixedText.h"

#include <QDir>

namespace SnapshotFile {

QString Folder()
{
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    const QString folder = storage.PicturePath;
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

std::optional<QString> DeviceName(int64_t devId)
{
    // The holder returns the store's reference on both ways out; the text is built before that
    // happens.
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return std::nullopt;
    return FixedText::TextOr(device->name, device->address);
}

} // namespace SnapshotFile
