#pragma once
// A run-time tree whose bin/SDK holds a copy of the build's system network
// plug-in and what it needs, under a catalogue of the test's.

#include "LogicTestSupport.h"

#include <QFileInfo>

namespace logictest {

// The system's network plug-in and its libraries copied into tree's SDK
// folder, the catalogue written and the plug-ins loaded. libLinkCore stays
// loaded for the process's life, as the program keeps it (it holds records
// it frees only at its end). The play plug-in is not copied: loaded from
// here it would outlive this tree and later trees would get it. False with
// a reason when the build has not staged the system's network plug-in.
inline bool StageSystemPlugins(const LogicTree &tree, const std::string &catalogue, std::string *why)
{
    static void *const linkCore = dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NODELETE);
    const QString staged = QStringLiteral(WD_STAGED_SDK_DIR);
    if (!linkCore || !QFileInfo::exists(staged + QStringLiteral("/libKQSDK.so"))) {
        *why = "the build has not staged the system's network plug-in";
        return false;
    }
    for (const char *name : {"libKQSDK.so", "KQSDK.ini", "libLinkCore.so", "libChunkSieve.so"}) {
        const QString from = staged + '/' + QLatin1String(name);
        if (!QFile::copy(from, tree.SdkDir() + '/' + QLatin1String(name))) {
            *why = std::string("cannot copy ") + name;
            return false;
        }
    }
    if (!tree.WriteCatalogue(catalogue)) {
        *why = "cannot write the catalogue";
        return false;
    }
    CSDKManager::Instance()->CreateAllSDKMoudle();
    return true;
}

} // namespace logictest
