#pragma once

#include "ListCursor.h"

#include <QString>
#include <QStringList>

namespace tinyxml2 { class XMLDocument; }

// An ordered list of drive or folder paths without duplicates (compared
// exactly, case included), stored in an XML file the caller names.
class XMLDriveManage
{
public:
    // Appends the path: true, or false (nothing changes) when it is listed.
    bool AddPath(const QString &path);
    bool IsPathExist(const QString &path) const;
    // Removes the path when listed.
    void DelPath(const QString &path);
    void ClearAllPath();

    // 0 with the first path, or -1 for an empty list (path unchanged).
    int GetFirstPath(QString &path);
    // 0 with the next path; -1 at the end and on every later call.
    int GetNextPath(QString &path);

    // Rewrites the file whole: 0; -101 null path; -102 not written.
    int saveFile(const char *path) const;
    // 0; -101 null path; -102 cannot be read or parsed (the list is unchanged);
    // otherwise the list is replaced by the file's: parseXmlInside.
    int loadFile(const char *path);
    void packetXmlInside(tinyxml2::XMLDocument &doc) const;
    // 0; -201 no DrivesInfo root; -202 a Drive without "FilePath" (the paths
    // before it stay).
    int parseXmlInside(tinyxml2::XMLDocument &doc);

private:
    QStringList m_paths;
    CListCursor m_cursor;
};
