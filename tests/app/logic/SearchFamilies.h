#pragma once
// The system's network plug-in under several families at once, each family
// its own copy of the library, with the plug-ins loaded.

#include "SystemPluginTree.h"

namespace logictest {

// wdtest::StageSearchFamilies, then the plug-ins loaded.
inline bool StageSearchFamilies(const LogicTree &tree, const std::vector<int> &families, std::string *why)
{
    if (!wdtest::StageSearchFamilies(tree, families, why))
        return false;
    CSDKManager::Instance()->CreateAllSDKMoudle();
    return true;
}

} // namespace logictest
