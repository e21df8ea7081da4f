/*
 * Keeps the backup plan's weeks, each owning its periods, and converts them to and from XML.
 * loadFile sets the path that saveFile later writes to, and replaces all weeks, so pointers from
 * addWeek or getWeek end with it.
 */
#include "XmlBackupPeriodTimeManager.h"

#include "XmlModelFile.h"

#include <tinyxml2.h>

int CXmlBackupPeriodTimeManager::loadFile(const char *path)
{
    if (!path)
        return -101;
    // Old weeks go first because parseXmlInside appends; otherwise a second load would list each
    // week number twice and getWeek would keep returning the old one.
    ClearWeeks();
    m_path = path;
    tinyxml2::XMLDocument doc;
    if (XmlModelFile::LoadXmlModel(doc, path) != 0)
        return -102;
    return parseXmlInside(doc);
}

int CXmlBackupPeriodTimeManager::saveFile()
{
    if (m_path.empty())
        return -101;
    tinyxml2::XMLDocument doc;
    packetXmlInside(doc);
    return XmlModelFile::SaveXmlModel(doc, m_path.c_str());
}

void CXmlBackupPeriodTimeManager::packetXmlInside(tinyxml2::XMLDocument &doc) const
{
    // The same root name as backup.xml.
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "BackupManager");
    // A plan without weeks is written as a bare root, which parseXmlInside accepts as an empty
    // plan with result 0.
    if (m_weeks.empty())
        return;
    tinyxml2::XMLElement *weeks = root->InsertNewChildElement("Weeks");
    for (const auto &week : m_weeks) {
        tinyxml2::XMLElement *w = weeks->InsertNewChildElement("Week");
        XmlModelFile::SetXmlNumber(w, "WeekNo", week->m_weekNo);
        for (const auto &period : week->periods()) {
            tinyxml2::XMLElement *p = w->InsertNewChildElement("Period");
            XmlModelFile::SetXmlNumber(p, "Status", period->m_status);
            XmlModelFile::SetXmlNumber(p, "StartTime", period->m_startTime);
            XmlModelFile::SetXmlNumber(p, "EndTime", period->m_endTime);
        }
    }
}

int CXmlBackupPeriodTimeManager::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("BackupManager");
    if (!root)
        return -201;
    const tinyxml2::XMLElement *weeks = root->FirstChildElement("Weeks");
    if (!weeks)
        return 0;
    for (const tinyxml2::XMLElement *w = weeks->FirstChildElement("Week"); w; w = w->NextSiblingElement("Week")) {
        CXmlBackupWeek *week = addWeek(XmlModelFile::XmlToInt(w->Attribute("WeekNo")));
        // Numbers restart at 0 for each week and follow file order, since m_number is not written:
        // periods numbered 0 and 2 come back as 0 and 1.
        int number = 0;
        for (const tinyxml2::XMLElement *p = w->FirstChildElement("Period"); p;
             p = p->NextSiblingElement("Period"))
            week->addPeriod(number++, XmlModelFile::XmlToInt(p->Attribute("Status")),
                            XmlModelFile::XmlToInt(p->Attribute("StartTime")),
                            XmlModelFile::XmlToInt(p->Attribute("EndTime")));
    }
    return 0;
}

CXmlBackupWeek *CXmlBackupPeriodTimeManager::addWeek(int weekNo)
{
    m_weeks.push_back(std::make_unique<CXmlBackupWeek>(weekNo));
    return m_weeks.back().get();
}

CXmlBackupWeek *CXmlBackupPeriodTimeManager::getWeek(int weekNo) const
{
    // With duplicate week numbers the one added first wins; later ones are still saved but cannot
    // be reached by number.
    for (const auto &week : m_weeks) {
        if (week->m_weekNo == weekNo)
            return week.get();
    }
    return nullptr;
}

void CXmlBackupPeriodTimeManager::ClearWeeks()
{
    m_weeks.clear();
}
