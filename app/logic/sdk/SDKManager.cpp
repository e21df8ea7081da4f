/*
 * Owns the loaded plug-in libraries and the module object around each, keyed by the integer family
 * or type from the catalogue. The constructor reads the catalogue, the Create calls open the
 * libraries, and the lookups and cursor walks hand out raw pointers that the manager still owns.
 * One shared mutex guards the maps: loading and teardown take it exclusively, lookups take it
 * shared. On destruction the modules are either unloaded at once or, while threads left running
 * are counted, moved to two process-wide lists that EndKept empties later.
 */
#include "SDKManager.h"

#include "AppPaths.h"
#include "LazyInstance.h"
#include "LogicLog.h"
#include "ThreadsLeftBehind.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <vector>
#include <dlfcn.h>

namespace {

CLazyInstance<CSDKManager> g_sdkManager;
std::atomic<ILogicTips *> g_tips{nullptr};
// Plug-ins kept loaded for a thread the close left running; their modules
// are not destroyed, not even at the program's end, unless EndKept runs.
std::mutex g_keptPluginsMutex;
// The lists are allocated once and not freed, so static destruction at exit does not take them
// away.
std::vector<CNetSDKMoudle *> *const g_keptNet = new std::vector<CNetSDKMoudle *>;
std::vector<CPlaySDKModule *> *const g_keptPlay = new std::vector<CPlaySDKModule *>;

// Uninitialises and unloads the plug-ins and destroys their modules.
void UnloadPlugins(const std::vector<CNetSDKMoudle *> &netModules, const std::vector<CPlaySDKModule *> &playModules)
{
    for (CNetSDKMoudle *module : netModules) {
        // Read before the delete, because the handle is needed after the module that holds it is
        // gone.
        void *library = module->Library();
        module->KQRv_UnInitSDK();
        delete module;
        if (library)
            dlclose(library);
    }
    for (CPlaySDKModule *module : playModules) {
        void *library = module->Library();
        delete module;
        if (library)
            dlclose(library);
    }
}

template <class Module>
Module *After(const std::map<int, std::unique_ptr<Module>> &modules, SDKCursor &cursor)
{
    // Searches by key and not by a stored iterator, so modules may be added between two steps of a
    // walk. With families 1, 4 and 7 loaded and last at 4, upper_bound finds 7; the next call
    // finds nothing, returns null and leaves last at 7. The caller holds the lock.
    auto it = cursor.last ? modules.upper_bound(*cursor.last) : modules.begin();
    if (it == modules.end())
        return nullptr;
    cursor.last = it->first;
    return it->second.get();
}

} // namespace

void CSDKManager::SetTips(ILogicTips *tips)
{
    g_tips.store(tips);
}

CSDKManager *CSDKManager::Instance()
{
    return g_sdkManager.Get([] { return new CSDKManager; });
}

void CSDKManager::UnInstance()
{
    delete g_sdkManager.Take();
}

bool CSDKManager::Exists()
{
    // Get with a maker that makes nothing: the existing object or null.
    return g_sdkManager.Get([]() -> CSDKManager * { return nullptr; }) != nullptr;
}

std::vector<CNetSDKMoudle *> CSDKManager::LoadedNetSDKs()
{
    std::vector<CNetSDKMoudle *> modules;
    if (const CSDKManager *manager = g_sdkManager.Peek()) {
        // Each step of the walk takes and releases the shared lock on its own, so the list is not
        // one snapshot if loading runs meanwhile.
        SDKCursor cursor;
        for (CNetSDKMoudle *module = manager->GetFirstNetSDK(cursor); module;
             module = manager->GetNextNetSDK(cursor))
            modules.push_back(module);
    }
    return modules;
}

// Only the catalogue is read here; no library is opened until a Create call runs.
CSDKManager::CSDKManager() : m_loader(g_tips.load()), m_sdkDir(QDir(CAppPaths::SdkDir()).absolutePath())
{
    m_loader.LoadFile(m_sdkDir + QStringLiteral("/SDKInfo.xml"));
}

CSDKManager::~CSDKManager()
{
    // Unloaded outside the lock: an uninitialising plug-in may wait for its
    // own callbacks, which must not wait for this.
    std::map<int, std::unique_ptr<CNetSDKMoudle>> netModules;
    std::map<int, std::unique_ptr<CPlaySDKModule>> playModules;
    {
        std::unique_lock<std::shared_mutex> lock(m_mutex);
        netModules.swap(m_netModules);
        playModules.swap(m_playModules);
    }
    // A play plug-in ends its sound, and with it its sound thread, before it goes.
    for (auto &entry : playModules)
        entry.second->PlayApi_StopSound();
    if (ThreadsLeftBehind::Count() > 0) {
        // A thread the close left running may be in a plug-in or call one
        // when it wakes: every plug-in stays loaded and uninitialised, its
        // module kept for that thread.
        qCWarning(lcLogic) << "close: threads left running; the plug-ins stay loaded";
        // release() moves ownership to the kept lists; otherwise the local maps would delete the
        // modules on return, under the threads that may still use them.
        std::lock_guard<std::mutex> lock(g_keptPluginsMutex);
        for (auto &entry : netModules)
            g_keptNet->push_back(entry.second.release());
        for (auto &entry : playModules)
            g_keptPlay->push_back(entry.second.release());
        return;
    }
    // UnloadPlugins deletes the modules itself, so the maps must give them up first or they would
    // be deleted twice.
    std::vector<CNetSDKMoudle *> net;
    std::vector<CPlaySDKModule *> play;
    for (auto &entry : netModules)
        net.push_back(entry.second.release());
    for (auto &entry : playModules)
        play.push_back(entry.second.release());
    UnloadPlugins(net, play);
}

void CSDKManager::EndKept()
{
    std::vector<CNetSDKMoudle *> net;
    std::vector<CPlaySDKModule *> play;
    {
        // Only the swap needs the mutex, so the unloading runs without it. A second call finds the
        // lists empty and does nothing.
        std::lock_guard<std::mutex> lock(g_keptPluginsMutex);
        net.swap(*g_keptNet);
        play.swap(*g_keptPlay);
    }
    UnloadPlugins(net, play);
}

void *CSDKManager::OpenLibrary(const char *relative) const
{
    // Checked again here: the file may have changed since the catalogue was read.
    QString canonical;
    if (CSDKLoader::CheckPath(m_loader.SdkDir(), QByteArray(relative), &canonical) != CSDKLoader::PATH_OK)
        return nullptr;
    // RTLD_NOW resolves all undefined symbols here, so a plug-in that lacks one fails at load and
    // not in the middle of a talk. RTLD_LOCAL keeps its exports out of the symbol resolution of
    // libraries loaded later.
    void *library = dlopen(QFile::encodeName(canonical).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        qCWarning(lcLogic).noquote() << "plug-in not loaded:" << dlerror();
    return library;
}

void CSDKManager::CreateAllSDKMoudle()
{
    CreateAllNetSDKMoudel();
    CreateAllPlaySDKMoudle();
}

void CSDKManager::CreateAllNetSDKMoudel()
{
    // Held over the whole loop, dlopen included, so a lookup on another thread waits until loading
    // is done.
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    for (const auto &entry : m_loader.NetSDKs()) {
        const _NetSDKInfo &info = entry.second;
        // Set before the library is tried, so GetPlaySDKType answers even for a family whose
        // plug-in does not load.
        m_decode[info.fac] = info.decode;
        // A loaded module is not replaced, so pointers handed out earlier stay valid on a repeat
        // call.
        if (m_netModules.count(info.fac))
            continue;
        if (void *library = OpenLibrary(info.path))
            m_netModules[info.fac] = std::make_unique<CNetSDKMoudle>(FromInt<PluginFamily>(info.fac), library);
    }
}

void CSDKManager::CreateAllPlaySDKMoudle()
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    for (const auto &entry : m_loader.PlaySDKs()) {
        const _PlaySDKInfo &info = entry.second;
        if (m_playModules.count(info.fac))
            continue;
        // A library that does not open leaves no entry: GetPlaySDK gives null for it, and the next
        // call tries it again.
        if (void *library = OpenLibrary(info.path))
            m_playModules[info.fac] = std::make_unique<CPlaySDKModule>(info.fac, library);
    }
}

CNetSDKMoudle *CSDKManager::GetNetSDK(PluginFamily family) const
{
    // The lock covers the search only. The pointer outlives it because entries are not erased or
    // replaced before the destructor.
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto it = m_netModules.find(ToInt(family));
    return it == m_netModules.end() ? nullptr : it->second.get();
}

CPlaySDKModule *CSDKManager::GetPlaySDK(int type) const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto it = m_playModules.find(type);
    return it == m_playModules.end() ? nullptr : it->second.get();
}

int CSDKManager::GetPlaySDKType(PluginFamily family) const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto it = m_decode.find(ToInt(family));
    return it == m_decode.end() ? -1 : it->second;
}

CNetSDKMoudle *CSDKManager::GetFirstNetSDK(SDKCursor &cursor) const
{
    // An empty cursor makes After begin at the lowest family. No lock is taken here: GetNextNetSDK
    // takes it, and one thread must not lock a shared_mutex twice.
    cursor.last.reset();
    return GetNextNetSDK(cursor);
}

CNetSDKMoudle *CSDKManager::GetNextNetSDK(SDKCursor &cursor) const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return After(m_netModules, cursor);
}

CPlaySDKModule *CSDKManager::GetFirstPlaySDK(SDKCursor &cursor) const
{
    cursor.last.reset();
    return GetNextPlaySDK(cursor);
}

CPlaySDKModule *CSDKManager::GetNextPlaySDK(SDKCursor &cursor) const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return After(m_playModules, cursor);
}

int CSDKManager::GetNetSDKNum() const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return static_cast<int>(m_netModules.size());
}
