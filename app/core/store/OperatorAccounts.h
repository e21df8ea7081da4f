#pragma once

#include "UserRight.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"

#include <QString>

// The operators' accounts: the logged-in operator's record (userinfo.xml) and
// user list (userlist.xml), rights, and every password check and change.
// Each call that needs the session takes the logged-in operator's folder (and
// name); a password written for that folder is copied into the record here.
// No stored or remembered form is ever shown or taken from a caller. GUI thread.
//
// Results of the password calls are UserPasswordResult values (UserPassword.h).
class COperatorAccounts
{
public:
    XMLUserInfo &Info() { return m_info; }
    XMLUserList &List() { return m_list; }

    // userinfo.xml / userlist.xml of the folder into the record / list; 0
    // whatever the load gave.
    int ReadInfo(const QString &userDir);
    int ReadList(const QString &userDir);
    // 0; -101 without a folder; -102 not written.
    int SaveList(const QString &userDir);
    // Writes the record (creating the folder); then in the global Config.ini,
    // for a system manager with rememberPassword, a new remembered-login
    // token (its hash in the record), otherwise "Login/RemeberPW" false. 0; -1 the User folder is missing;
    // -101 without a folder; -102 a file was not written.
    int SaveInfo(const QString &userDir, bool rememberPassword);

    // The administrator is "admin", any case.
    static bool IsManager(const QString &userName);
    // The administrator holds every right but RIGHT_DECODE_CTRL; otherwise
    // (and for that right) bit right of the record's UserPower.
    bool HasRight(const QString &userName, User_Right right) const;

    // Checks password against <User>/<user>/userinfo.xml. A match with the
    // reversible text of an older file replaces it by a hash; a mismatch
    // writes nothing.
    int VerifyPassword(const QString &user, const QString &password, const QString &userDir);
    // Stores a hash of password; USER_PASSWORD_TOO_LONG, nothing written,
    // above kMaxUserPasswordBytes.
    int SetPassword(const QString &user, const QString &password, const QString &userDir);
    static int SetPassword(XMLUserInfo &record, const QString &password);
    // "Login/PW" of the global Config.ini (owner only) gets a new random
    // token, the operator's userinfo.xml its hash in place of any earlier one.
    int RememberLogin(const QString &user, const QString &userDir);
    // No token of the operator logs in any more: the hash leaves the
    // operator's file, the token the global Config.ini.
    int ForgetRememberedLogin(const QString &user, const QString &userDir);
    // Checks the remembered login against the operator's file; a reversible
    // text of an older version is checked as a password and replaced by a
    // token. Any other text logs in no one.
    int VerifyRememberedLogin(const QString &user, const QString &userDir);

private:
    int SaveRecord(const QString &folder, XMLUserInfo &record, const QString &userDir);

    XMLUserInfo m_info;
    XMLUserList m_list;
};
