#pragma once

#include "ListCursor.h"
#include "XmlBackupPeriod.h"

#include <memory>
#include <vector>

// The recording periods of one week day of the backup plan, in order.
class CXmlBackupWeek
{
public:
    explicit CXmlBackupWeek(int weekNo) : m_weekNo(weekNo) {}

    // Appends a period (no duplicate check) and returns it.
    CXmlBackupPeriod *addPeriod(int number, int status, int startTime, int endTime);
    // The first period of that number, or null.
    CXmlBackupPeriod *getPeriod(int number) const;
    CXmlBackupPeriod *firstPeriod();
    CXmlBackupPeriod *nextPeriod();
    void clearperiods();
    const std::vector<std::unique_ptr<CXmlBackupPeriod>> &periods() const { return m_periods; }

    int m_weekNo; // day index 0-6

private:
    std::vector<std::unique_ptr<CXmlBackupPeriod>> m_periods;
    CListCursor m_cursor;
};
