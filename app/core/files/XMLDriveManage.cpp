/*
 * Keeps a list of unique paths in insertion order and converts it to and from an XML document with
 * one Drive element per path. Saving builds the document in memory and then writes it; loading
 * parses the file first and then refills the list through AddPath. One cursor serves the
 * First/Next walk, so removals are reported to it and only one walk can run at a time.
 */
#include "XMLDriveManage.h"

#include "XmlModelFile.h"

#include <tinyxml2.h>

bool XMLDriveManage::AddPath(const QString &path)
{
    if (m_paths.contains(path))
        return false;
    m_paths.append(path);
    return true;
}

bool XMLDriveManage::IsPathExist(const QString &path) const
{
    return m_paths.contains(path);
}

void XMLDriveManage::DelPath(const QString &path)
{
    const qsizetype i = m_paths.indexOf(path);
    if (i < 0)
        return;
    m_paths.removeAt(i);
    // The later paths have moved down by one, so the cursor gets the removed index to stay in
    // step.
    m_cursor.Removed(static_cast<std::size_t>(i));
}

void XMLDriveManage::ClearAllPath()
{
    m_paths.clear();
    m_cursor.Reset();
}

int XMLDriveManage::GetFirstPath(QString &path)
{
    const int i = m_cursor.First(static_cast<std::size_t>(m_paths.size()));
    if (i < 0)
        return -1;
    path = m_paths.at(i);
    return 0;
}

int XMLDriveManage::GetNextPath(QString &path)
{
    const int i = m_cursor.Next(static_cast<std::size_t>(m_paths.size()));
    if (i < 0)
        return -1;
    path = m_paths.at(i);
    return 0;
}

int XMLDriveManage::saveFile(const char *path) const
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    packetXmlInside(doc);
    return XmlModelFile::SaveXmlModel(doc, path);
}

int XMLDriveManage::loadFile(const char *path)
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    if (XmlModelFile::LoadXmlModel(doc, path) != 0)
        return -102;
    // Emptied only after the file was read, so -102 keeps the old list; needed because
    // parseXmlInside appends.
    ClearAllPath();
    return parseXmlInside(doc);
}

void XMLDriveManage::packetXmlInside(tinyxml2::XMLDocument &doc) const
{
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "DrivesInfo");
    for (const QString &path : m_paths)
        root->InsertNewChildElement("Drive")->SetAttribute("FilePath", path.toUtf8().constData());
}

int XMLDriveManage::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("DrivesInfo");
    if (!root)
        return -201;
    for (const tinyxml2::XMLElement *d = root->FirstChildElement("Drive"); d; d = d->NextSiblingElement("Drive")) {
        const char *path = d->Attribute("FilePath");
        if (!path)
            return -202;
        // A path that the file lists twice is kept once; the false from AddPath is no error here.
        AddPath(QString::fromUtf8(path));
    }
    return 0;
}
