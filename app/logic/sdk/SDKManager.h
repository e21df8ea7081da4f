#pragma once

#include "NetSDKMoudle.h"
#include "PlaySDKModule.h"
#include "SDKLoader.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

class ILogicTips;

// A caller's place in a walk over the loaded plug-ins: the family returned
// last. Each caller keeps its own.
struct SDKCursor
{
    std::optional<int> last;
};

// The plug-ins of the catalogue <app dir>/SDK/SDKInfo.xml: loads every
// listed NetSDK and PlaySDK library with the dynamic loader and hands out one
// module per family, and the decode table (family -> PlaySDK type).
//
// Loading and unloading run while no logic thread uses the plug-ins (the
// main window's set-up and closing work); the lookups may run on any thread.
class CSDKManager
{
public:
    // Where the catalogue's warning goes when the manager is next created
    // (null: the debug output).
    static void SetTips(ILogicTips *tips);
    // The manager, created on first use: the constructor reads the catalogue.
    static CSDKManager *Instance();
    // Unloads every plug-in (PlaySDK plug-ins end their sound and NetSDK
    // plug-ins are uninitialised first) and destroys the manager; a later
    // Instance() reads the catalogue again. While a thread the close left
    // running may still be in one (ThreadsLeftBehind), none is unloaded.
    static void UnInstance();
    // Uninitialises and unloads the plug-ins UnInstance kept; once no thread
    // the close left running remains.
    static void EndKept();
    // Whether the manager exists, without creating it.
    static bool Exists();
    // The NetSDK modules loaded now, in ascending family order; none when the
    // manager does not exist (it is not created). Each stays valid after the
    // manager goes for as long as a thread the close left running remains.
    static std::vector<CNetSDKMoudle *> LoadedNetSDKs();

    CSDKManager(const CSDKManager &) = delete;
    CSDKManager &operator=(const CSDKManager &) = delete;

    // Loads the NetSDK plug-ins, then the PlaySDK plug-ins, each family once:
    // a second call loads nothing new.
    void CreateAllSDKMoudle();
    void CreateAllNetSDKMoudel();
    void CreateAllPlaySDKMoudle();

    // The module of a family / of a PlaySDK type, or null.
    CNetSDKMoudle *GetNetSDK(PluginFamily family) const;
    CPlaySDKModule *GetPlaySDK(int type) const;
    // The PlaySDK type that decodes a family's streams; -1 for a family the
    // catalogue does not name.
    int GetPlaySDKType(PluginFamily family) const;

    // Walk the loaded modules in ascending family order; null at the end.
    CNetSDKMoudle *GetFirstNetSDK(SDKCursor &cursor) const;
    CNetSDKMoudle *GetNextNetSDK(SDKCursor &cursor) const;
    CPlaySDKModule *GetFirstPlaySDK(SDKCursor &cursor) const;
    CPlaySDKModule *GetNextPlaySDK(SDKCursor &cursor) const;
    int GetNetSDKNum() const;

    const CSDKLoader &Loader() const { return m_loader; }
    const QString &SdkDir() const { return m_sdkDir; }

private:
    CSDKManager();
    ~CSDKManager();
    // Opens a catalogue library; null when it is missing, unsafe or does not load.
    void *OpenLibrary(const char *relative) const;

    CSDKLoader m_loader;
    QString m_sdkDir;
    mutable std::shared_mutex m_mutex;
    std::map<int, std::unique_ptr<CNetSDKMoudle>> m_netModules;
    std::map<int, std::unique_ptr<CPlaySDKModule>> m_playModules;
    std::map<int, int> m_decode;
};
