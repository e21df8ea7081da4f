#pragma once
// A run-time tree whose bin/SDK holds a copy of the build's system network
// plug-in and what it needs, under a catalogue of the test's, with the
// plug-ins loaded.

#include "LogicTestSupport.h"

namespace logictest {

// wdtest::StageSystemPlugins, then the plug-ins loaded.
inline bool StageSystemPlugins(const LogicTree &tree, const std::string &catalogue, std::string *why)
{
    if (!wdtest::StageSystemPlugins(tree, catalogue, why))
        return false;
    CSDKManager::Instance()->CreateAllSDKMoudle();
    return true;
}

} // namespace logictest
