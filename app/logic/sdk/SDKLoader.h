#pragma once

#include "NetSDKApi.h"

#include <QString>

#include <map>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

class ILogicTips;

// One NetSDK plug-in of the catalogue.
struct _NetSDKInfo
{
    int32_t fac = 0;          // vendor family
    int32_t decode = -1;      // the PlaySDK type that decodes the family's streams
    char path[256] = {};      // library, relative to the SDK folder
    char Dirpath[256] = {};
    char Info[256] = {};      // display text of the family
};

// One PlaySDK plug-in of the catalogue.
struct _PlaySDKInfo
{
    int32_t fac = 0;          // the PlaySDK type
    char path[256] = {};
    char Dirpath[256] = {};
};

// Reads the plug-in catalogue SDK/SDKInfo.xml: two sections, NetSDK and
// PlaySDK, each with a Total element whose Number caps how many of its
// entries are read. Accepted entries are kept by family; a later entry of
// the same family replaces an earlier one. A refused entry (a NetSDK entry
// without decode, a PlaySDK entry without Dirpath, a further file that is
// missing, or a path that is not a plain relative path inside the SDK
// folder) clears the all-well flag; after the whole catalogue is read, a
// cleared flag shows one warning through the tips sink.
//
// Plug-in paths are checked before anything is loaded from them: relative,
// no ".." component, at most 255 bytes; when the file exists, its canonical
// path (symbolic links resolved) lies inside the SDK folder, it is a regular
// file, and neither it nor a folder between it and the SDK folder is
// writable by others.
class CSDKLoader
{
public:
    // tips: where the warning goes; null only logs it.
    explicit CSDKLoader(ILogicTips *tips = nullptr);

    // Reads the catalogue at path (its folder is the SDK folder). A missing
    // file reads nothing and is logged; one that cannot be read (a folder in
    // its place, empty, over kMaxSdkCatalogueBytes, malformed, without its
    // sections) reads nothing, is reported (AtomicFile::ReportDamaged, left in
    // place) and shows one warning through the tips sink.
    void LoadFile(const QString &path);
    // 0, or -201 when the document lacks NetSDK or PlaySDK (nothing is read).
    int parseXmlInside(tinyxml2::XMLDocument &doc);
    // One Total element: 0, or -1 when it has no Number (the section is skipped).
    int paraseXmlNetSDK(tinyxml2::XMLElement *total);
    int paraseXmlPlaySDK(tinyxml2::XMLElement *total);

    const std::map<int, _NetSDKInfo> &NetSDKs() const { return m_netSDKs; }
    const std::map<int, _PlaySDKInfo> &PlaySDKs() const { return m_playSDKs; }
    bool AllWell() const { return m_allWell; }
    const QString &SdkDir() const { return m_sdkDir; }

    // How a library path of the catalogue stands.
    enum PathCheck { PATH_OK, PATH_MISSING, PATH_UNSAFE };
    // Checks relative against the SDK folder; for PATH_OK canonical receives
    // the canonical path to load.
    static PathCheck CheckPath(const QString &sdkDir, const QByteArray &relative, QString *canonical = nullptr);

private:
    // The entry's main file and further files; false refuses the entry.
    bool CheckFiles(tinyxml2::XMLElement *entry, const char *path);
    void Refuse(const char *section, const char *path, const char *why);

    ILogicTips *m_tips;
    QString m_path;
    QString m_sdkDir;
    std::map<int, _NetSDKInfo> m_netSDKs;
    std::map<int, _PlaySDKInfo> m_playSDKs;
    bool m_allWell = true;
};
