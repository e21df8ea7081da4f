// Feeds arbitrary bytes to the device file model as "data.xml" and walks
// everything a login would read from it.
#include "XMLDeviceInfo.h"

#include <QByteArray>
#include <QDir>
#include <QtGlobal>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The model reports every unreadable file; printing that is most of the work.
    static const QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    (void)quiet;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    XMLDeviceInfo model;
    model.SetFullRecordMode(size % 2 == 0);
    if (model.loadFile(path) != 0) {
        // An unreadable file is moved aside; do not let the copies pile up.
        const QString aside = model.SetAsidePath();
        if (!aside.isEmpty())
            QFile::remove(aside);
        return 0;
    }
    int64_t counter = 0;
    model.ReadGlobalID(counter);

    _DEVICE_INFO device;
    for (int r = model.ReadFirstDeviceInfo(device); r == 0; r = model.ReadNextDeviceInfo(device))
        model.ISDeviceExistByIPPORT(device.address, device.port);
    ORGINFO org;
    for (int r = model.ReadFirstOrgInfo(org); r == 0; r = model.ReadNextOrgInfo(org)) {
        std::vector<ORGINFO> below;
        model.GetSubOrgID(org.id, below, true);
    }
    ORGINFO added;
    added.parentId = org.id;
    model.AddXmlORGNode(added);
    model.DealXmlORGNode(0, false);
    model.DealXmlDeviceNode(device.id);
    return 0;
}
