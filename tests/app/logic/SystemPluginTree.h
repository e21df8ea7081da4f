#pragma once
// A run-time tree whose bin/SDK holds a copy of the build's staged plug-ins
// (the system's network plug-in among them) under a catalogue of the test's.

#include "LogicTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>

namespace logictest {

// The staged plug-ins and their libraries copied into tree's SDK folder and
// kept loaded for the process's life, as the program keeps them (they hold
// records they free only at its end). False with a reason when the build
// has not staged the system's network plug-in.
inline bool StageSystemPlugins(const LogicTree &tree, const std::string &catalogue, std::string *why)
{
    static void *const linkCore = dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NODELETE);
    const QString staged = QStringLiteral(WD_STAGED_SDK_DIR);
    if (!linkCore || !QFileInfo::exists(staged + QStringLiteral("/libKQSDK.so"))) {
        *why = "the build has not staged the system's network plug-in";
        return false;
    }
    QDirIterator files(staged, QDir::Files);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.fileName() != QLatin1String("SDKInfo.xml")
            && !QFile::copy(file.absoluteFilePath(), tree.SdkDir() + '/' + file.fileName())) {
            *why = "cannot copy " + file.fileName().toStdString();
            return false;
        }
    }
    if (!tree.WriteCatalogue(catalogue)) {
        *why = "cannot write the catalogue";
        return false;
    }
    CSDKManager::Instance()->CreateAllSDKMoudle();
    QDirIterator loaded(tree.SdkDir(), QDir::Files);
    while (loaded.hasNext())
        dlopen(QFile::encodeName(loaded.next()).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}

} // namespace logictest
