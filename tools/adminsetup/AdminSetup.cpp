#include "AdminSetup.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "IniSnapshot.h"
#include "PasswordCodec.h"
#include "UserPassword.h"
#include "XMLDeviceInfo.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"
#include "XmlModelFile.h"

#include "FileCaps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace AdminSetup {

namespace {

const char kAdminName[] = "admin";
constexpr int64_t kAdminId = 1;
constexpr int64_t kRootGroupId = 1;
constexpr int32_t kManagerType = 1;
// Every right, the TV-wall decoder's bit included.
constexpr int32_t kAllRights = (1 << (RIGHT_EMAP + 1)) - 1;

QByteArray InFolder(const QString &folder, const char *file)
{
    return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(file)));
}

bool WriteLanguage()
{
    const QString path = CAppPaths::GlobalConfigFile();
    CIniSnapshot config(path);
    if (!config.IsValid())
        return false;
    config.Settings().setValue(QStringLiteral("Basic/Language"), QStringLiteral("English"));
    return config.Commit(path, true);
}

QString AdminFolderPath()
{
    return QDir(CAppPaths::UserDir()).filePath(QString::fromLatin1(kAdminName));
}

// Reads an account file without moving or writing it: "" with record filled,
// or why it cannot be used.
QString ReadAccountFile(const QString &path, XMLUserInfo &record)
{
    bool missing = false;
    const CReason problem = AtomicFile::WholeFileProblem(path, kMaxOperatorXmlBytes, &missing);
    if (missing)
        return QStringLiteral("missing");
    if (!problem.IsEmpty())
        return problem.English();
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(QFile::encodeName(path).constData()) != tinyxml2::XML_SUCCESS)
        return QString::fromUtf8(doc.ErrorStr());
    if (record.parseXmlInside(doc) != 0)
        return QStringLiteral("the account record is incomplete");
    if (record.UserPassword[0] == '\0')
        return QStringLiteral("the account has no usable password");
    return QString();
}

// The operators a rebuilt user list names: id and name from each readable
// userinfo.xml under User/, the administrator's folder left out.
std::map<int64_t, QByteArray> OperatorsFromFolders()
{
    std::map<int64_t, QByteArray> users;
    const QDir base(CAppPaths::UserDir());
    const QStringList folders = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &folder : folders) {
        if (folder.compare(QLatin1String(kAdminName), Qt::CaseInsensitive) == 0)
            continue;
        XMLUserInfo record;
        if (!ReadAccountFile(base.filePath(folder + QStringLiteral("/userinfo.xml")), record).isEmpty()
            || record.UserID < 1 || users.count(record.UserID))
            continue;
        users[record.UserID] = FixedText::Get(record.UserName);
    }
    return users;
}

// Writes userlist.xml naming users; the administrator gets id 1 when free.
// Returns the administrator's id, or -1 when the file was not written.
int64_t WriteUserList(const QString &path, std::map<int64_t, QByteArray> users, int64_t globalId)
{
    int64_t adminId = -1;
    for (const auto &user : users)
        if (QString::fromUtf8(user.second).compare(QLatin1String(kAdminName), Qt::CaseInsensitive) == 0)
            adminId = user.first;
    if (adminId < 0) {
        adminId = users.count(kAdminId) ? users.rbegin()->first + 1 : kAdminId;
        users[adminId] = QByteArray(kAdminName);
    }
    globalId = std::max(globalId, users.rbegin()->first + 1);

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "Userinfo");
    XmlModelFile::SetXmlNumber(root->InsertNewChildElement("GlobalID"), "ID", globalId);
    for (const auto &user : users) {
        tinyxml2::XMLElement *entry = root->InsertNewChildElement("User");
        XmlModelFile::SetXmlNumber(entry, "UserID", user.first);
        entry->SetAttribute("UserName", user.second.constData());
    }
    XMLUserList list;
    if (list.parseXmlInside(doc) != 0 || list.saveFile(QFile::encodeName(path).constData()) != 0)
        return -1;
    return adminId;
}

// Makes the record the administrator's (id, name, type, every right) with
// the given password; false when the password is refused.
bool MakeAdministratorRecord(XMLUserInfo &info, const QString &password)
{
    info.UserID = kAdminId;
    FixedText::Copy(info.UserName, QByteArray(kAdminName));
    info.UserType = kManagerType;
    info.UserPower = kAllRights;
    return CDataCenter::SetUserPassword(info, password) == USER_PASSWORD_OK;
}

// What a run changes in the tree, put back when it ends unless it succeeded
// (Keep): a run that fails, whatever failed (a full disk included), leaves
// the tree as it found it. Not shared between threads.
class TreeUndo
{
public:
    TreeUndo() = default;
    ~TreeUndo()
    {
        for (const KeptFile &file : m_files) {
            const QByteArray path = QFile::encodeName(file.path);
            if (!file.movedTo.isEmpty()) {
                if (!m_kept)
                    PutBackMoved(file.movedTo, path);
            } else if (m_kept) {
                if (!file.keptAs.isEmpty())
                    ::unlink(QFile::encodeName(file.keptAs).constData());
            } else if (!file.keptAs.isEmpty()) {
                ::rename(QFile::encodeName(file.keptAs).constData(), path.constData());
            } else if (file.missing) {
                ::unlink(path.constData());
            } else {
                AtomicFile::Write(file.path, file.bytes, file.privateFile);
            }
        }
        if (m_kept)
            return;
        // The last folder noted is the innermost.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
            const QByteArray path = QFile::encodeName(folder->path);
            struct stat st {};
            if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            if (folder->missing)
                QDir(folder->path).removeRecursively();
            else if ((st.st_mode & 07777) != folder->mode)
                ::chmod(path.constData(), folder->mode);
        }
    }
    TreeUndo(const TreeUndo &) = delete;
    TreeUndo &operator=(const TreeUndo &) = delete;

    // A folder as found, noted before anything in it changes: one the run
    // makes goes again with what it holds, one whose mode the run changes
    // gets its mode back.
    void NoteFolder(const QString &folder)
    {
        struct stat st {};
        const bool found = ::lstat(QFile::encodeName(folder).constData(), &st) == 0;
        m_folders.push_back({folder, !found, static_cast<mode_t>(st.st_mode & 07777)});
    }

    // A file the run makes when it is missing: removed again.
    void NoteNewFile(const QString &file)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(file).constData(), &st) != 0 && errno == ENOENT)
            m_files.push_back({file, QString(), QByteArray(), true, false});
    }

    // A file the run may make or replace, noted before it does. One it
    // replaces is kept as found under a second name in keepIn (a folder the
    // run made, on the same disk): a rename puts it back, which a full disk
    // does not stop. Where no second name can be made, its bytes are kept.
    // False when it cannot be kept.
    bool NoteReplacedFile(const QString &file, const QString &keepIn)
    {
        const QByteArray path = QFile::encodeName(file);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            NoteNewFile(file);
            return errno == ENOENT;
        }
        const QString keptAs =
            QDir(keepIn).filePath(QLatin1Char('.') + QFileInfo(file).fileName() + QStringLiteral(".as-found"));
        const QByteArray kept = QFile::encodeName(keptAs);
        ::unlink(kept.constData());
        if (::link(path.constData(), kept.constData()) == 0) {
            m_files.push_back({file, keptAs, QByteArray(), false, false});
            return true;
        }
        QFile found(file);
        if (!S_ISREG(st.st_mode) || !found.open(QIODevice::ReadOnly))
            return false;
        m_files.push_back({file, QString(), found.readAll(), false, (st.st_mode & 077) == 0});
        return true;
    }

    // What stood at file, moved to movedTo (AtomicFile::SetAside): moved
    // back over what the run put there, and the copy stays when it succeeds.
    void NoteMovedAside(const QString &file, const QString &movedTo)
    {
        m_files.push_back({file, QString(), QByteArray(), false, false, movedTo});
    }

    // The run succeeded: what it changed stays.
    void Keep() { m_kept = true; }

private:
    // A rename, which a full disk does not stop; a folder moved aside goes
    // back over the file the run wrote in its place.
    static void PutBackMoved(const QString &movedTo, const QByteArray &path)
    {
        const QByteArray moved = QFile::encodeName(movedTo);
        struct stat st {}, now {};
        if (::lstat(moved.constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && ::lstat(path.constData(), &now) == 0 && !S_ISDIR(now.st_mode))
            ::unlink(path.constData());
        ::rename(moved.constData(), path.constData());
    }

    struct NotedFolder
    {
        QString path;
        bool missing;
        mode_t mode;
    };
    struct KeptFile
    {
        QString path;
        QString keptAs; // its second name while the run lasts
        QByteArray bytes;
        bool missing;
        bool privateFile;
        QString movedTo = {}; // where SetAside moved what stood there
    };
    std::vector<NotedFolder> m_folders;
    std::vector<KeptFile> m_files;
    bool m_kept = false;
};

} // namespace

Result AdministratorState(QString *why, QStringList *asideCopies)
{
    const QString folder = AdminFolderPath();
    if (asideCopies) {
        asideCopies->clear();
        const QStringList copies = QDir(folder).entryList({QStringLiteral("userinfo.xml.broken-*")},
                                                          QDir::AllEntries | QDir::Hidden | QDir::System,
                                                          QDir::Name);
        for (const QString &copy : copies)
            *asideCopies << QDir(folder).filePath(copy);
    }
    XMLUserInfo record;
    const QString problem = ReadAccountFile(QDir(folder).filePath(QStringLiteral("userinfo.xml")), record);
    if (why)
        *why = problem;
    if (problem.isEmpty())
        return SETUP_OK;
    return problem == QLatin1String("missing") ? SETUP_NO_ADMINISTRATOR : SETUP_ADMIN_UNREADABLE;
}

Result RestoreAdministrator(const QString &password, QStringList *keptAs)
{
    if (password.isEmpty() || !IsUserPasswordLengthOk(password))
        return SETUP_BAD_PASSWORD;
    if (!HasUserFolders())
        return InstallAdministrator(password);
    TreeUndo undo;
    undo.NoteFolder(CAppPaths::UserDir());
    undo.NoteFolder(AdminFolderPath());
    const QString folder = CAppPaths::UserFolder(QString::fromLatin1(kAdminName), true);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return SETUP_NOT_WRITTEN;
    // Told only when the run succeeds: a run that fails puts them back.
    QStringList movedAside;
    const QString infoPath = QDir(folder).filePath(QStringLiteral("userinfo.xml"));
    const QString listPath = QDir(folder).filePath(QStringLiteral("userlist.xml"));

    // What the former record holds beyond the password is kept when it reads.
    XMLUserInfo info;
    if (!ReadAccountFile(infoPath, info).isEmpty())
        info = XMLUserInfo();
    if (!MakeAdministratorRecord(info, password))
        return SETUP_BAD_PASSWORD;

    // The user list: kept as it reads, else rebuilt from the folders.
    std::map<int64_t, QByteArray> users;
    int64_t globalId = 1;
    // Read without the loader, which would move a damaged list aside where
    // the run could not put it back.
    XMLUserList list;
    bool missingList = false;
    tinyxml2::XMLDocument listDoc;
    const bool listReadable =
        AtomicFile::WholeFileProblem(listPath, kMaxOperatorXmlBytes, &missingList).IsEmpty() && !missingList
        && listDoc.LoadFile(QFile::encodeName(listPath).constData()) == tinyxml2::XML_SUCCESS
        && list.parseXmlInside(listDoc) == 0;
    if (listReadable) {
        XMLUser user;
        for (int r = list.FirstUser(user); r == 0; r = list.NextUser(user))
            users[user.UserID] = FixedText::Get(user.UserName);
        globalId = list.GlobalID();
    } else {
        if (QFileInfo::exists(listPath) || QFileInfo(listPath).isSymLink()) {
            const QString aside = AtomicFile::SetAside(listPath);
            if (aside.isEmpty())
                return SETUP_NOT_WRITTEN;
            undo.NoteMovedAside(listPath, aside);
            movedAside << aside;
        }
        users = OperatorsFromFolders();
    }
    if (!listReadable || std::none_of(users.begin(), users.end(), [](const auto &user) {
            return QString::fromUtf8(user.second).compare(QLatin1String(kAdminName), Qt::CaseInsensitive) == 0;
        })) {
        if (movedAside.isEmpty() && !undo.NoteReplacedFile(listPath, folder))
            return SETUP_NOT_WRITTEN;
        const int64_t adminId = WriteUserList(listPath, users, globalId);
        if (adminId < 0)
            return SETUP_NOT_WRITTEN;
        info.UserID = adminId;
    } else {
        for (const auto &user : users)
            if (QString::fromUtf8(user.second).compare(QLatin1String(kAdminName), Qt::CaseInsensitive) == 0)
                info.UserID = user.first;
    }

    const QString dataPath = QDir(folder).filePath(QStringLiteral("data.xml"));
    if (!QFileInfo::exists(dataPath) && !QFileInfo(dataPath).isSymLink()) {
        undo.NoteNewFile(dataPath);
        XMLDeviceInfo devices;
        devices.SetFullRecordMode(true);
        devices.loadFile(dataPath);
        ORGINFO root;
        root.id = kRootGroupId;
        root.parentId = kRootGroupId;
        FixedText::Copy(root.name, QByteArray("Root"));
        devices.AddXmlORGNode(root);
        if (devices.saveFile() != 0)
            return SETUP_NOT_WRITTEN;
    }

    // The former account file goes aside whole, whatever it holds; the new
    // one is written last.
    if (QFileInfo::exists(infoPath) || QFileInfo(infoPath).isSymLink()) {
        const QString aside = AtomicFile::SetAside(infoPath);
        if (aside.isEmpty())
            return SETUP_NOT_WRITTEN;
        undo.NoteMovedAside(infoPath, aside);
        movedAside << aside;
    }
    if (info.saveFile(QFile::encodeName(infoPath).constData()) != 0)
        return SETUP_NOT_WRITTEN;
    undo.Keep();
    if (keptAs)
        *keptAs << movedAside;
    return SETUP_OK;
}

QStringList DamagedFilesSince(std::uint64_t since)
{
    QStringList lines;
    for (const AtomicFile::DamagedFile &report : AtomicFile::DamageReportsSince(since))
        lines << QStringLiteral("%1 cannot be read (%2); %3")
                     .arg(report.path, report.reason.English(),
                          report.keptAs.isEmpty() ? QStringLiteral("left in place")
                                                  : QStringLiteral("kept as ") + report.keptAs);
    return lines;
}

bool HasUserFolders()
{
    // A folder found in a file's place and set aside is no operator's.
    static const QRegularExpression setAside(QStringLiteral("\\.broken-\\d{8}-\\d{6}(-\\d+)?$"));
    const QDir users(CAppPaths::UserDir());
    const QStringList folders = users.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    return std::any_of(folders.begin(), folders.end(),
                       [](const QString &folder) { return !setAside.match(folder).hasMatch(); });
}

Result InstallAdministrator(const QString &password)
{
    if (password.isEmpty() || !IsUserPasswordLengthOk(password))
        return SETUP_BAD_PASSWORD;
    if (HasUserFolders())
        return SETUP_USERS_EXIST;
    TreeUndo undo;
    undo.NoteFolder(CAppPaths::UserDir());
    undo.NoteFolder(AdminFolderPath());
    const QString folder = CAppPaths::UserFolder(QString::fromLatin1(kAdminName), true);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !undo.NoteReplacedFile(CAppPaths::GlobalConfigFile(), folder))
        return SETUP_NOT_WRITTEN;

    XMLUserInfo info;
    if (!MakeAdministratorRecord(info, password))
        return SETUP_BAD_PASSWORD;

    XMLUserList list;
    XMLUser entry;
    FixedText::Copy(entry.UserName, QByteArray(kAdminName));
    if (list.AddUser(entry) != kAdminId)
        return SETUP_NOT_WRITTEN;

    XMLDeviceInfo devices;
    devices.SetFullRecordMode(true);
    devices.loadFile(QDir(folder).filePath(QStringLiteral("data.xml")));
    ORGINFO root;
    root.id = kRootGroupId;
    root.parentId = kRootGroupId;
    FixedText::Copy(root.name, QByteArray("Root"));
    devices.AddXmlORGNode(root);

    // userinfo.xml last: an interrupted run leaves no account that logs in.
    if (devices.saveFile() != 0 || list.saveFile(InFolder(folder, "userlist.xml")) != 0 || !WriteLanguage()
        || info.saveFile(InFolder(folder, "userinfo.xml")) != 0)
        return SETUP_NOT_WRITTEN;
    undo.Keep();
    return SETUP_OK;
}

Result AddAdministratorDevice(const Device &device)
{
    // An account file that cannot be read stays where it is for the restore.
    const Result state = AdministratorState();
    if (state != SETUP_OK)
        return state;
    CDataCenter *store = CDataCenter::Instance();
    const QString admin = QString::fromLatin1(kAdminName);
    if (!store->SetUser(admin))
        return SETUP_NO_ADMINISTRATOR;
    // A run that fails changes nothing: above all, no password is stored
    // under a key that does not read the ones stored before, and no key file
    // is made or moved aside, no damaged file moved and no database made,
    // before the tree is known to take the device.
    const int load = store->ReadAllXmlInfo(CDataCenter::LoadFor::Check);
    if (load & LOGIN_LOAD_PASSWORDS_UNREADABLE)
        return SETUP_PASSWORDS_UNREADABLE;
    if (load & LOGIN_LOAD_FILES_DAMAGED)
        return SETUP_FILES_UNREADABLE;
    ORGINFO root;
    if (store->ReadFirstOrgInfo(root) != 0)
        return SETUP_NO_ADMINISTRATOR;

    _DEVICE_INFO info;
    FixedText::Copy(info.name, device.name.toUtf8());
    FixedText::Copy(info.address, device.address.toUtf8());
    FixedText::Copy(info.userName, device.user.toUtf8());
    FixedText::Copy(info.password, device.password.toUtf8());
    info.port = device.port;
    info.groupId = root.id;
    const int64_t id = store->AddDevInfo(&info);
    if (id == 0)
        return SETUP_DEVICE_EXISTS;
    // The checks passed: the administrator's folders become his alone, as
    // at his login, and the key for the device's password is made when
    // missing.
    TreeUndo undo;
    undo.NoteFolder(CAppPaths::UserDir());
    undo.NoteFolder(CAppPaths::UserFolder(admin));
    undo.NoteNewFile(PasswordKeyFile());
    CAppPaths::MakePrivateUserFolder(CAppPaths::UserFolder(admin));
    if (id < 0 || store->SoonSaveDevInfo() != 0)
        return SETUP_NOT_WRITTEN;
    undo.Keep();
    return SETUP_OK;
}

const char *Describe(Result result)
{
    switch (result) {
    case SETUP_OK:
        return "done";
    case SETUP_USERS_EXIST:
        return "the tree already has operator accounts; nothing was changed";
    case SETUP_BAD_PASSWORD:
        return "the password must not be empty and must fit the stored password cap";
    case SETUP_NOT_WRITTEN:
        return "a file could not be written";
    case SETUP_DEVICE_EXISTS:
        return "a device with that address and port is already registered";
    case SETUP_NO_ADMINISTRATOR:
        return "the tree has no administrator account; 'adminsetup --restore-admin' writes a new one";
    case SETUP_ADMIN_UNREADABLE:
        return "the administrator's account file cannot be read; 'adminsetup --restore-admin' writes a new one";
    case SETUP_PASSWORDS_UNREADABLE:
        return "the device passwords stored in the tree cannot be read with its password key (named above); "
               "nothing was registered: put the right key back, or type those passwords again in the program";
    case SETUP_FILES_UNREADABLE:
        return "files of the tree could not be read (named above); nothing was registered";
    }
    return "unknown result";
}

} // namespace AdminSetup
