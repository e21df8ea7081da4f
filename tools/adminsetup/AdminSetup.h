#pragma once

#include <QString>

// The administrator account of a run-time tree is installed, never built into
// the program: this writes User/admin/userinfo.xml (id 1, the manager type,
// every right), User/admin/userlist.xml, User/admin/data.xml with a root
// group, and Basic/Language in User/Config.ini. It refuses a tree that has
// any operator folder already. The tree is the one CAppPaths points at.
namespace AdminSetup {

enum Result {
    SETUP_OK = 0,
    SETUP_USERS_EXIST = 1,      // some User/<name>/ folder exists: nothing written
    SETUP_BAD_PASSWORD = 2,     // empty or longer than the stored password cap
    SETUP_NOT_WRITTEN = 3,      // a file could not be written
    SETUP_DEVICE_EXISTS = 4,    // a device with that address and port is stored
    SETUP_NO_ADMINISTRATOR = 5, // no administrator account to add a device to
};

// Folders under User/ (operator folders).
bool HasUserFolders();

// Creates the administrator with that password.
Result InstallAdministrator(const QString &password);

// A device of the administrator, added through the device store into the
// root group.
struct Device
{
    QString name;
    QString address;
    int port = 0;
    QString user;
    QString password;
};
Result AddAdministratorDevice(const Device &device);

// A line of text for a result.
const char *Describe(Result result);

} // namespace AdminSetup
