#pragma once

#include "StoreRecords.h"

#include <MyThread.h>

#include <QString>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// The model of one user's device file "data.xml": the GlobalID counter, the
// Device elements and the OrgInfo group tree. Edits mark the document changed;
// the model's own thread writes it on a later tick (see Heartbeat).
//
// Results: 0 success; -1 nothing there; -101 no path or no document;
// -102 the file could not be loaded or written; -401 a required attribute
// is missing.
//
// Every operation takes the model's mutex, so any thread may call it. Element
// pointers that operations return are valid until the element is removed.
class XMLDeviceInfo : public QThread
{
public:
    explicit XMLDeviceInfo(int tickMs = 1000);
    ~XMLDeviceInfo() override;

    XMLDeviceInfo(const XMLDeviceInfo &) = delete;
    XMLDeviceInfo &operator=(const XMLDeviceInfo &) = delete;

    // Full-record mode writes and reads every attribute of a Device element;
    // id-only mode (the files of users other than the administrator) only "ID".
    void SetFullRecordMode(bool full);
    bool IsFullRecordMode() const;

    // Parses the file into the document, replacing what it held, and takes
    // its path for later saves. A missing, empty or blank file gives -102 and
    // an empty document. A file that does not parse gives -102 too, is moved
    // aside (SetAsidePath) and is never written over: saves to that path fail
    // until it has been moved.
    int loadFile(const char *path);
    int loadFile(const QString &path);
    // Where the last unreadable file was moved, or empty.
    QString SetAsidePath() const;
    // A read-only model (another operator's file read at login) never moves
    // or writes its file: an unreadable one stays where it is.
    void SetReadOnly(bool readOnly);
    // Whether the document has its DeviceInfo element and every Device
    // element in it has a readable "ID": the whole device list was read.
    bool IsDeviceListWhole() const;

    // Writes the document now: 0, -101 (no path or document, or read-only),
    // -102. An empty document is written as the declaration and GlobalID, a
    // file that loads again.
    int saveFile();
    // Marks the document for a write on the next tick.
    void SaveSoon();
    // Ends the save thread and waits for it; does not write.
    int StopSaveThread();
    // One tick of the save thread: writes a pending change on the 30th tick,
    // or at once after SaveSoon. Returns non-zero when the thread should sleep
    // before the next tick.
    int Heartbeat();

    bool IsChanged() const;
    bool IsSaveSoon() const;
    QString FilePath() const;

    // Removes every node of the document, the declaration too.
    void ClearXml();

    // The next id to hand out (never below 1).
    int64_t Counter() const;
    // Reads GlobalID: -1 without a GlobalID element, -401 without its "ID";
    // else 0. The counter becomes at least the highest id in the file plus one;
    // id receives the counter.
    int ReadGlobalID(int64_t &id);

    // Device iteration over DeviceInfo: 0, or -1 at the end.
    int ReadFirstDeviceInfo(_DEVICE_INFO &info);
    int ReadNextDeviceInfo(_DEVICE_INFO &info);
    // Top-level Org elements of OrgInfo, siblings only: 0, or -1 at the end.
    int ReadFirstOrgInfo(ORGINFO &org);
    int ReadNextOrgInfo(ORGINFO &org);

    bool ISDeviceExistByIPPORT(const char *address, int64_t port);
    bool ISDeviceExistByMacSerial(const char *mac);
    bool ISDeviceExistByName(const char *name);

    // Appends a Device element; an id of 0 is given the counter's value
    // (written into info). Never fails: returns true.
    bool AddXmlDeviceNode(_DEVICE_INFO &info);
    // Rewrites the element of that id and writes the file at once. False when
    // there is no such element (nothing written).
    bool UpDataXmlDeviceNode(int64_t id, const DeviceInfoFields &info);
    // 0 when the element was removed, -1 when there was none.
    int DealXmlDeviceNode(int64_t id);
    // Removes every Device element of the group; 0.
    int DealXmlDeviceNodebyOrgID(int64_t groupId);

    // Appends an Org element under its parent's element (or under OrgInfo when
    // the parent has none); an id of 0 is given the counter's value.
    bool AddXmlORGNode(ORGINFO &org);
    // Rewrites "ID", "OrgID" and "OrgName" of the group's element wherever it
    // lies; false when there is none.
    bool UpDataXmlORGNode(const ORGINFO &org);
    // Removes a group's elements: with removeSelf its Org element and all
    // below it, else only the Org elements nested in it; in both cases the
    // Device elements of the group and of every group below it. 0.
    int DealXmlORGNode(int64_t groupId, bool removeSelf);
    // Appends the groups below groupId (pre-order when recursive), each with
    // an empty children list. 0.
    int GetSubOrgID(int64_t groupId, std::vector<ORGINFO> &out, bool recursive);

protected:
    void run() override;

private:
    // Lookups in the file pass withPassword false: decoding the stored
    // password is the costly part of a parse and they never read it.
    int ParseDevice(const tinyxml2::XMLElement *element, _DEVICE_INFO &info, bool withPassword = true) const;
    void PacketDevice(tinyxml2::XMLElement *element, const DeviceInfoFields &info) const;
    static int ParseOrg(const tinyxml2::XMLElement *element, ORGINFO &org);
    static void PacketOrg(tinyxml2::XMLElement *element, const ORGINFO &org);

    tinyxml2::XMLElement *FirstDevice() const;
    tinyxml2::XMLElement *FindDevice(int64_t id) const;
    tinyxml2::XMLElement *OrgInfoElement() const;
    static tinyxml2::XMLElement *FindOrg(tinyxml2::XMLElement *below, int64_t id);
    static void CollectOrgs(const tinyxml2::XMLElement *below, std::vector<ORGINFO> &out, bool recursive);
    void RemoveDevicesOfGroup(int64_t groupId);
    void UpdateGlobalID();
    void EnsureDocument();
    void MarkChanged();
    void EncodePlainPasswords();
    void Forget(const tinyxml2::XMLElement *removed);
    void RaiseCounterAbove(int64_t id);
    int64_t HighestIdInFile() const;
    template <typename Match>
    bool AnyDevice(Match match) const;

    CThreadEndSignal m_threadEnd;
    mutable std::mutex m_mutex;
    std::mutex m_writeMutex;       // one save at a time; taken before m_mutex
    std::condition_variable m_wake;
    QString m_path;
    int64_t m_counter = 1;
    std::unique_ptr<tinyxml2::XMLDocument> m_doc;
    const tinyxml2::XMLElement *m_devCursor = nullptr;
    const tinyxml2::XMLElement *m_orgCursor = nullptr;
    bool m_stop = false;
    bool m_changed = false;
    bool m_saveSoon = false;
    bool m_fullRecord = false;
    bool m_readOnly = false;
    uint64_t m_generation = 0;     // counts edits, so a save knows what it wrote
    QString m_unreadablePath;      // a file at m_path that failed to parse and is still there
    QString m_setAsidePath;
    int m_ticks = 0;
    const int m_tickMs;
};
