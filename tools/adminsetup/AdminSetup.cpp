#include "AdminSetup.h"

#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "IniSnapshot.h"
#include "UserPassword.h"
#include "XMLDeviceInfo.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"

#include <QDir>
#include <QFile>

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

} // namespace

bool HasUserFolders()
{
    const QDir users(CAppPaths::UserDir());
    return !users.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

Result InstallAdministrator(const QString &password)
{
    if (password.isEmpty() || !IsUserPasswordLengthOk(password))
        return SETUP_BAD_PASSWORD;
    if (HasUserFolders())
        return SETUP_USERS_EXIST;
    const QString folder = CAppPaths::UserFolder(QString::fromLatin1(kAdminName), true);
    if (folder.isEmpty())
        return SETUP_NOT_WRITTEN;

    XMLUserInfo info;
    info.UserID = kAdminId;
    FixedText::Copy(info.UserName, QByteArray(kAdminName));
    info.UserType = kManagerType;
    info.UserPower = kAllRights;
    if (CDataCenter::SetUserPassword(info, password) != USER_PASSWORD_OK)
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
    return SETUP_OK;
}

Result AddAdministratorDevice(const Device &device)
{
    CDataCenter *store = CDataCenter::Instance();
    const QString admin = QString::fromLatin1(kAdminName);
    if (!QFile::exists(QDir(CAppPaths::UserFolder(admin)).filePath(QStringLiteral("userinfo.xml")))
        || !store->SetUser(admin))
        return SETUP_NO_ADMINISTRATOR;
    store->ReadAllXmlInfo();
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
    if (id < 0 || store->SoonSaveDevInfo() != 0)
        return SETUP_NOT_WRITTEN;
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
        return "the tree has no administrator account";
    }
    return "unknown result";
}

} // namespace AdminSetup
