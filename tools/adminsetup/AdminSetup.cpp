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
#include <cstring>
#include <functional>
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

const char kLanguageKey[] = "Basic/Language";

bool WriteLanguage()
{
    const QString path = CAppPaths::GlobalConfigFile();
    CIniSnapshot config(path);
    if (!config.IsValid())
        return false;
    config.Settings().setValue(QLatin1String(kLanguageKey), QStringLiteral("English"));
    return config.Commit(path, true);
}

// Whether Config.ini reads whole and names no language (missing, or from an
// install cut short before it wrote one); a damaged one is the program's to
// mend.
bool LanguageMissing()
{
    const QString path = CAppPaths::GlobalConfigFile();
    CIniSnapshot config(path);
    return config.IsValid() && !config.IsDamaged() && !config.Settings().contains(QLatin1String(kLanguageKey));
}

// The names a copy kept of file in folder takes ("<file>.broken-<date>-<time>",
// AtomicFile's name for what is set or kept aside), regular files only.
QStringList CopiesOf(const QString &folder, const QString &file)
{
    QStringList copies;
    const QDir dir(folder);
    const QStringList names = dir.entryList({file + QStringLiteral(".broken-*")},
                                            QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            copies << path;
    }
    return copies;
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
        return XmlModelFile::XmlParseFailure(doc).English();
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

std::function<void()> &StepHook()
{
    static std::function<void()> hook;
    return hook;
}

// After each change a run makes to the tree.
void Stepped()
{
    if (StepHook())
        StepHook()();
}

QString SystemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The device and inode of what stands at path (a link not followed); false
// when nothing does.
bool IdentityOf(const QByteArray &path, dev_t &device, ino_t &inode)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

// What a run changes in the tree, put back when it ends unless it succeeded
// (Finish): a run that fails, whatever failed (a full disk included), leaves
// the tree as it found it. A file it replaces is kept whole under a second
// name and stays in its place until the new one replaces it, so that the
// place never lacks a whole file, were the run killed at any instant. Every
// step of the putting back is checked, and one that fails is told: where the
// file now lies and what to do. Not shared between threads.
class TreeUndo
{
public:
    TreeUndo() = default;
    ~TreeUndo() { Finish(false); }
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
            m_files.push_back({Kind::New, file, QString()});
    }

    // A file the run may make or replace, noted before it does. One it
    // replaces is kept as found under a second name in keepIn (a folder on
    // the same disk; AtomicFile::KeepCopy), put back by a rename, which a
    // full disk does not stop; the second name goes when the run succeeds.
    // False when it cannot be kept.
    bool NoteReplacedFile(const QString &file, const QString &keepIn)
    {
        const QByteArray path = QFile::encodeName(file);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            NoteNewFile(file);
            return errno == ENOENT;
        }
        const QString copy =
            QDir(keepIn).filePath(QLatin1Char('.') + QFileInfo(file).fileName() + QStringLiteral(".as-found"));
        // One left by a run that was killed.
        ::unlink(QFile::encodeName(copy).constData());
        if (!AtomicFile::KeepCopy(file, copy))
            return false;
        NoteKept(file, copy, false);
        Stepped();
        return true;
    }

    // What stands at file, copied or moved aside for good before the run
    // saves a new one there: a regular file copied under a second name while
    // it stays in place (AtomicFile::KeepCopyAside); anything else moved
    // (AtomicFile::SetAside), a folder, which no save replaces, or a link,
    // through which a save would write over what it names. Returns where it
    // went, empty when it could not be kept; put back when the run fails.
    QString CopyOrMoveAside(const QString &file)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
            return QString();
        QString aside;
        if (S_ISREG(st.st_mode)) {
            aside = AtomicFile::KeepCopyAside(file);
            if (!aside.isEmpty())
                NoteKept(file, aside, true);
        } else {
            aside = AtomicFile::SetAside(file);
            if (!aside.isEmpty())
                m_files.push_back({Kind::Moved, file, aside});
        }
        if (!aside.isEmpty())
            Stepped();
        return aside;
    }

    // A folder the run renamed (from) to its present name: renamed back once
    // all else in it is put back, its mode included.
    void NoteRenamedFolder(const QString &from, const QString &now)
    {
        m_renamed.push_back({Kind::Moved, from, now});
    }

    // Ends the run: what a run that succeeded changed stays, with what
    // CopyOrMoveAside kept; what one that failed changed is put back. Returns
    // a line for each step that failed: a change not taken back, or a spare
    // copy not removed.
    QStringList Finish(bool succeeded)
    {
        if (m_finished)
            return QStringList();
        m_finished = true;
        QStringList problems;
        for (auto file = m_files.rbegin(); file != m_files.rend(); ++file) {
            const QString line = succeeded ? Tidy(*file) : PutBack(*file);
            if (!line.isEmpty())
                problems << line;
        }
        if (succeeded)
            return problems;
        // The last folder noted is the innermost.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
            const QByteArray path = QFile::encodeName(folder->path);
            struct stat st {};
            if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            if (folder->missing) {
                if (!QDir(folder->path).removeRecursively())
                    problems << QStringLiteral("the folder %1, made by this run, could not be removed whole; "
                                               "remove it")
                                    .arg(folder->path);
            } else if ((st.st_mode & 07777) != folder->mode
                       && ::chmod(path.constData(), folder->mode) != 0) {
                const int error = errno;
                problems << QStringLiteral("the folder %1 could not get its mode %2 back (%3); "
                                           "give it back with chmod %2 %1")
                                .arg(folder->path, QString::number(folder->mode, 8), SystemWords(error));
            }
        }
        for (const NotedFile &folder : m_renamed) {
            const QString line = PutBack(folder);
            if (!line.isEmpty())
                problems << line;
        }
        return problems;
    }

private:
    enum class Kind {
        New,   // made by the run
        Kept,  // replaced by the run, kept under a second name (copy)
        Moved, // moved to copy
    };
    struct NotedFolder
    {
        QString path;
        bool missing;
        mode_t mode;
    };
    struct NotedFile
    {
        Kind kind;
        QString path;
        QString copy;
        bool stays = false; // a copy told to the operator, kept when the run succeeds
        dev_t device = 0;   // what stood at path when it was kept
        ino_t inode = 0;
    };

    void NoteKept(const QString &file, const QString &copy, bool stays)
    {
        NotedFile noted{Kind::Kept, file, copy, stays};
        IdentityOf(QFile::encodeName(file), noted.device, noted.inode);
        m_files.push_back(noted);
    }

    // After a run that succeeded: the spare copy goes.
    static QString Tidy(const NotedFile &file)
    {
        if (file.kind != Kind::Kept || file.stays)
            return QString();
        if (::unlink(QFile::encodeName(file.copy).constData()) != 0 && errno != ENOENT) {
            const int error = errno;
            return QStringLiteral("%1, a spare copy of %2, could not be removed (%3); %2 is as this run "
                                  "wrote it: remove the copy")
                .arg(file.copy, file.path, SystemWords(error));
        }
        Stepped();
        return QString();
    }

    // After a run that failed: what stood at the file's place goes back.
    static QString PutBack(const NotedFile &file)
    {
        const QByteArray path = QFile::encodeName(file.path);
        const QByteArray copy = QFile::encodeName(file.copy);
        switch (file.kind) {
        case Kind::New: {
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0 && ::unlink(path.constData()) != 0) {
                const int error = errno;
                return QStringLiteral("%1, made by this run, could not be removed (%2); remove it")
                    .arg(file.path, SystemWords(error));
            }
            return QString();
        }
        case Kind::Kept: {
            // Not replaced yet: the file is in place, and only the copy goes
            // (a rename of one name of a file onto another changes nothing).
            dev_t device = 0;
            ino_t inode = 0;
            if (IdentityOf(path, device, inode) && device == file.device && inode == file.inode) {
                if (::unlink(copy.constData()) != 0 && errno != ENOENT) {
                    const int error = errno;
                    return QStringLiteral("%1, a copy this run made of %2, could not be removed (%3); %2 "
                                          "is as it was: remove the copy")
                        .arg(file.copy, file.path, SystemWords(error));
                }
                return QString();
            }
            if (::rename(copy.constData(), path.constData()) != 0) {
                const int error = errno;
                return QStringLiteral("%1 could not be put back as it was (%2): it lies at %3, and %1 holds "
                                      "what this run wrote; move %3 back to %1")
                    .arg(file.path, SystemWords(error), file.copy);
            }
            return QString();
        }
        case Kind::Moved: {
            // A folder moved aside goes back over the file the run wrote in
            // its place.
            struct stat st {}, now {};
            if (::lstat(copy.constData(), &st) == 0 && S_ISDIR(st.st_mode)
                && ::lstat(path.constData(), &now) == 0 && !S_ISDIR(now.st_mode)
                && ::unlink(path.constData()) != 0) {
                const int error = errno;
                return QStringLiteral("what stood at %1 could not be put back, as the file this run wrote "
                                      "there could not be removed (%2): it lies at %3; remove %1 and move %3 "
                                      "back to it")
                    .arg(file.path, SystemWords(error), file.copy);
            }
            if (::rename(copy.constData(), path.constData()) != 0) {
                const int error = errno;
                return QStringLiteral("what stood at %1 could not be put back (%2): it lies at %3; move it "
                                      "back to %1")
                    .arg(file.path, SystemWords(error), file.copy);
            }
            return QString();
        }
        }
        return QString();
    }

    std::vector<NotedFolder> m_folders;
    std::vector<NotedFile> m_files;
    std::vector<NotedFile> m_renamed;
    bool m_finished = false;
};

// The administrator's folder as the run finds it: one an older version named
// with capitals is renamed admin first (CAppPaths::UserFolder), and gets its
// name back when the run fails, never taken for a folder the run made.
void AdoptAdminFolder(TreeUndo &undo)
{
    const QDir users(CAppPaths::UserDir());
    const QStringList before = users.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    CAppPaths::UserFolder(QString::fromLatin1(kAdminName));
    const QStringList after = users.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : before) {
        if (!after.contains(name) && name.compare(QLatin1String(kAdminName), Qt::CaseInsensitive) == 0)
            undo.NoteRenamedFolder(users.filePath(name), AdminFolderPath());
    }
}

// The run's result, with the lines of what its end could not tidy given to
// leftOver.
Result Ended(Result result, TreeUndo &undo, QStringList *leftOver)
{
    const QStringList problems = undo.Finish(result == SETUP_OK);
    if (leftOver)
        *leftOver << problems;
    return result;
}

} // namespace

Result AdministratorState(QString *why)
{
    const QString folder = AdminFolderPath();
    XMLUserInfo record;
    const QString problem = ReadAccountFile(QDir(folder).filePath(QStringLiteral("userinfo.xml")), record);
    if (why)
        *why = problem;
    if (problem.isEmpty())
        return SETUP_OK;
    return problem == QLatin1String("missing") ? SETUP_NO_ADMINISTRATOR : SETUP_ADMIN_UNREADABLE;
}

Result RestoreAdministrator(const QString &password, QStringList *keptAs, QStringList *leftOver)
{
    if (password.isEmpty() || !IsUserPasswordLengthOk(password))
        return SETUP_BAD_PASSWORD;
    if (!HasUserFolders())
        return InstallAdministrator(password, leftOver);
    TreeUndo undo;
    undo.NoteFolder(CAppPaths::UserDir());
    AdoptAdminFolder(undo);
    undo.NoteFolder(AdminFolderPath());
    const QString folder = CAppPaths::UserFolder(QString::fromLatin1(kAdminName), true);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
    Stepped();
    // Told only when the run succeeds: a run that fails puts them back.
    QStringList keptAside;
    const QString infoPath = QDir(folder).filePath(QStringLiteral("userinfo.xml"));
    const QString listPath = QDir(folder).filePath(QStringLiteral("userlist.xml"));

    // What the former record holds beyond the password is kept when it reads.
    XMLUserInfo info;
    if (!ReadAccountFile(infoPath, info).isEmpty())
        info = XMLUserInfo();
    if (!MakeAdministratorRecord(info, password))
        return Ended(SETUP_BAD_PASSWORD, undo, leftOver);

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
            const QString aside = undo.CopyOrMoveAside(listPath);
            if (aside.isEmpty())
                return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
            keptAside << aside;
        }
        users = OperatorsFromFolders();
    }
    if (!listReadable || std::none_of(users.begin(), users.end(), [](const auto &user) {
            return QString::fromUtf8(user.second).compare(QLatin1String(kAdminName), Qt::CaseInsensitive) == 0;
        })) {
        if (keptAside.isEmpty() && !undo.NoteReplacedFile(listPath, folder))
            return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
        const int64_t adminId = WriteUserList(listPath, users, globalId);
        if (adminId < 0)
            return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
        Stepped();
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
            return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
        Stepped();
    }

    // An install cut short before it named the language leaves none.
    if (LanguageMissing()) {
        if (!undo.NoteReplacedFile(CAppPaths::GlobalConfigFile(), folder) || !WriteLanguage())
            return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
        Stepped();
    }

    // The former account file is kept aside whole, whatever it holds; the
    // new one is written last, over it.
    if (QFileInfo::exists(infoPath) || QFileInfo(infoPath).isSymLink()) {
        const QString aside = undo.CopyOrMoveAside(infoPath);
        if (aside.isEmpty())
            return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
        keptAside << aside;
    }
    if (info.saveFile(QFile::encodeName(infoPath).constData()) != 0)
        return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
    Stepped();
    if (keptAs)
        *keptAs << keptAside;
    return Ended(SETUP_OK, undo, leftOver);
}

KeptCopies CopiesKept()
{
    KeptCopies kept;
    kept.accountFile = CopiesOf(AdminFolderPath(), QStringLiteral("userinfo.xml"));
    kept.operatorList = CopiesOf(AdminFolderPath(), QStringLiteral("userlist.xml"));
    return kept;
}

QStringList DamagedFilesSince(std::uint64_t since)
{
    QStringList lines;
    for (const AtomicFile::DamagedFile &report : AtomicFile::EachDamagedFileSince(since))
        lines << QStringLiteral("%1 cannot be read (%2); %3")
                     .arg(report.path, report.reason.English(),
                          report.keptAs.isEmpty() ? QStringLiteral("left in place")
                                                  : QStringLiteral("kept as ") + report.keptAs);
    return lines;
}

std::vector<OperatorFolder> OperatorFolders()
{
    // A folder found in a file's place and set aside is no operator's.
    static const QRegularExpression setAside(QStringLiteral("\\.broken-\\d{8}-\\d{6}(-\\d+)?$"));
    const QDir users(CAppPaths::UserDir());
    std::vector<OperatorFolder> found;
    for (const QString &name : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (setAside.match(name).hasMatch())
            continue;
        OperatorFolder folder;
        folder.path = users.filePath(name);
        struct stat st {};
        folder.accountFile = ::lstat(InFolder(folder.path, "userinfo.xml").constData(), &st) == 0;
        folder.operatorList = ::lstat(InFolder(folder.path, "userlist.xml").constData(), &st) == 0;
        found.push_back(folder);
    }
    return found;
}

bool HasUserFolders()
{
    return !OperatorFolders().empty();
}

Result InstallRefusal()
{
    const std::vector<OperatorFolder> folders = OperatorFolders();
    if (folders.empty())
        return SETUP_OK;
    return std::any_of(folders.begin(), folders.end(), [](const OperatorFolder &f) { return f.accountFile; })
        ? SETUP_USERS_EXIST
        : SETUP_NO_OPERATOR_ACCOUNT;
}

Result InstallAdministrator(const QString &password, QStringList *leftOver)
{
    if (password.isEmpty() || !IsUserPasswordLengthOk(password))
        return SETUP_BAD_PASSWORD;
    const Result refusal = InstallRefusal();
    if (refusal != SETUP_OK)
        return refusal;
    TreeUndo undo;
    undo.NoteFolder(CAppPaths::UserDir());
    undo.NoteFolder(AdminFolderPath());
    const QString folder = CAppPaths::UserFolder(QString::fromLatin1(kAdminName), true);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
    Stepped();
    if (!undo.NoteReplacedFile(CAppPaths::GlobalConfigFile(), folder))
        return Ended(SETUP_NOT_WRITTEN, undo, leftOver);

    XMLUserInfo info;
    if (!MakeAdministratorRecord(info, password))
        return Ended(SETUP_BAD_PASSWORD, undo, leftOver);

    XMLUserList list;
    XMLUser entry;
    FixedText::Copy(entry.UserName, QByteArray(kAdminName));
    if (list.AddUser(entry) != kAdminId)
        return Ended(SETUP_NOT_WRITTEN, undo, leftOver);

    XMLDeviceInfo devices;
    devices.SetFullRecordMode(true);
    devices.loadFile(QDir(folder).filePath(QStringLiteral("data.xml")));
    ORGINFO root;
    root.id = kRootGroupId;
    root.parentId = kRootGroupId;
    FixedText::Copy(root.name, QByteArray("Root"));
    devices.AddXmlORGNode(root);

    // userinfo.xml last: an interrupted run leaves no account that logs in.
    const std::function<bool()> saves[] = {
        [&] { return devices.saveFile() == 0; },
        [&] { return list.saveFile(InFolder(folder, "userlist.xml")) == 0; },
        [&] { return WriteLanguage(); },
        [&] { return info.saveFile(InFolder(folder, "userinfo.xml")) == 0; },
    };
    for (const auto &save : saves) {
        if (!save())
            return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
        Stepped();
    }
    return Ended(SETUP_OK, undo, leftOver);
}

Result AddAdministratorDevice(const Device &device, QStringList *leftOver)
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
    Stepped();
    if (id < 0 || store->SoonSaveDevInfo() != 0)
        return Ended(SETUP_NOT_WRITTEN, undo, leftOver);
    Stepped();
    return Ended(SETUP_OK, undo, leftOver);
}

void SetStepHook(std::function<void()> hook)
{
    StepHook() = std::move(hook);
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
    // The way out is told with the account file's state (AdministratorState).
    case SETUP_NO_ADMINISTRATOR:
        return "the tree has no administrator account; nothing was registered";
    case SETUP_ADMIN_UNREADABLE:
        return "the administrator's account cannot be used (named above); nothing was registered";
    case SETUP_PASSWORDS_UNREADABLE:
        return "the device passwords stored in the tree cannot be read with its password key (named above); "
               "nothing was registered: put the right key back, or type those passwords again in the program";
    case SETUP_FILES_UNREADABLE:
        return "files of the tree could not be read (named above); nothing was registered";
    case SETUP_NO_OPERATOR_ACCOUNT:
        return "the tree has operator folders (named above) but no operator account; nothing was changed";
    }
    return "unknown result";
}

} // namespace AdminSetup
