#pragma once

// A run-time tree whose bin/SDK holds the plug-ins a test chooses under a
// catalogue of the test's, with the store logged in as admin: for tests that
// start the logic on those plug-ins. Uses the store and the application
// paths only; the logic loads the plug-ins when it starts.
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "TempAppTree.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace wdtest {

// One catalogue entry: <NetSDKName path fac decode Info> or <PlaySDKName path fac Dirpath>.
struct CatalogueEntry
{
    std::string path;
    int fac = 0;
    int decode = 0;
    std::string info{"family"};
    std::vector<std::string> further{};  // Filepath children
};

inline std::string CatalogueXml(const std::vector<CatalogueEntry> &net,
                                const std::vector<CatalogueEntry> &play)
{
    std::string xml = "<NetSDK><Total Number=\"" + std::to_string(net.size()) + "\">";
    for (const CatalogueEntry &e : net) {
        xml += "<NetSDKName path=\"" + e.path + "\" fac=\"" + std::to_string(e.fac) + "\" decode=\""
            + std::to_string(e.decode) + "\" Dirpath=\"d\" Info=\"" + e.info + "\">";
        for (const std::string &f : e.further)
            xml += "<Filepath path=\"" + f + "\"/>";
        xml += "</NetSDKName>";
    }
    xml += "</Total></NetSDK><PlaySDK><Total Number=\"" + std::to_string(play.size()) + "\">";
    for (const CatalogueEntry &e : play)
        xml += "<PlaySDKName path=\"" + e.path + "\" fac=\"" + std::to_string(e.fac) + "\" Dirpath=\"d\"/>";
    xml += "</Total></PlaySDK>";
    return xml;
}

// A run-time tree (bin/SDK, User) with the store logged in as admin.
class PluginTree
{
public:
    PluginTree() : m_tree({"User", "Resources", "bin/SDK"})
    {
        CDataCenter::Instance()->SetUser(QStringLiteral("admin"));
    }
    ~PluginTree()
    {
        CDataCenter::UnInstance();
        CGlobalAppData::UnInstance();
    }
    PluginTree(const PluginTree &) = delete;
    PluginTree &operator=(const PluginTree &) = delete;

    bool isValid() const { return m_tree.isValid(); }
    QString SdkDir() const { return m_tree.filePath(QStringLiteral("bin/SDK")); }

    bool WriteCatalogue(const std::string &xml) const
    {
        QFile file(SdkDir() + QStringLiteral("/SDKInfo.xml"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(xml.data(), static_cast<qint64>(xml.size())) == static_cast<qint64>(xml.size());
    }

private:
    TempAppTree m_tree;
};

// The system's network plug-in and its libraries copied into tree's SDK
// folder and the catalogue written. libLinkCore stays loaded for the
// process's life, as the program keeps it (it holds records it frees only at
// its end). The play plug-in is not copied: loaded from here it would
// outlive this tree and later trees would get it. False with a reason when
// the build has not staged the system's network plug-in.
inline bool StageSystemPlugins(const PluginTree &tree, const std::string &catalogue, std::string *why)
{
    static void *const linkCore = dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NODELETE);
    const QString staged = QStringLiteral(WD_STAGED_SDK_DIR);
    if (!linkCore || !QFileInfo::exists(staged + QStringLiteral("/libKQSDK.so"))) {
        *why = "the build has not staged the system's network plug-in";
        return false;
    }
    for (const char *name : {"libKQSDK.so", "KQSDK.ini", "libLinkCore.so", "libChunkSieve.so"}) {
        const QString from = staged + '/' + QLatin1String(name);
        if (!QFile::copy(from, tree.SdkDir() + '/' + QLatin1String(name))) {
            *why = std::string("cannot copy ") + name;
            return false;
        }
    }
    if (!tree.WriteCatalogue(catalogue)) {
        *why = "cannot write the catalogue";
        return false;
    }
    return true;
}

// The system's network plug-in under several families at once, each family
// its own copy of the library (so its own instance), for LAN searches whose
// results come back per family: the first family gets the plug-in under its
// own name, every further one a copy. False with a reason as
// StageSystemPlugins.
inline bool StageSearchFamilies(const PluginTree &tree, const std::vector<int> &families, std::string *why)
{
    std::vector<CatalogueEntry> entries;
    for (size_t i = 0; i < families.size(); ++i) {
        std::string name = "libKQSDK.so";
        if (i > 0) {
            name = "libKQSDK_family" + std::to_string(families[i]) + ".so";
            const QString from = QStringLiteral(WD_STAGED_SDK_DIR "/libKQSDK.so");
            if (!QFile::copy(from, tree.SdkDir() + '/' + QString::fromStdString(name))) {
                *why = "cannot copy the plug-in for family " + std::to_string(families[i]);
                return false;
            }
        }
        entries.push_back({name, families[i], 0});
    }
    return StageSystemPlugins(tree, CatalogueXml(entries, {}), why);
}

} // namespace wdtest
