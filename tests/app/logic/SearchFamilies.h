#pragma once
// The system's network plug-in under several families at once, each family
// its own copy of the library (so its own instance), for LAN searches whose
// results come back per family.

#include "SystemPluginTree.h"

namespace logictest {

// The first family gets the plug-in under its own name, every further one a
// copy. False with a reason as StageSystemPlugins.
inline bool StageSearchFamilies(const LogicTree &tree, const std::vector<int> &families, std::string *why)
{
    std::vector<Entry> entries;
    for (size_t i = 0; i < families.size(); ++i) {
        std::string name = "libKQSDK.so";
        if (i > 0) {
            name = "libKQSDK_family" + std::to_string(families[i]) + ".so";
            const QString from = QStringLiteral(WD_STAGED_SDK_DIR "/libKQSDK.so");
            if (!QFile::copy(from, tree.SdkDir() + '/' + QString::fromStdString(name))) {
                *why = "cannot copy the plug-in for family " + std::to_string(families[i]);
                return false;
            }
        }
        entries.push_back({name, families[i], 0});
    }
    return StageSystemPlugins(tree, CatalogueXml(entries, {}), why);
}

} // namespace logictest
