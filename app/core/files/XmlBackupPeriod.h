#pragma once

// One recording period of a week day of the backup plan.
struct CXmlBackupPeriod
{
    CXmlBackupPeriod(int number, int status, int startTime, int endTime)
        : m_number(number), m_status(status), m_startTime(startTime), m_endTime(endTime)
    {
    }

    int m_number;    // position within the day; not stored in the file
    int m_status;    // meaning belongs to the backup program; this system writes 2
    int m_startTime; // seconds after midnight
    int m_endTime;
};
