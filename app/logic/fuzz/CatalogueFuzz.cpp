// Feeds arbitrary bytes to the plug-in catalogue reader as SDK/SDKInfo.xml,
// in an SDK folder that holds a library, one in a subfolder, a further file
// and a link leading out of the folder, so the path checks see every kind of
// entry. Nothing is loaded.
#include "AppPaths.h"
#include "DataCenter.h"
#include "LogicTips.h"
#include "SDKLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

class SilentTips : public ILogicTips
{
public:
    void ShowWarning(const QString &, const QString &) override {}
};

bool Touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

struct SdkFolder
{
    QTemporaryDir root;
    QString sdk;
    SdkFolder()
    {
        QDir dir(root.path());
        dir.mkpath(QStringLiteral("bin/SDK/sub"));
        dir.mkpath(QStringLiteral("User"));
        sdk = dir.filePath(QStringLiteral("bin/SDK"));
        Touch(sdk + QStringLiteral("/libnet.so"));
        Touch(sdk + QStringLiteral("/sub/libplay.so"));
        Touch(sdk + QStringLiteral("/extra.bin"));
        Touch(root.filePath(QStringLiteral("outside.so")));
        QFile::link(root.filePath(QStringLiteral("outside.so")), sdk + QStringLiteral("/out.so"));
        CAppPaths::SetAppDir(dir.filePath(QStringLiteral("bin")));
        CDataCenter::Instance()->SetUser(QStringLiteral("admin"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every refused entry is logged; printing that is most of the work.
    static const QtMessageHandler quiet =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    (void)quiet;
    static SdkFolder folder;
    const QString path = folder.sdk + QStringLiteral("/SDKInfo.xml");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    SilentTips tips;
    CSDKLoader loader(&tips);
    loader.LoadFile(path);
    for (const auto &entry : loader.NetSDKs()) {
        // Only entries whose path passed the checks are kept, bounded texts.
        if (entry.second.fac != entry.first || entry.second.path[sizeof entry.second.path - 1] != '\0'
            || CSDKLoader::CheckPath(folder.sdk, QByteArray(entry.second.path)) == CSDKLoader::PATH_UNSAFE)
            __builtin_trap();
    }
    for (const auto &entry : loader.PlaySDKs()) {
        if (entry.second.fac != entry.first
            || CSDKLoader::CheckPath(folder.sdk, QByteArray(entry.second.path)) == CSDKLoader::PATH_UNSAFE)
            __builtin_trap();
    }
    return 0;
}
