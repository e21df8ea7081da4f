#include "DataCenter.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "FixedText.h"
#include "PasswordCodec.h"
#include "TVWallFile.h"
#include "XmlModelFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <optional>

// The loading at login, which fills every part of the store, and the
// store's wrappers of the user's other files.

namespace {

QString AdminDataFile()
{
    return QDir(CAppPaths::UserDir()).filePath(QStringLiteral("admin/data.xml"));
}

QString InUserDir(const QString &userDir, const char *file)
{
    return userDir + QLatin1Char('/') + QLatin1String(file);
}

// The path as the file models take it.
QByteArray Native(const QString &path)
{
    return path.toUtf8();
}

} // namespace

QString CDataCenter::PreviewFilePath() const
{
    return m_userDir.isEmpty() ? QString() : InUserDir(m_userDir, "preview.xml");
}

QString CDataCenter::TVWallFilePath() const
{
    return m_userDir.isEmpty() ? QString() : InUserDir(m_userDir, "TVWall.xml");
}

bool CDataCenter::IsAdminLogin() const
{
    return m_userName == QLatin1String("admin");
}

int CDataCenter::LoadPreviewFile(tinyxml2::XMLDocument &doc) const
{
    const QString path = PreviewFilePath();
    if (path.isEmpty() || XmlModelFile::LoadXmlModel(doc, Native(path).constData()) != 0)
        return -102;
    const tinyxml2::XMLElement *root = doc.RootElement();
    if (root && std::strcmp(root->Name(), kPreviewRootElement) == 0)
        return 0;
    // Another file in its place (another of ours, or another program's): the
    // save at quit would write over what it holds.
    doc.Clear();
    AtomicFile::SetAsideDamaged(
        path,
        CReason(QT_TR_NOOP("Reason.it holds no live view: its root element is not <%1>"),
                {QLatin1String(kPreviewRootElement)}));
    return -102;
}

int CDataCenter::ReadAllXmlInfo(LoadFor purpose)
{
    const bool check = purpose == LoadFor::Check;
    std::optional<AtomicFile::FilesKeptAsFound> keptAsFound;
    if (check)
        keptAsFound.emplace();
    // Folders an older version made open to others become the operator's
    // alone at a login; a check changes no mode either.
    if (!check && !m_userDir.isEmpty() && QFileInfo(m_userDir).isDir())
        CAppPaths::MakePrivateUserFolder(m_userDir);
    const uint64_t reportedBefore = AtomicFile::LastDamageReport();
    // A password key that cannot be used is named after the login with the
    // other files, also when nothing is stored under it yet.
    LookAtPasswordKey();
    ReadAllOrgInfoFromXml();
    ReaAllDevInfoFormXMl();
    ReadAlarmXmlInfo();
    m_userDevXml.start();
    if (!m_userDir.isEmpty())
        m_monitorScheme.loadFile(Native(InUserDir(m_userDir, "MonitorScheme.xml")));
    ReadUserListInfo();
    ReadUserInfo();
    ReadStorageInfo();
    initSettings();
    // The live view kept at the last quit is read by the main window once it
    // shows; a file that cannot be read is set aside now, so that the message
    // after the login names it with the others.
    if (m_sysConfig.basic.RecoverPreview && !m_userDir.isEmpty()) {
        tinyxml2::XMLDocument preview;
        LoadPreviewFile(preview);
    }
    // Likewise the TV-wall layout, which its page reads only when it opens.
    if (!m_userDir.isEmpty()) {
        tinyxml2::XMLDocument wall;
        TVWallFile::Load(wall, TVWallFilePath());
    }

    int status = LOGIN_LOAD_OK;
    if (!check) {
        if (!m_logDb.InitSqlDataBase()) {
            qWarning() << "The log database cannot be opened; alarms and operations are not logged.";
            status |= LOGIN_LOAD_DATABASE_ERROR;
        }
        m_logDb.CreateAllTable();
    }
    if (AtomicFile::LastDamageReport() != reportedBefore)
        status |= LOGIN_LOAD_FILES_DAMAGED;
    if (!m_unreadablePasswordDevices.isEmpty())
        status |= LOGIN_LOAD_PASSWORDS_UNREADABLE;
    return status;
}

// --- Groups ----------------------------------------------------------------

void CDataCenter::ReadSubGroups(XMLDeviceInfo &file, int64_t groupId, std::vector<int64_t> &children,
                                std::map<int64_t, ORGINFO> *into, std::vector<int64_t> &visited)
{
    std::vector<ORGINFO> below;
    file.GetSubOrgID(groupId, below, false);
    for (ORGINFO &org : below) {
        // A group listed under itself or its own descendant is read once.
        if (std::find(visited.begin(), visited.end(), org.id) != visited.end())
            continue;
        visited.push_back(org.id);
        children.push_back(org.id);
        org.children.clear();
        ReadSubGroups(file, org.id, org.children, into, visited);
        if (into) {
            FixedText::Terminate(org.name);
            (*into)[org.id] = org;
        } else {
            m_groups.Store(org);
        }
    }
}

void CDataCenter::ReadSubOrgInfoFromXml(int64_t groupId, std::vector<int64_t> &children)
{
    std::vector<int64_t> visited{groupId};
    ReadSubGroups(m_userDevXml, groupId, children, nullptr, visited);
}

void CDataCenter::ReadSubAdminOrgInfoFromXml(int64_t groupId, std::vector<int64_t> &children)
{
    // Filled during the loading only, before any other thread uses the store.
    std::vector<int64_t> visited{groupId};
    ReadSubGroups(m_adminDevXml, groupId, children, &m_adminGroups, visited);
}

bool CDataCenter::LoadAdminFile()
{
    if (!QFileInfo(CAppPaths::UserDir() + QStringLiteral("/admin")).isDir())
        return false;
    // Only the administrator's own session moves his file aside or writes it.
    m_adminDevXml.SetReadOnly(true);
    m_adminDevXml.SetFullRecordMode(true);
    return m_adminDevXml.loadFile(AdminDataFile()) == 0;
}

void CDataCenter::ReadAllAdminOrgInfoFromXml()
{
    if (!LoadAdminFile())
        return;
    ORGINFO root;
    if (m_adminDevXml.ReadFirstOrgInfo(root) != 0)
        return;
    root.children.clear();
    ReadSubAdminOrgInfoFromXml(root.id, root.children);
    FixedText::Terminate(root.name);
    m_adminGroups[root.id] = root;
}

void CDataCenter::ReadAllOrgInfoFromXml()
{
    const bool admin = IsAdminLogin();
    if (!admin)
        ReadAllAdminOrgInfoFromXml();
    if (m_userDir.isEmpty())
        return;

    m_userDevXml.SetFullRecordMode(admin);
    if (m_userDevXml.loadFile(InUserDir(m_userDir, "data.xml")) != 0)
        return;

    if (!admin) {
        m_groups.ReplaceAll(m_adminGroups);
        return;
    }
    ORGINFO root;
    if (m_userDevXml.ReadFirstOrgInfo(root) != 0)
        return;
    root.children.clear();
    ReadSubOrgInfoFromXml(root.id, root.children);
    StoreLoadedGroup(root);
}

// --- Devices ---------------------------------------------------------------

void CDataCenter::ReadAllAdminDevFromXML()
{
    m_adminDeviceListWhole = false;
    if (!LoadAdminFile())
        return;
    m_adminDeviceListWhole = m_adminDevXml.IsDeviceListWhole();
    _DEVICE_INFO info;
    for (int r = m_adminDevXml.ReadFirstDeviceInfo(info); r == 0; r = m_adminDevXml.ReadNextDeviceInfo(info))
        m_adminDevices[info.id] = info;
}

void CDataCenter::ReaAllDevInfoFormXMl()
{
    m_unreadablePasswordDevices.clear();
    const auto store = [this](const _DEVICE_INFO &info) {
        if (!StoreLoadedDevice(info) || !info.passwordUnreadable)
            return;
        const QString name = FixedText::TextOr(info.name, info.address);
        m_unreadablePasswordDevices << name;
        qWarning().noquote()
            << "Device" << name << QStringLiteral("(id %1)").arg(info.id)
            << "is not logged in: its stored password cannot be read with this installation's "
               "password key; type it again, or put the right key back";
    };
    const bool admin = IsAdminLogin();
    if (!admin)
        ReadAllAdminDevFromXML();
    if (m_userDir.isEmpty())
        return;

    m_userDevXml.SetFullRecordMode(admin);
    if (m_userDevXml.loadFile(InUserDir(m_userDir, "data.xml")) != 0)
        return;

    std::vector<int64_t> unknown;
    _DEVICE_INFO info;
    for (int r = m_userDevXml.ReadFirstDeviceInfo(info); r == 0; r = m_userDevXml.ReadNextDeviceInfo(info)) {
        if (admin) {
            store(info);
            continue;
        }
        auto it = m_adminDevices.find(info.id);
        if (it != m_adminDevices.end())
            store(it->second);
        else
            unknown.push_back(info.id);
    }
    int64_t counter = 0;
    m_userDevXml.ReadGlobalID(counter);

    // Devices the administrator no longer has leave the user's file, but only
    // against his whole device list: a missing, unreadable or cut file would
    // drop devices he still has.
    if (unknown.empty())
        return;
    QStringList ids;
    for (int64_t id : unknown)
        ids << QString::number(id);
    if (!m_adminDeviceListWhole) {
        qWarning().noquote() << "Devices" << ids.join(QLatin1Char(',')) << "of" << m_userName
                             << "are not in the administrator's device list, which could not be read whole; kept";
        return;
    }
    for (int64_t id : unknown)
        m_userDevXml.DealXmlDeviceNode(id);
    qWarning().noquote() << "Devices" << ids.join(QLatin1Char(',')) << "removed from the device file of" << m_userName
                         << ": the administrator no longer has them";
}

// --- The user's other files --------------------------------------------------

int CDataCenter::ReadAlarmXmlInfo()
{
    if (m_userDir.isEmpty())
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_alarmLinkMutex);
    m_alarmLink.loadFile(Native(InUserDir(m_userDir, "alarmlink.xml")));
    return 0;
}

int CDataCenter::SaveAlarmXmlInfo()
{
    if (m_userDir.isEmpty())
        return -101;
    std::lock_guard<std::recursive_mutex> lock(m_alarmLinkMutex);
    return m_alarmLink.saveFile(Native(InUserDir(m_userDir, "alarmlink.xml")));
}

bool CDataCenter::ISAlarmSourceExist(int64_t deviceId, int channel, int channelType)
{
    std::lock_guard<std::recursive_mutex> lock(m_alarmLinkMutex);
    return m_alarmLink.isSourceExist(static_cast<uint64_t>(deviceId), channel, channelType);
}

int CDataCenter::ReadStorageInfo()
{
    if (m_userDir.isEmpty())
        return 0;
    m_backUpManager.loadFile(Native(InUserDir(m_userDir, "backup.xml")));
    m_backupPeriod.loadFile(Native(InUserDir(m_userDir, "backupPeriod.xml")));
    return 0;
}
