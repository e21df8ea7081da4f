/*
 * Owns one day's periods in insertion order; lookup goes by the stored number, not the position,
 * and first/next share one cursor, so two walks cannot be interleaved.
 */
#include "XmlBackupWeek.h"

CXmlBackupPeriod *CXmlBackupWeek::addPeriod(int number, int status, int startTime, int endTime)
{
    m_periods.push_back(std::make_unique<CXmlBackupPeriod>(number, status, startTime, endTime));
    return m_periods.back().get();
}

CXmlBackupPeriod *CXmlBackupWeek::getPeriod(int number) const
{
    for (const auto &period : m_periods) {
        if (period->m_number == number)
            return period.get();
    }
    return nullptr;
}

CXmlBackupPeriod *CXmlBackupWeek::firstPeriod()
{
    return m_cursor.First(m_periods);
}

CXmlBackupPeriod *CXmlBackupWeek::nextPeriod()
{
    return m_cursor.Next(m_periods);
}

void CXmlBackupWeek::clearperiods()
{
    m_periods.clear();
    // Reset along with the list, so the cursor keeps no position in removed periods.
    m_cursor.Reset();
}
