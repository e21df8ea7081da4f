#pragma once

#include "XmlBackupWeek.h"

#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 { class XMLDocument; }

// The weekly recording periods of the backup plan and their file
// backupPeriod.xml, which the external backup program reads.
// No locks: used on the GUI thread and during login.
class CXmlBackupPeriodTimeManager
{
public:
    // -101 null path. Otherwise destroys all weeks, remembers the path and
    // loads it: -102 when it cannot be read or parsed, else parseXmlInside.
    int loadFile(const char *path);
    // Rewrites the remembered file whole: 0; -101 no path; -102 not written.
    int saveFile();
    void packetXmlInside(tinyxml2::XMLDocument &doc) const;
    // 0, or -201 without a BackupManager root. Periods are numbered by their
    // position in the day; absent numbers read 0.
    int parseXmlInside(tinyxml2::XMLDocument &doc);

    // Appends a week (no duplicate check) and returns it.
    CXmlBackupWeek *addWeek(int weekNo);
    // The first week of that number, or null.
    CXmlBackupWeek *getWeek(int weekNo) const;
    void ClearWeeks();
    const std::vector<std::unique_ptr<CXmlBackupWeek>> &weeks() const { return m_weeks; }

private:
    std::string m_path;
    std::vector<std::unique_ptr<CXmlBackupWeek>> m_weeks;
};
