#pragma once

// The build's staged plug-ins in a run-time tree, for the program's tests
// and benchmarks (those with CAppPaths): the staged SDK folder copied into
// the tree's bin/SDK, the network plug-in catalogued under the family a test
// asks for.
#include "AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

namespace wdtest {

// The catalogue in the tree's bin/SDK with the entry of the system's
// network plug-in (libKQSDK.so, family 0 as staged) naming another plug-in
// file (one the test put beside it) and serving family. False when the
// catalogue cannot be read or written or has no such entry.
inline bool CatalogueNetworkPlugin(int family, const QString &file = QStringLiteral("libKQSDK.so"))
{
    QFile catalogue(CAppPaths::SdkDir() + QStringLiteral("/SDKInfo.xml"));
    if (!catalogue.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(catalogue.readAll());
    catalogue.close();
    const QString system = QStringLiteral("<NetSDKName path=\"libKQSDK.so\" fac=\"0\"");
    if (!text.contains(system))
        return false;
    text.replace(system, QStringLiteral("<NetSDKName path=\"%1\" fac=\"%2\"").arg(file).arg(family));
    return catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate) && catalogue.write(text.toUtf8()) > 0;
}

// Copies the build's staged SDK folder (WD_SDK_DIR) into the folder to,
// replacing what is there; without its catalogue for a caller that writes
// its own. False when a copy fails.
inline bool CopyStagedSdk(const QString &to, bool withCatalogue = true)
{
    const QDir from(QStringLiteral(WD_SDK_DIR));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = from.relativeFilePath(file);
        if (!withCatalogue && relative == QLatin1String("SDKInfo.xml"))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        QFile::remove(target);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Copies the build's staged SDK folder into the tree's bin/SDK, replacing
// what is there; a family other than 0 catalogues libKQSDK.so under it. The program unloads the plug-ins only on its way out and their
// libraries keep records until the process ends, so the staged libraries
// (libLinkCore first) stay loaded for the whole test program. False when a
// copy fails or the catalogue has no entry for libKQSDK.so to move.
inline bool StageSdk(int family = 0)
{
    static const bool pinned = [] {
        dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NODELETE);
        QDirIterator files(QStringLiteral(WD_SDK_DIR), {QStringLiteral("lib*.so*")}, QDir::Files);
        while (files.hasNext())
            dlopen(QFile::encodeName(files.next()).constData(), RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void)pinned;
    return CopyStagedSdk(CAppPaths::SdkDir()) && (family == 0 || CatalogueNetworkPlugin(family));
}

} // namespace wdtest
