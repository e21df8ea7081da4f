#pragma once

#include "SystemConfig.h"

#include <QString>

// The client's settings on disk: the global Config.ini under <app dir>/../User,
// shared by every operator (login, language, server accounts), and the
// operator's own Config.ini in the operator's folder. Reads and writes a
// SYSTEM_CONFIG block; keeps no state. GUI thread.
class CSettingsFiles
{
public:
    // Reads both files into config (the per-user one only with a userDir),
    // then fills empty paths and zero limits with their defaults. A damaged
    // file is set aside and reported in the log.
    static void Read(SYSTEM_CONFIG &config, const QString &userDir);
    // Writes config into both files (the per-user one only with a userDir;
    // the global one only with globalKeys): true, or false when a file could
    // not be written.
    static bool Save(const SYSTEM_CONFIG &config, const QString &userDir, bool globalKeys = true);
};
