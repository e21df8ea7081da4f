#pragma once

// The device's accounts as the users page reads them (code 130) and the
// command records its dialogs send (codes 131 to 137), with the helpers the
// page and its dialogs share.
#include <ConfigCodes.h>

#include <QString>

#include <cstddef>
#include <cstdint>

class QLineEdit;
class QWidget;
class QTableWidget;

namespace wdconf {

constexpr int kUmTextBytes = 32;
constexpr int kUmMaxRights = 128;
constexpr int kUmMaxGroups = 50;
constexpr int kUmMaxUsers = 60;
constexpr int kUmDigestChars = 8;

enum UserManagerCode : int {
    UM_CODE_READ = 130,
    UM_CODE_ADD_USER = 131,
    UM_CODE_MODIFY_USER = 132,
    UM_CODE_DELETE_USER = 133,
    UM_CODE_ADD_GROUP = 134,
    UM_CODE_MODIFY_GROUP = 135,
    UM_CODE_DELETE_GROUP = 136,
    UM_CODE_CHANGE_PASSWORD = 137,
};

struct RQ_UserGroupEntry {
    int32_t rightCount;
    char memo[kUmTextBytes];
    char name[kUmTextBytes];
    char rights[kUmMaxRights][kUmTextBytes];
};

struct RQ_UserEntry {
    int32_t rightCount;
    char rights[kUmMaxRights][kUmTextBytes];
    char group[kUmTextBytes];
    char memo[kUmTextBytes];
    char name[kUmTextBytes];
    // As read: the device's digest, never shown. As added: the new password.
    char password[kUmTextBytes];
    uint8_t deviceFlag;
    uint8_t reusable;
    uint8_t padding[2];
};

struct RQ_UserManagerInfo {
    int32_t rightCount;
    char rightNames[kUmMaxRights][kUmTextBytes];
    int32_t groupCount;
    RQ_UserGroupEntry groups[kUmMaxGroups];
    int32_t userCount;
    RQ_UserEntry users[kUmMaxUsers];
};

struct RQ_UserModify {
    char oldName[kUmTextBytes];
    RQ_UserEntry user;
};

struct RQ_GroupModify {
    char oldName[kUmTextBytes];
    RQ_UserGroupEntry group;
};

struct RQ_PasswordChange {
    char name[kUmTextBytes];
    char oldDigest[kUmTextBytes];
    char newDigest[kUmTextBytes];
};

static_assert(sizeof(RQ_UserGroupEntry) == sizeof(RQ_CFG_GROUP), "group entry layout");
static_assert(sizeof(RQ_UserEntry) == sizeof(RQ_CFG_USER), "user entry layout");
static_assert(offsetof(RQ_UserEntry, password) == 4196 && offsetof(RQ_UserEntry, reusable) == 4229, "user entry");
static_assert(offsetof(RQ_UserManagerInfo, groupCount) == 4100, "users record layout");
static_assert(offsetof(RQ_UserManagerInfo, userCount) == 212304, "users record layout");
static_assert(sizeof(RQ_UserManagerInfo) == sizeof(RQ_CFG_USERS), "users record layout");
static_assert(sizeof(RQ_UserModify) == sizeof(RQ_CFG_USER_MODIFY) && sizeof(RQ_GroupModify) == sizeof(RQ_CFG_GROUP_MODIFY),
              "modify records");
static_assert(sizeof(RQ_PasswordChange) == sizeof(RQ_CFG_PASSWORD_CHANGE), "password change record");

// Writes the 8-character digest of the zero-terminated text into out (no
// terminating zero). The device's login uses the same digest.
void MD5Encrypt(signed char *out, unsigned char *text);

// Counts from the device held to the record's bounds; a negative one is 0.
int UmRightCount(const RQ_UserManagerInfo &info);
int UmGroupCount(const RQ_UserManagerInfo &info);
int UmUserCount(const RQ_UserManagerInfo &info);
int UmEntryRightCount(int32_t count);

// A fixed-width field read up to its width.
QString UmFieldText(const char *field);
// Byte-exact comparison of two fields within their width.
bool UmSameField(const char *a, const char *b);
// Writes text as UTF-8: whole characters up to the field's whole width (a
// text of 32 bytes fills it with no zero), then zeros.
void UmSetField(char *field, const QString &text);

// An edit of a record text field (what the field holds); password echo when
// asked.
void UmSetupEdit(QLineEdit *edit, bool password);
// The look shared by the users table and the rights lists.
void UmSetupTable(QTableWidget *table, const QStringList &headerKeys);
// Appends a rights row for a raw right name of the record.
void UmAppendRightRow(QTableWidget *table, const char *rawName, bool checked);
// The checked rows' raw names into rights; their number.
int UmCheckedRights(const QTableWidget *table, char (*rights)[kUmTextBytes]);

// Zeroes a buffer that held a secret; the stores are not dropped as dead.
void UmWipe(void *buffer, size_t size);
// Sends a change of the device's accounts (codes 131 to 137) through the
// users page that from belongs to, only while the list the change was built
// from was read since the page's last refresh; -1 without such a page.
int UmSend(QWidget *from, long code, void *record);

} // namespace wdconf
