#include "OperatorAccounts.h"

#include "PasswordCodec.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "IniSnapshot.h"
#include "UserPassword.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace {

const QString kRememberedPasswordKey = QStringLiteral("Login/PW");
const QString kRememberPasswordKey = QStringLiteral("Login/RemeberPW");

QString UserInfoFile(const QString &folder)
{
    return folder + QStringLiteral("/userinfo.xml");
}

// The folder of an operator as it stands, without renaming or creating
// anything (a refused login must change nothing); empty when there is none.
QString ExistingUserFolder(const QString &user)
{
    QString name;
    if (!CAppPaths::UserFolderName(user, &name))
        return QString();
    const QDir base(CAppPaths::UserDir());
    if (QFileInfo(base.filePath(name)).isDir())
        return base.filePath(name);
    const QStringList entries = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return base.filePath(entry);
    return QString();
}

// An operator's account record as it stands in the file.
struct StoredAccount
{
    XMLUserInfo record;
    QString folder;
    QString folderName;     // lower-cased user name
    QString password;       // the stored form
    bool complete = false;  // the whole file was read: it may be rewritten
    bool unusable = false;  // the stored form is too long to keep: it matches nothing
};

// Reads <folder>/userinfo.xml without moving a broken file aside. False when
// there is no account: no folder, no file, or no stored password.
bool ReadAccount(const QString &user, StoredAccount &account)
{
    account.folder = ExistingUserFolder(user);
    if (account.folder.isEmpty() || !CAppPaths::UserFolderName(user, &account.folderName))
        return false;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(UserInfoFile(account.folder).toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement *root = doc.FirstChildElement("Userinfo");
    const char *password = root ? root->Attribute("UserPassword") : nullptr;
    if (!password)
        return false;
    account.password = QString::fromUtf8(password);
    account.complete = account.record.parseXmlInside(doc) == 0;
    account.unusable = account.record.PasswordUnusable();
    return true;
}

bool SameFolder(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// Puts token in "Login/PW"; an empty token removes the key.
int WriteRememberedLogin(const QString &token)
{
    const QString path = CAppPaths::GlobalConfigFile();
    CIniSnapshot global(path);
    if (global.IsValid()) {
        if (token.isEmpty())
            global.Settings().remove(kRememberedPasswordKey);
        else
            global.Settings().setValue(kRememberedPasswordKey, token);
    }
    CReason error;
    if (!global.Commit(path, true, &error)) {
        qWarning().noquote() << "Remembered login not saved to" << path << ":" << error.English();
        return USER_FILE_NOT_WRITTEN;
    }
    return USER_PASSWORD_OK;
}

} // namespace

// --- Users and rights ------------------------------------------------------

int COperatorAccounts::ReadInfo(const QString &userDir)
{
    if (!userDir.isEmpty())
        m_info.loadFile(UserInfoFile(userDir).toUtf8());
    return 0;
}

int COperatorAccounts::ReadList(const QString &userDir)
{
    if (!userDir.isEmpty())
        m_list.loadFile((userDir + QStringLiteral("/userlist.xml")).toUtf8());
    return 0;
}

int COperatorAccounts::SaveList(const QString &userDir)
{
    if (userDir.isEmpty())
        return -101;
    return m_list.saveFile((userDir + QStringLiteral("/userlist.xml")).toUtf8());
}

int COperatorAccounts::SaveInfo(const QString &userDir, bool rememberPassword)
{
    if (userDir.isEmpty())
        return -101;
    CAppPaths::MakePrivateUserFolder(userDir);
    QString token;
    if (m_info.UserType == 1 && rememberPassword) {
        token = NewRememberedLoginToken();
        m_info.SetRememberedLoginHash(RememberedLoginTokenHash(token).toStdString());
    }
    const int written = m_info.saveFile(UserInfoFile(userDir).toUtf8());
    if (!QFileInfo(CAppPaths::UserDir()).isDir())
        return -1;

    const QString path = CAppPaths::GlobalConfigFile();
    CIniSnapshot global(path);
    if (global.IsValid()) {
        if (m_info.UserType == 1 && rememberPassword && written == 0)
            global.Settings().setValue(kRememberedPasswordKey, token);
        else
            global.Settings().setValue(kRememberPasswordKey, false);
    }
    CReason error;
    if (!global.Commit(path, true, &error)) {
        qWarning().noquote() << "Global settings not saved to" << path << ":" << error.English();
        return -102;
    }
    return written;
}

bool COperatorAccounts::IsManager(const QString &userName)
{
    return userName.toLower() == QLatin1String("admin");
}

bool COperatorAccounts::HasRight(const QString &userName, User_Right right) const
{
    if (right != RIGHT_DECODE_CTRL && IsManager(userName))
        return true;
    const int bit = static_cast<int>(right);
    if (bit < 0 || bit > 30)
        return false;
    return (m_info.UserPower >> bit) & 1;
}

// --- Passwords -------------------------------------------------------------

int COperatorAccounts::SaveRecord(const QString &folder, XMLUserInfo &record, const QString &userDir)
{
    if (record.saveFile(UserInfoFile(folder).toUtf8()) != 0)
        return USER_FILE_NOT_WRITTEN;
    if (SameFolder(folder, userDir)) {
        std::memcpy(m_info.UserPassword, record.UserPassword, sizeof m_info.UserPassword);
        m_info.SetRememberedLoginHash(record.RememberedLoginHash());
    }
    return USER_PASSWORD_OK;
}

int COperatorAccounts::VerifyPassword(const QString &user, const QString &password, const QString &userDir)
{
    StoredAccount account;
    if (!ReadAccount(user, account))
        return USER_NOT_FOUND;
    // The record a login loads could not hold that form (see XMLUserInfo).
    if (account.unusable)
        return USER_PASSWORD_WRONG;
    const StoredPasswordMatch match = MatchStoredPassword(account.password, password);
    if (match == StoredPasswordMatch::No)
        return USER_PASSWORD_WRONG;
    if (match == StoredPasswordMatch::Legacy) {
        // The reversible text of an older file gives way to a hash now; a file
        // read only in part is left as it is rather than rewritten short.
        if (!account.complete) {
            qWarning() << "Password of" << account.folderName << "kept in its older form: userinfo.xml is incomplete";
        } else {
            FixedText::Copy(account.record.UserPassword, MakeStoredPassword(password).toUtf8());
            if (SaveRecord(account.folder, account.record, userDir) != USER_PASSWORD_OK)
                qWarning() << "Password of" << account.folderName << "kept in its older form: userinfo.xml not written";
        }
    }
    return USER_PASSWORD_OK;
}

int COperatorAccounts::SetPassword(XMLUserInfo &record, const QString &password)
{
    if (!IsUserPasswordLengthOk(password))
        return USER_PASSWORD_TOO_LONG;
    FixedText::Copy(record.UserPassword, MakeStoredPassword(password).toUtf8());
    // A token remembered for the former password logs in no more.
    record.SetRememberedLoginHash(std::string());
    return USER_PASSWORD_OK;
}

int COperatorAccounts::SetPassword(const QString &user, const QString &password, const QString &userDir)
{
    if (!IsUserPasswordLengthOk(password))
        return USER_PASSWORD_TOO_LONG;
    StoredAccount account;
    if (!ReadAccount(user, account) || !account.complete)
        return USER_NOT_FOUND;
    SetPassword(account.record, password);
    return SaveRecord(account.folder, account.record, userDir);
}

int COperatorAccounts::RememberLogin(const QString &user, const QString &userDir)
{
    StoredAccount account;
    if (!ReadAccount(user, account) || !account.complete)
        return USER_NOT_FOUND;
    if (account.unusable)
        return USER_PASSWORD_WRONG;
    // The hash first: a token without its hash logs in no one.
    const QString token = NewRememberedLoginToken();
    account.record.SetRememberedLoginHash(RememberedLoginTokenHash(token).toStdString());
    const int saved = SaveRecord(account.folder, account.record, userDir);
    if (saved != USER_PASSWORD_OK)
        return saved;
    return WriteRememberedLogin(token);
}

bool COperatorAccounts::RememberLoginChosen()
{
    CIniSnapshot global(CAppPaths::GlobalConfigFile());
    return global.IsValid() && global.Settings().value(kRememberPasswordKey).toBool();
}

int COperatorAccounts::ForgetRememberedLogin(const QString &user, const QString &userDir)
{
    // Either half alone logs in no one; both go.
    int result = USER_PASSWORD_OK;
    {
        CIniSnapshot global(CAppPaths::GlobalConfigFile());
        if (!global.IsValid() || global.Settings().contains(kRememberedPasswordKey))
            result = WriteRememberedLogin(QString());
    }
    StoredAccount account;
    if (ReadAccount(user, account) && account.complete && !account.record.RememberedLoginHash().empty()) {
        account.record.SetRememberedLoginHash(std::string());
        if (SaveRecord(account.folder, account.record, userDir) != USER_PASSWORD_OK)
            result = USER_FILE_NOT_WRITTEN;
    }
    return result;
}

int COperatorAccounts::VerifyRememberedLogin(const QString &user, const QString &userDir)
{
    CIniSnapshot global(CAppPaths::GlobalConfigFile());
    if (!global.IsValid())
        return USER_PASSWORD_WRONG;
    const QString remembered = global.Settings().value(kRememberedPasswordKey).toString();

    StoredAccount account;
    if (!ReadAccount(user, account))
        return USER_NOT_FOUND;
    if (account.unusable)
        return USER_PASSWORD_WRONG;
    if (IsRememberedLoginToken(remembered)) {
        const QString stored = QString::fromStdString(account.record.RememberedLoginHash());
        return !stored.isEmpty() && SameSecret(RememberedLoginTokenHash(remembered), stored) ? USER_PASSWORD_OK
                                                                                             : USER_PASSWORD_WRONG;
    }

    // The reversible text an older version kept: check it as the password
    // and put a token in its place.
    // It was written under the built-in key, or under a key set in the
    // global settings.
    if (remembered.isEmpty())
        return USER_PASSWORD_WRONG;
    const QByteArray keys[] = {BuiltInCodecKey(), ExistingPasswordCodecKey()};
    int checked = USER_PASSWORD_WRONG;
    for (const QByteArray &key : keys) {
        if (&key != keys && key == keys[0])
            break;
        std::vector<char> plain(kCodecMaxPlainBytes + 1, 0);
        if (DecryptStringWithKey(key, remembered.toLatin1().constData(), plain.data(), plain.size()) != 1)
            return USER_PASSWORD_WRONG;
        checked = VerifyPassword(user, QString::fromUtf8(plain.data()), userDir);
        if (checked == USER_PASSWORD_OK) {
            RememberLogin(user, userDir);
            break;
        }
    }
    return checked;
}
