#pragma once

#include "ListCursor.h"
#include "XMLUserDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 { class XMLDocument; }

// One operator's account record and its file userinfo.xml in the operator's
// folder: name, password, phone, picture, type, rights and assigned devices.
// Texts are UTF-8, cut at a character boundary to fit their fields. No locks:
// used on the GUI thread.
class XMLUserInfo
{
public:
    int64_t UserID = 0;          // the id in the user list
    char UserName[256] = {};
    // The stored form of the password (see UserPassword.h); never the plain
    // password. Set it with CDataCenter::SetUserPassword. A stored form read
    // from a file that does not fit here is never cut: the field stays empty,
    // PasswordUnusable() tells, and the file is written back with that form
    // whole until a new password is set.
    char UserPassword[256] = {};
    char PicturePath[256] = {};
    char UserPhone[128] = {};
    int32_t UserType = 0;        // 0 normal user, 1 system manager
    int32_t UserPower = 0;       // bit n grants User_Right n

    // 0 with the first device (the cursor on it); -1 when there is none.
    int FirstDevice(XMLUserDevice &device);
    // Moves the cursor on: 0 with that device; -1 at the end and on every
    // later call.
    int NextDevice(XMLUserDevice &device);
    // Appends a copy: 0, or -1 when a device with the same DeviceIP is listed.
    int AddDevice(const XMLUserDevice &device);
    // Overwrites the first device with the same DeviceIP: 0, or -1 when none.
    int UpDateDevice(const XMLUserDevice &device);
    bool IsDeviceExist(const char *deviceIp) const;
    // Removes the first device of that id: 0, or -1 when there is none.
    int DelDevice(int64_t id);
    // Removes the first device whose "<DeviceIP>:<DevicePort>" equals key: 0,
    // or -1 when there is none.
    int DelDevice(const char *key);
    int ClearDevice();
    const std::vector<XMLUserDevice> &Devices() const { return m_devices; }

    // Whether the file's stored password form is too long for UserPassword
    // (and so matches no password).
    bool PasswordUnusable() const { return !m_overlongPassword.empty() && UserPassword[0] == '\0'; }

    // The hash of the operator's remembered-login token (UserPassword.h),
    // empty when none: attribute RememberedLogin, which older files lack.
    const std::string &RememberedLoginHash() const { return m_rememberedLogin; }
    void SetRememberedLoginHash(const std::string &hash) { m_rememberedLogin = hash; }

    // Takes id, type, rights, the four texts, the remembered-login hash and
    // the devices of other: 0, or -1 for null.
    int copy(const XMLUserInfo *other);
    std::unique_ptr<XMLUserInfo> clone() const;

    // Rewrites the file whole: 0; -101 null path; -102 not written.
    int saveFile(const char *path) const;
    // -101 null path; -102 cannot be read or parsed (the record is unchanged);
    // otherwise the devices are cleared and the file read: parseXmlInside.
    int loadFile(const char *path);
    void packetXmlInside(tinyxml2::XMLDocument &doc) const;
    // 0; -201 no Userinfo root; -401 a number attribute or -402 a text
    // attribute is missing. The numbers of the root are kept as read, its
    // texts only when all seven attributes are there; the devices before a
    // failing one stay.
    int parseXmlInside(tinyxml2::XMLDocument &doc);

private:
    std::vector<XMLUserDevice> m_devices;
    CListCursor m_cursor;
    std::string m_overlongPassword;  // a stored form longer than UserPassword holds
    std::string m_rememberedLogin;
};
