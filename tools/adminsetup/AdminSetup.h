#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// The administrator account of a run-time tree is installed, never built into
// the program: this writes User/admin/userinfo.xml (id 1, the manager type,
// every right), User/admin/userlist.xml, User/admin/data.xml with a root
// group, and Basic/Language in User/Config.ini. It refuses a tree that has
// any operator folder already. The tree is the one CAppPaths points at.
namespace AdminSetup {

enum Result {
    SETUP_OK = 0,
    SETUP_USERS_EXIST = 1,      // a User/<name>/ folder holds an account file: nothing written
    SETUP_BAD_PASSWORD = 2,     // empty or longer than the stored password cap
    SETUP_NOT_WRITTEN = 3,      // a file could not be written
    SETUP_DEVICE_EXISTS = 4,    // a device with that address and port is stored
    SETUP_NO_ADMINISTRATOR = 5, // no administrator account to add a device to
    SETUP_ADMIN_UNREADABLE = 6, // operators exist, the administrator's account file cannot be read
    SETUP_PASSWORDS_UNREADABLE = 7, // stored device passwords the key does not read: nothing added
    SETUP_FILES_UNREADABLE = 8,     // a file of the administrator could not be read: nothing added
    SETUP_NO_OPERATOR_ACCOUNT = 9,  // User/<name>/ folders exist, none with an account file: nothing written
};

// Folders under User/ (operator folders; a folder set aside as a damaged
// file's copy is none).
bool HasUserFolders();

// An operator folder under User/ and what stands in it of an operator's
// files: an account file (userinfo.xml, readable or not), an operator list
// (userlist.xml, the administrator's).
struct OperatorFolder
{
    QString path;
    bool accountFile = false;
    bool operatorList = false;
};
// The operator folders, by name (HasUserFolders' folders).
std::vector<OperatorFolder> OperatorFolders();

// Each run below leaves the tree as it found it when it fails, and keeps a
// whole file at each place it writes at every instant, were it killed: a file
// it replaces stays in place until the new one, saved whole beside it, takes
// its place. leftOver receives a line for each thing its end could not tidy:
// a change of a run that failed that could not be taken back (where the file
// now lies and what to do), or a spare copy of one that succeeded that could
// not be removed.

// Creates the administrator with that password. A tree with operator
// folders is refused: SETUP_USERS_EXIST when one of them holds an account
// file, else SETUP_NO_OPERATOR_ACCOUNT (an install cut short leaves that).
Result InstallAdministrator(const QString &password, QStringList *leftOver = nullptr);

// Whether an install may go on: SETUP_OK, or the refusal above.
Result InstallRefusal();

// How User/admin/userinfo.xml stands, read without moving or writing
// anything: SETUP_OK when it holds a usable account, SETUP_NO_ADMINISTRATOR
// when it is missing, SETUP_ADMIN_UNREADABLE when it cannot be read (why:
// the reason).
Result AdministratorState(QString *why = nullptr);

// The copies runs kept of the administrator's account file (userinfo.xml)
// and of his operator list (userlist.xml) in his folder, by name: regular
// files only. A folder or a link found in a file's place and moved aside
// under the same name is no copy.
struct KeptCopies
{
    QStringList accountFile;
    QStringList operatorList;
};
KeptCopies CopiesKept();

// Gives the administrator of a tree that has operators back a working
// account with that password: the present userinfo.xml (damaged or not) is
// kept aside, never deleted, and a new one written over it (id, phone,
// picture and devices taken over from it when it could be read);
// userlist.xml is kept when it reads, else kept aside and rebuilt from the
// operators' folders; data.xml with a root group only when it is missing;
// Basic/Language in User/Config.ini only when the file reads and names none
// (an install cut short leaves both so). A file kept aside is a second name
// of it (a copy where the disk takes none); a folder or a link in its place
// is moved aside. Only files in User/admin and User/Config.ini are written;
// other operators' folders are read, never changed. On a tree without
// operators it installs the administrator. A run that fails, a full disk
// included, leaves the tree as it found it: what it kept aside goes back.
// keptAs receives where the former userinfo.xml and userlist.xml went, when
// it succeeds.
Result RestoreAdministrator(const QString &password, QStringList *keptAs = nullptr,
                            QStringList *leftOver = nullptr);

// A device of the administrator, added through the device store into the
// root group. Nothing is loaded while the administrator's account file cannot
// be read (AdministratorState's result is returned), and nothing is added,
// nor any key file made or moved aside, when the loading finds a file it
// cannot read (the password key included) or stored device passwords the
// tree's key does not decrypt.
struct Device
{
    QString name;
    QString address;
    int port = 0;
    QString user;
    QString password;
};
Result AddAdministratorDevice(const Device &device, QStringList *leftOver = nullptr);

// Called after each change a run makes to the tree (a folder made or its
// mode changed, a file saved, kept or moved aside, a spare copy removed), on
// the run's thread; an empty one for none. For the tests, which stop or
// spoil a run there.
void SetStepHook(std::function<void()> hook);

// Every file of the tree found damaged since the report numbered since, one
// line each: path, why, and where it was kept.
QStringList DamagedFilesSince(std::uint64_t since);

// A line of text for a result.
const char *Describe(Result result);

} // namespace AdminSetup
