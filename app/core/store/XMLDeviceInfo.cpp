/*
 * Holds one XML file of devices and nested groups as a tinyxml2 document in memory and writes it
 * back, either at once through saveFile or later from a save thread. The document, the walk
 * cursors and the pending flags are guarded by m_mutex; saveFile prints the text under that lock
 * and writes it to disk outside it. A generation number tells it whether the document moved on
 * meanwhile. Devices and groups draw their ids from one counter, kept above the ids found in the
 * file. loadFile has to come first, since it sets the path that saveFile writes to.
 */
#include "XMLDeviceInfo.h"

#include "AtomicFile.h"
#include "FileCaps.h"
#include "FixedText.h"
#include "StoredSecret.h"
#include "TraceLog.h"
#include "XmlModelFile.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

// When a stop that waits for a write in progress says so.
constexpr int kStopWarnMs = 10000;

// Decimal attribute values; ids and ports are written unsigned, so both
// forms are accepted. A missing or non-numeric value is a missing attribute.
bool ReadInt64(const XMLElement *element, const char *name, int64_t &out)
{
    const char *text = element->Attribute(name);
    if (!text)
        return false;
    const QByteArray value = QByteArray(text).trimmed();
    bool ok = false;
    const qlonglong signedValue = value.toLongLong(&ok);
    if (ok) {
        out = signedValue;
        return true;
    }
    // Reads back what SetUnsigned wrote for a negative number: -1 is stored as
    // 18446744073709551615, which overflows the signed parse, passes the unsigned one and becomes
    // -1 again in the cast.
    const qulonglong unsignedValue = value.toULongLong(&ok);
    if (ok)
        out = static_cast<int64_t>(unsignedValue);
    return ok;
}

// A value outside the field's range is refused like a missing one.
bool ReadInt32(const XMLElement *element, const char *name, int32_t &out)
{
    int64_t value = 0;
    // Compared at 64 bits before narrowing, so 4294967295 is refused and not cut to -1. On failure
    // out keeps its old value.
    if (!ReadInt64(element, name, value) || value < std::numeric_limits<int32_t>::min()
        || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Takes the field as an array reference, which keeps its size known. Unlike the number readers it
// reports nothing, so a missing text attribute does not make a record incomplete.
template <size_t N>
void ReadText(const XMLElement *element, const char *name, char (&field)[N])
{
    FixedText::Copy(field, element->Attribute(name));
}

void SetUnsigned(XMLElement *element, const char *name, int64_t value)
{
    element->SetAttribute(name, static_cast<uint64_t>(value));
}

template <size_t N>
void SetText(XMLElement *element, const char *name, const char (&field)[N])
{
    // The temporary text lives until the end of this statement, which is enough because tinyxml2
    // copies attribute values.
    element->SetAttribute(name, FixedText::Get(field).constData());
}

} // namespace

XMLDeviceInfo::XMLDeviceInfo(int tickMs) : m_tickMs(tickMs) {}

// The save thread uses the members, so it must have ended before they are destroyed. Edits still
// pending are not written here; a caller that needs them on disk calls saveFile first.
XMLDeviceInfo::~XMLDeviceInfo()
{
    StopSaveThread();
}

// Chooses how much of a Device element is read and written: all attributes, or the ID alone.
void XMLDeviceInfo::SetFullRecordMode(bool full)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fullRecord = full;
}

bool XMLDeviceInfo::IsFullRecordMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fullRecord;
}

int XMLDeviceInfo::loadFile(const char *path)
{
    if (!path)
        return -101;
    return loadFile(QString::fromUtf8(path));
}

// Returns 0 when the file was parsed, -101 for an empty path and -102 when the file is missing,
// blank or unusable. After -102 the model is an empty document that can still be filled and saved
// under the same path.
int XMLDeviceInfo::loadFile(const QString &path)
{
    if (path.isEmpty())
        return -101;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    m_doc = std::make_unique<XMLDocument>();
    // Both cursors pointed into the document that was just replaced and would dangle.
    m_devCursor = nullptr;
    m_orgCursor = nullptr;
    m_changed = false;
    m_saveSoon = false;
    m_ticks = 0;
    // A save of the old document may still be writing; the new number keeps it from clearing the
    // flags of this one when it ends.
    ++m_generation;
    m_unreadablePath.clear();
    m_setAsidePath.clear();

    bool missing = false;
    CReason problem = AtomicFile::WholeFileProblem(path, kMaxOperatorXmlBytes, &missing);
    if (missing)
        return -102;
    // An empty or blank file holds nothing to keep: it reads as a missing one.
    if (problem.Is(AtomicFile::kEmptyFile)) {
        AtomicFile::ReportDamaged(path, problem, QString());
        return -102;
    }

    bool parsed = false;
    if (problem.IsEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            if (file.error() == QFileDevice::NoError && data.trimmed().isEmpty()) {
                AtomicFile::ReportDamaged(path, CReason(XmlModelFile::kBlankFile), QString());
                return -102;
            }
            parsed = file.error() == QFileDevice::NoError
                     && m_doc->Parse(data.constData(), static_cast<size_t>(data.size())) == tinyxml2::XML_SUCCESS;
        }
        // The document carries an error only if Parse ran and failed. When the file could not be
        // opened or read there is none, and the reason comes from the file instead.
        if (!parsed)
            problem = m_doc->Error()
                ? XmlModelFile::XmlParseFailure(*m_doc)
                : CReason(QT_TR_NOOP("Reason.it cannot be read"), {}, file.errorString());
    }
    if (!parsed && (m_readOnly || AtomicFile::FilesAreKeptAsFound())) {
        m_doc->Clear();
        // Left in place: never written over by this model.
        if (!m_readOnly)
            m_unreadablePath = path;
        AtomicFile::ReportDamaged(path, problem, QString());
        return -102;
    }
    if (!parsed) {
        // Clear also resets the parse error, so it may run only after the reason has been taken
        // from the document.
        m_doc->Clear();
        // Keep the operator's file: move it away before anything may be
        // written in its place.
        m_setAsidePath = AtomicFile::SetAside(path);
        if (m_setAsidePath.isEmpty()) {
            // Makes saveFile hold back until the damaged file has been moved away or is gone.
            m_unreadablePath = path;
            AtomicFile::ReportDamaged(
                path,
                problem.Then(
                    CReason(QT_TR_NOOP("Reason.it could not be moved aside and will not be written over"))),
                QString());
        } else {
            AtomicFile::ReportDamaged(path, problem, m_setAsidePath);
        }
        return -102;
    }

    // The next free id is at least 1, at least the stored number and above the ids in use: a
    // stored 5 with a highest id of 9 gives 10.
    int64_t counter = 1;
    int64_t stored = 0;
    if (const XMLElement *global = m_doc->FirstChildElement("GlobalID"))
        if (ReadInt64(global, "ID", stored))
            counter = std::max(counter, stored);
    m_counter = counter;
    RaiseCounterAbove(HighestIdInFile());
    // Has to follow the reset of m_changed above, or the mark for a rewritten password would be
    // lost.
    EncodePlainPasswords();
    return 0;
}

// Files of older versions hold device passwords in the clear or under the
// built-in key: encode them under the installation's key, and let the save
// thread write the file.
void XMLDeviceInfo::EncodePlainPasswords()
{
    for (XMLElement *e = FirstDevice(); e; e = e->NextSiblingElement("Device")) {
        const char *value = e->Attribute("PassWord");
        if (!value || !*value)
            continue;
        const QString stored = QString::fromUtf8(value);
        const QString encoded = RewrittenStoredSecret(stored);
        // Marks a change only when the text differs, so a file already in the current form is not
        // written again at each load. The caller holds m_mutex.
        if (encoded != stored) {
            e->SetAttribute("PassWord", encoded.toUtf8().constData());
            MarkChanged();
        }
    }
}

QString XMLDeviceInfo::SetAsidePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setAsidePath;
}

void XMLDeviceInfo::SetReadOnly(bool readOnly)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readOnly = readOnly;
}

// Tells whether the ID of each listed device can be read; other attributes are not looked at. A
// missing DeviceInfo element counts as not whole, an empty one as whole.
bool XMLDeviceInfo::IsDeviceListWhole() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const XMLElement *devices = m_doc ? m_doc->FirstChildElement("DeviceInfo") : nullptr;
    if (!devices)
        return false;
    for (const XMLElement *e = devices->FirstChildElement("Device"); e; e = e->NextSiblingElement("Device")) {
        int64_t id = 0;
        if (!ReadInt64(e, "ID", id))
            return false;
    }
    return true;
}

// Returns 0 when written, -101 when there is no path or document or the model is read-only, and
// -102 when the file could not be written or replaced. It writes whether or not a change is
// pending, and must be called without m_mutex, which it takes itself.
int XMLDeviceInfo::saveFile()
{
    // Keeps two saves apart from the printing to the end of the write; otherwise an older text
    // could land on disk after a newer one. This mutex is taken before m_mutex.
    std::lock_guard<std::mutex> writing(m_writeMutex);
    QByteArray bytes;
    QString path;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_path.isEmpty() || !m_doc || m_readOnly)
            return -101;
        if (!m_unreadablePath.isEmpty()) {
            if (m_unreadablePath == m_path) {
                // Tries again to move the damaged file away. If that fails and the file is still
                // there, nothing is written; if it has vanished meanwhile, there is nothing left
                // to keep and the save goes on.
                m_setAsidePath = AtomicFile::SetAside(m_path);
                if (m_setAsidePath.isEmpty() && QFileInfo::exists(m_path)) {
                    qWarning().noquote() << "Device file" << m_path
                                         << "is still unreadable and in place; not written over";
                    return -102;
                }
            }
            m_unreadablePath.clear();
        }
        // Nothing but the counter: still a file the loader takes.
        if (!m_doc->FirstChildElement()) {
            // After ClearXml, for example, the file gets a declaration and the GlobalID. An empty
            // text would be read as a missing file at the next load, and the counter would be
            // lost.
            m_doc->Clear();
            EnsureDocument();
            UpdateGlobalID();
        }
        tinyxml2::XMLPrinter printer;
        m_doc->Print(&printer);
        // CStrSize counts the terminating NUL.
        bytes = QByteArray(printer.CStr(), std::max(0, printer.CStrSize() - 1));
        // The path and the generation are taken together with the text, because loadFile may
        // switch to another file once the lock is released.
        path = m_path;
        generation = m_generation;
    }

    // A failed save writes its line to the log.
    const bool written = AtomicFile::Write(path, bytes, true);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flags stay raised after a failed write, so a later heartbeat tries again.
    if (!written)
        return -102;
    // Edits made while the file was being written stay pending.
    if (generation == m_generation) {
        // If the text was printed at generation 7 and an edit made it 8 during the write, the
        // flags stay up and the edit goes out with the next save.
        m_changed = false;
        m_saveSoon = false;
    }
    return 0;
}

// Lets the next heartbeat save without the usual delay. The thread is not woken, so this can take
// up to one tick. It also forces a write when nothing was edited, and the raised generation keeps
// a save in progress from clearing the request.
void XMLDeviceInfo::SaveSoon()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_saveSoon = true;
    m_changed = true;
    ++m_generation;
}

// Ends the save thread and returns 0, also when it was not running. Pending edits stay in memory
// and are not written by this call.
int XMLDeviceInfo::StopSaveThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex that run waits with, so the thread cannot check the flag, miss the
        // notification and sleep a whole tick.
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread is this model: it cannot be left behind. Between ticks it
    // ends at once; inside a write it ends when the write returns.
    if (isRunning() && !wait(QDeadlineTimer(kStopWarnMs))) {
        qWarning().noquote() << "Device file save thread still writing" << FilePath() << "after" << kStopWarnMs
                             << "ms; waiting for the write to return";
        wait();
    }
    m_threadEnd.WaitEnded();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Lowered only after the thread has ended, so that it cannot miss the stop and a later start
    // does not end at once.
    m_stop = false;
    return 0;
}

// One step of the save thread. A result of 0 makes run come back at once, and anything else makes
// it pause for a tick first.
int XMLDeviceInfo::Heartbeat()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed)
        return 1;
    if (!m_saveSoon) {
        // Counts heartbeats that find a change pending. The first compares 0 with 29 and the 30th
        // compares 29, so the save comes 29 pauses after the first. Further edits do not restart
        // the count, so steady editing cannot put the save off for good.
        if (m_ticks++ != 29)
            return 1;
        m_ticks = 0;
        // saveFile locks m_mutex itself, and a std::mutex cannot be locked twice by one thread.
        lock.unlock();
        const int result = saveFile();
        qCDebug(lcTrace) << "Device file delayed save:" << result;
        return result;
    }
    m_ticks = 0;
    lock.unlock();
    const int result = saveFile();
    qCDebug(lcTrace) << "Device file save:" << result;
    // Returns 1 whatever the save gave, so a request that keeps failing is retried once per tick
    // and not in a tight loop.
    return 1;
}

void XMLDeviceInfo::run()
{
    m_threadEnd.Begin();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        if (Heartbeat() == 0)
            continue;
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait gives up the mutex while it sleeps and returns true as soon as a stop is asked
        // for; a plain timeout leads to the next heartbeat.
        if (m_wake.wait_for(lock, std::chrono::milliseconds(m_tickMs), [this] { return m_stop; }))
            return;
    }
}

bool XMLDeviceInfo::IsChanged() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changed;
}

bool XMLDeviceInfo::IsSaveSoon() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_saveSoon;
}

QString XMLDeviceInfo::FilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

// Empties the document in memory but keeps the counter, so ids given out before are not used
// again. It does not raise m_changed, so an otherwise unchanged model is not written until an
// edit, SaveSoon or saveFile.
void XMLDeviceInfo::ClearXml()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_doc)
        m_doc->Clear();
    m_devCursor = nullptr;
    m_orgCursor = nullptr;
    ++m_generation;
}

int64_t XMLDeviceInfo::Counter() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counter;
}

// Gives the next free id, which can be above the stored number: a stored 4 with a highest id of 7
// gives 8. Returns -1 without a GlobalID element and -401 when its number cannot be read; id is
// then left alone.
int XMLDeviceInfo::ReadGlobalID(int64_t &id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const XMLElement *global = m_doc ? m_doc->FirstChildElement("GlobalID") : nullptr;
    if (!global)
        return -1;
    int64_t value = 0;
    if (!ReadInt64(global, "ID", value))
        return -401;
    m_counter = std::max<int64_t>(value, 1);
    RaiseCounterAbove(HighestIdInFile());
    id = m_counter;
    return 0;
}

// Starts a walk that ReadNextDeviceInfo goes on with; -1 means no more devices. An incomplete
// element still returns 0, with what ParseDevice could read, so it does not end the walk. The
// model has a single device cursor, so two walks at the same time would disturb each other.
int XMLDeviceInfo::ReadFirstDeviceInfo(_DEVICE_INFO &info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devCursor = FirstDevice();
    if (!m_devCursor)
        return -1;
    ParseDevice(m_devCursor, info);
    m_devCursor = m_devCursor->NextSiblingElement("Device");
    return 0;
}

int XMLDeviceInfo::ReadNextDeviceInfo(_DEVICE_INFO &info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_devCursor)
        return -1;
    ParseDevice(m_devCursor, info);
    // The cursor already stands on the following element, so the device just handed out can be
    // deleted without losing the place.
    m_devCursor = m_devCursor->NextSiblingElement("Device");
    return 0;
}

// Walks only the groups directly below OrgInfo; GetSubOrgID reaches the nested ones.
int XMLDeviceInfo::ReadFirstOrgInfo(ORGINFO &org)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const XMLElement *orgInfo = OrgInfoElement();
    m_orgCursor = orgInfo ? orgInfo->FirstChildElement("Org") : nullptr;
    if (!m_orgCursor)
        return -1;
    ParseOrg(m_orgCursor, org);
    m_orgCursor = m_orgCursor->NextSiblingElement("Org");
    return 0;
}

int XMLDeviceInfo::ReadNextOrgInfo(ORGINFO &org)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_orgCursor)
        return -1;
    ParseOrg(m_orgCursor, org);
    m_orgCursor = m_orgCursor->NextSiblingElement("Org");
    return 0;
}

// Expects m_mutex to be held. It skips incomplete elements and leaves the passwords undecoded, as
// a search does not need them. Without full record mode the match sees default values in all
// fields but the id.
template <typename Match>
bool XMLDeviceInfo::AnyDevice(Match match) const
{
    for (const XMLElement *e = FirstDevice(); e; e = e->NextSiblingElement("Device")) {
        _DEVICE_INFO info;
        if (ParseDevice(e, info, false) == 0 && match(info))
            return true;
    }
    return false;
}

// Compares the address byte for byte, so a host name and its IP address count as different
// devices.
bool XMLDeviceInfo::ISDeviceExistByIPPORT(const char *address, int64_t port)
{
    if (!address)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnyDevice([&](const _DEVICE_INFO &info) {
        return info.port == port && std::strcmp(info.address, address) == 0;
    });
}

bool XMLDeviceInfo::ISDeviceExistByMacSerial(const char *mac)
{
    if (!mac)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnyDevice([&](const _DEVICE_INFO &info) { return std::strcmp(info.mac, mac) == 0; });
}

bool XMLDeviceInfo::ISDeviceExistByName(const char *name)
{
    if (!name)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnyDevice([&](const _DEVICE_INFO &info) { return std::strcmp(info.name, name) == 0; });
}

// An id of 0 asks for a new one, which is also written into the caller's info: with the counter at
// 12 the device gets 12 and GlobalID becomes 13. Another id is kept without a check for
// duplicates, so the caller has to keep it unique.
bool XMLDeviceInfo::AddXmlDeviceNode(_DEVICE_INFO &info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Must be read before EnsureDocument, which adds a declaration and so ends the empty state.
    const bool fresh = !m_doc || m_doc->NoChildren();
    EnsureDocument();
    // Places GlobalID ahead of DeviceInfo in a new file; the later call stores the counter once
    // the id has been taken.
    if (fresh)
        UpdateGlobalID();
    if (info.id == 0)
        info.id = m_counter++;
    else
        RaiseCounterAbove(info.id);

    XMLElement *devices = m_doc->FirstChildElement("DeviceInfo");
    if (!devices)
        devices = m_doc->InsertEndChild(m_doc->NewElement("DeviceInfo"))->ToElement();
    XMLElement *element = m_doc->NewElement("Device");
    PacketDevice(element, info);
    devices->InsertEndChild(element);
    UpdateGlobalID();
    MarkChanged();
    return true;
}

// Changes the device and writes the file before returning. The result tells only whether the
// device was found, not whether the write worked. The element's ID becomes info.id, so that should
// equal id.
bool XMLDeviceInfo::UpDataXmlDeviceNode(int64_t id, const DeviceInfoFields &info)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        XMLElement *element = FindDevice(id);
        if (!element)
            return false;
        PacketDevice(element, info);
        MarkChanged();
    }
    // A failed write stays pending for the save thread.
    saveFile();
    return true;
}

int XMLDeviceInfo::DealXmlDeviceNode(int64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    XMLElement *element = FindDevice(id);
    if (!element)
        return -1;
    // Has to come before DeleteNode, or a cursor on this element would point to freed memory.
    Forget(element);
    m_doc->DeleteNode(element);
    MarkChanged();
    return 0;
}

int XMLDeviceInfo::DealXmlDeviceNodebyOrgID(int64_t groupId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RemoveDevicesOfGroup(groupId);
    return 0;
}

bool XMLDeviceInfo::AddXmlORGNode(ORGINFO &org)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    EnsureDocument();
    if (org.id == 0)
        org.id = m_counter++;
    else
        RaiseCounterAbove(org.id);

    XMLElement *orgInfo = OrgInfoElement();
    const bool existed = orgInfo != nullptr;
    if (!existed) {
        // GlobalID first, so that a new file lists it before OrgInfo.
        UpdateGlobalID();
        orgInfo = m_doc->NewElement("OrgInfo");
    }
    // A parent that is not found, as in a new file, puts the group directly below OrgInfo, while
    // its OrgID attribute still holds parentId.
    XMLElement *parent = FindOrg(orgInfo, org.parentId);
    XMLElement *element = m_doc->NewElement("Org");
    PacketOrg(element, org);
    (parent ? parent : orgInfo)->InsertEndChild(element);
    if (!existed)
        m_doc->InsertEndChild(orgInfo);
    else
        UpdateGlobalID();
    MarkChanged();
    return true;
}

bool XMLDeviceInfo::UpDataXmlORGNode(const ORGINFO &org)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    XMLElement *element = FindOrg(OrgInfoElement(), org.id);
    if (!element)
        return false;
    // Rewrites the attributes alone: the element keeps its place in the tree and its nested
    // groups.
    PacketOrg(element, org);
    MarkChanged();
    return true;
}

// Removes the groups below groupId and the devices of all these groups; removeSelf decides only
// whether the group's own element goes too. Its devices go in both cases.
int XMLDeviceInfo::DealXmlORGNode(int64_t groupId, bool removeSelf)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    XMLElement *orgInfo = OrgInfoElement();
    if (!orgInfo)
        return 0;
    XMLElement *element = FindOrg(orgInfo, groupId);
    std::vector<ORGINFO> below;
    // Collected before the elements are deleted, because the ids are needed afterwards for the
    // devices. If group 3 holds 4 and 4 holds 5, this gives 4 and 5, and the devices of 3, 4 and 5
    // are removed.
    if (element)
        CollectOrgs(element, below, true);
    if (element) {
        if (removeSelf) {
            Forget(element);
            m_doc->DeleteNode(element);
        } else {
            // Asks for the first child anew each round, since the previous one no longer exists.
            while (XMLElement *child = element->FirstChildElement("Org")) {
                Forget(child);
                m_doc->DeleteNode(child);
            }
        }
    }
    RemoveDevicesOfGroup(groupId);
    for (const ORGINFO &org : below)
        RemoveDevicesOfGroup(org.id);
    MarkChanged();
    return 0;
}

// Appends to out without clearing it. The group itself is not included, and an unknown group adds
// nothing but still returns 0.
int XMLDeviceInfo::GetSubOrgID(int64_t groupId, std::vector<ORGINFO> &out, bool recursive)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const XMLElement *element = FindOrg(OrgInfoElement(), groupId))
        CollectOrgs(element, out, recursive);
    return 0;
}

int XMLDeviceInfo::ParseDevice(const XMLElement *element, _DEVICE_INFO &info, bool withPassword) const
{
    // Clears what an earlier element left in the record, so a failed read cannot show old values.
    info = _DEVICE_INFO();
    int64_t id = 0;
    if (!ReadInt64(element, "ID", id))
        return -401;
    info.id = id;
    if (!m_fullRecord)
        return 0;

    // Checked in file order; the numbers read so far are kept, the rest only
    // when the element is complete.
    int32_t loginType = 0;
    int32_t vendor = 0;
    int32_t devType = 0;
    // Stops at the first attribute that fails. Without AlarmChannel, for example, the port and the
    // two channel counts before it are filled, the login type, vendor and device type are not, and
    // the result is -401.
    if (!ReadInt32(element, "bIp", loginType) || !ReadInt64(element, "Port", info.port)
        || !ReadInt32(element, "TotalChannel", info.channelCount)
        || !ReadInt32(element, "DigitChannel", info.digitalChannels)
        || !ReadInt32(element, "AlarmChannel", info.alarmInputs)
        || !ReadInt32(element, "DevFac", vendor) || !ReadInt32(element, "DevType", devType)
        || !ReadInt64(element, "OrgID", info.groupId))
        return -401;
    info.loginType = loginType;
    info.vendor = vendor;
    info.devType = devType;
    ReadText(element, "MAC", info.mac);
    ReadText(element, "DevName", info.name);
    ReadText(element, "Adress", info.address);
    ReadText(element, "UserName", info.userName);
    if (!withPassword)
        return 0;
    const char *stored = element->Attribute("PassWord");
    bool unreadable = false;
    const QString password = DecodeStoredSecret(QString::fromUtf8(stored ? stored : ""), &unreadable);
    // A stored value no key here reads is not the device's password: the
    // record holds none, and the file keeps the value (PacketDevice).
    FixedText::Copy(info.password, unreadable ? QByteArray() : password.toUtf8());
    info.passwordUnreadable = unreadable;
    return 0;
}

void XMLDeviceInfo::PacketDevice(XMLElement *element, const DeviceInfoFields &info) const
{
    // In ID-only mode the other attributes of an existing element stay as they are.
    SetUnsigned(element, "ID", info.id);
    if (!m_fullRecord)
        return;
    element->SetAttribute("bIp", info.loginType);
    SetText(element, "MAC", info.mac);
    SetText(element, "DevName", info.name);
    SetText(element, "Adress", info.address);
    SetUnsigned(element, "Port", info.port);
    SetText(element, "UserName", info.userName);
    // A record read without its unreadable password keeps the stored value.
    const char *before = element->Attribute("PassWord");
    // The stored value also survives when the flag was lost on the way but the password is empty
    // and the file's value is unreadable. While passwordUnreadable is set, a new password in the
    // record is ignored, so whoever enters one must clear the flag. A new element has no stored
    // value and is always encoded.
    const bool keepStored = before &&
        (info.passwordUnreadable ||
         (FixedText::Get(info.password).isEmpty() && IsUnreadableStoredSecret(QString::fromUtf8(before))));
    if (!keepStored) {
        const QByteArray password = EncodeStoredSecret(QString::fromUtf8(FixedText::Get(info.password))).toUtf8();
        element->SetAttribute("PassWord", password.constData());
    }
    element->SetAttribute("TotalChannel", info.channelCount);
    element->SetAttribute("DigitChannel", info.digitalChannels);
    element->SetAttribute("AlarmChannel", info.alarmInputs);
    element->SetAttribute("DevFac", info.vendor);
    element->SetAttribute("DevType", info.devType);
    SetUnsigned(element, "OrgID", info.groupId);
}

int XMLDeviceInfo::ParseOrg(const XMLElement *element, ORGINFO &org)
{
    org = ORGINFO();
    ReadText(element, "OrgName", org.name);
    // Both reads run before the results are combined, so an unreadable ID does not keep the parent
    // id from being filled in.
    const bool hasId = ReadInt64(element, "ID", org.id);
    const bool hasParent = ReadInt64(element, "OrgID", org.parentId);
    return hasId && hasParent ? 0 : -401;
}

void XMLDeviceInfo::PacketOrg(XMLElement *element, const ORGINFO &org)
{
    SetUnsigned(element, "ID", org.id);
    SetUnsigned(element, "OrgID", org.parentId);
    SetText(element, "OrgName", org.name);
}

XMLElement *XMLDeviceInfo::FirstDevice() const
{
    XMLElement *devices = m_doc ? m_doc->FirstChildElement("DeviceInfo") : nullptr;
    return devices ? devices->FirstChildElement("Device") : nullptr;
}

// By the "ID" attribute alone, so that an element with a missing attribute
// can still be rewritten or removed.
XMLElement *XMLDeviceInfo::FindDevice(int64_t id) const
{
    for (XMLElement *e = FirstDevice(); e; e = e->NextSiblingElement("Device")) {
        int64_t value = 0;
        if (ReadInt64(e, "ID", value) && value == id)
            return e;
    }
    return nullptr;
}

XMLElement *XMLDeviceInfo::OrgInfoElement() const
{
    return m_doc ? m_doc->FirstChildElement("OrgInfo") : nullptr;
}

XMLElement *XMLDeviceInfo::FindOrg(XMLElement *below, int64_t id)
{
    if (!below)
        return nullptr;
    for (XMLElement *child = below->FirstChildElement("Org"); child; child = child->NextSiblingElement("Org")) {
        ORGINFO org;
        // A group without a readable ID or OrgID is passed over together with everything nested in
        // it.
        if (ParseOrg(child, org) != 0)
            continue;
        if (org.id == id)
            return child;
        if (XMLElement *hit = FindOrg(child, id))
            return hit;
    }
    return nullptr;
}

void XMLDeviceInfo::CollectOrgs(const XMLElement *below, std::vector<ORGINFO> &out, bool recursive)
{
    for (const XMLElement *child = below->FirstChildElement("Org"); child;
         child = child->NextSiblingElement("Org")) {
        ORGINFO org;
        ParseOrg(child, org);
        // A group comes before the groups nested in it, and one with unreadable numbers is listed
        // too.
        out.push_back(org);
        if (recursive)
            CollectOrgs(child, out, true);
    }
}

void XMLDeviceInfo::RemoveDevicesOfGroup(int64_t groupId)
{
    XMLElement *e = FirstDevice();
    while (e) {
        // Fetched before the deletion, after which e can no longer be asked for its sibling.
        XMLElement *next = e->NextSiblingElement("Device");
        _DEVICE_INFO info;
        if (ParseDevice(e, info, false) == 0 && info.groupId == groupId) {
            Forget(e);
            m_doc->DeleteNode(e);
        }
        e = next;
    }
}

// Stores the next free id, not the last one used. The document must exist, and a new GlobalID goes
// to the end, so the order of calls decides its place in the file.
void XMLDeviceInfo::UpdateGlobalID()
{
    XMLElement *global = m_doc->FirstChildElement("GlobalID");
    if (!global)
        global = m_doc->InsertEndChild(m_doc->NewElement("GlobalID"))->ToElement();
    global->SetAttribute("ID", m_counter);
}

void XMLDeviceInfo::EnsureDocument()
{
    if (!m_doc)
        m_doc = std::make_unique<XMLDocument>();
    // Only an empty document gets a declaration, which keeps it the first node.
    if (m_doc->NoChildren())
        m_doc->InsertFirstChild(m_doc->NewDeclaration());
}

// Called with m_mutex held. The flag alone could not show saveFile that another edit came during
// its write; the number can.
void XMLDeviceInfo::MarkChanged()
{
    m_changed = true;
    ++m_generation;
}

// Moves the iteration cursors off an element (or its subtree) about to be deleted.
void XMLDeviceInfo::Forget(const XMLElement *removed)
{
    const auto inside = [removed](const XMLNode *node) {
        for (; node; node = node->Parent())
            if (node == removed)
                return true;
        return false;
    };
    // Steps along the siblings until one lies outside the removed part. A cursor nested inside it
    // finds none and ends as null, which ends the walk.
    while (m_devCursor && inside(m_devCursor))
        m_devCursor = m_devCursor->NextSiblingElement("Device");
    while (m_orgCursor && inside(m_orgCursor))
        m_orgCursor = m_orgCursor->NextSiblingElement("Org");
}

void XMLDeviceInfo::RaiseCounterAbove(int64_t id)
{
    // The counter is only ever raised: at 5, an id of 8 makes it 9 and an id of 3 changes nothing.
    // The largest 64-bit value is left out because adding 1 would overflow.
    if (id >= m_counter && id < std::numeric_limits<int64_t>::max())
        m_counter = id + 1;
}

// Covers devices and groups because they share the counter. Returns 0 when no positive id is
// found.
int64_t XMLDeviceInfo::HighestIdInFile() const
{
    int64_t highest = 0;
    for (const XMLElement *e = FirstDevice(); e; e = e->NextSiblingElement("Device")) {
        int64_t id = 0;
        if (ReadInt64(e, "ID", id))
            highest = std::max(highest, id);
    }
    // Every Org element at any depth; an explicit stack, the tree may be deep.
    std::vector<const XMLElement *> pending;
    if (const XMLElement *orgInfo = OrgInfoElement())
        pending.push_back(orgInfo);
    while (!pending.empty()) {
        const XMLElement *parent = pending.back();
        pending.pop_back();
        for (const XMLElement *org = parent->FirstChildElement("Org"); org; org = org->NextSiblingElement("Org")) {
            int64_t id = 0;
            if (ReadInt64(org, "ID", id))
                highest = std::max(highest, id);
            // Pushed even when its own ID is unreadable, so the ids nested below it still count.
            pending.push_back(org);
        }
    }
    return highest;
}
