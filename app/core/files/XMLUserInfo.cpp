/*
 * Keeps one operator's data and assigned devices, and stores both in a Userinfo XML document. Text
 * lives in fixed char arrays, so incoming text goes through FixedText and IP comparisons are
 * bounded by the field size. A password text too long for its field is carried separately and
 * written back unchanged. Loading replaces the device list, while AddDevice, UpDateDevice and the
 * DelDevice overloads edit it in place; the cursor behind FirstDevice and NextDevice is told of
 * removals.
 */
#include "XMLUserInfo.h"

#include "FixedText.h"
#include "XmlModelFile.h"

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <tinyxml2.h>
#include <algorithm>
#include <cstring>

namespace {

// A token's hash is 72 characters: a longer value is none.
constexpr std::size_t kRememberedLoginMaxBytes = 256;

// Compares at most fieldSize bytes, so a field without a NUL is not read past its end. A null text
// matches nothing, which makes IsDeviceExist(nullptr) false.
bool SameText(const char *field, std::size_t fieldSize, const char *text)
{
    return text && std::strncmp(field, text, fieldSize) == 0;
}

} // namespace

int XMLUserInfo::FirstDevice(XMLUserDevice &device)
{
    const int i = m_cursor.First(m_devices.size());
    if (i < 0)
        return -1;
    device = m_devices[static_cast<std::size_t>(i)];
    return 0;
}

int XMLUserInfo::NextDevice(XMLUserDevice &device)
{
    const int i = m_cursor.Next(m_devices.size());
    if (i < 0)
        return -1;
    device = m_devices[static_cast<std::size_t>(i)];
    return 0;
}

int XMLUserInfo::AddDevice(const XMLUserDevice &device)
{
    // The copy is terminated, so the caller's struct stays as it is. The IP alone decides about
    // duplicates: a second device with the same IP and another port gets -1.
    XMLUserDevice copy = device;
    FixedText::Terminate(copy.DeviceName);
    FixedText::Terminate(copy.DeviceIP);
    if (IsDeviceExist(copy.DeviceIP))
        return -1;
    m_devices.push_back(copy);
    return 0;
}

int XMLUserInfo::UpDateDevice(const XMLUserDevice &device)
{
    XMLUserDevice copy = device;
    FixedText::Terminate(copy.DeviceName);
    FixedText::Terminate(copy.DeviceIP);
    for (XMLUserDevice &d : m_devices) {
        if (SameText(d.DeviceIP, sizeof d.DeviceIP, copy.DeviceIP)) {
            // Replaces the whole record, ID and port included, at its old place in the list.
            d = copy;
            return 0;
        }
    }
    return -1;
}

bool XMLUserInfo::IsDeviceExist(const char *deviceIp) const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [deviceIp](const XMLUserDevice &d) {
        return SameText(d.DeviceIP, sizeof d.DeviceIP, deviceIp);
    });
}

int XMLUserInfo::DelDevice(int64_t id)
{
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].ID == id) {
            m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(i));
            m_cursor.Removed(i);
            return 0;
        }
    }
    return -1;
}

int XMLUserInfo::DelDevice(const char *key)
{
    if (!key)
        return -1;
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        const XMLUserDevice &d = m_devices[i];
        // The key is the IP, a colon and the port in decimal without padding, so port 8000 gives
        // the ending ":8000"; the comparison is exact.
        const QByteArray deviceKey = FixedText::Get(d.DeviceIP) + ':' + QByteArray::number(d.DevicePort);
        if (deviceKey == key) {
            m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(i));
            m_cursor.Removed(i);
            return 0;
        }
    }
    return -1;
}

int XMLUserInfo::ClearDevice()
{
    m_devices.clear();
    m_cursor.Reset();
    return 0;
}

int XMLUserInfo::copy(const XMLUserInfo *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    UserID = other->UserID;
    UserType = other->UserType;
    UserPower = other->UserPower;
    std::memcpy(UserName, other->UserName, sizeof UserName);
    std::memcpy(UserPassword, other->UserPassword, sizeof UserPassword);
    std::memcpy(PicturePath, other->PicturePath, sizeof PicturePath);
    std::memcpy(UserPhone, other->UserPhone, sizeof UserPhone);
    // This and the remembered login travel along because packetXmlInside writes them: a clone
    // without them would save a file that lacks the values.
    m_overlongPassword = other->m_overlongPassword;
    m_rememberedLogin = other->m_rememberedLogin;
    m_devices = other->m_devices;
    m_cursor.Reset();
    return 0;
}

std::unique_ptr<XMLUserInfo> XMLUserInfo::clone() const
{
    auto info = std::make_unique<XMLUserInfo>();
    info->copy(this);
    return info;
}

int XMLUserInfo::saveFile(const char *path) const
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    packetXmlInside(doc);
    // The stored password form (a hash, or the reversible text of an older
    // file) is for the program's eyes only.
    return XmlModelFile::SaveXmlModel(doc, path, true);
}

int XMLUserInfo::loadFile(const char *path)
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    if (XmlModelFile::LoadXmlModel(doc, path) != 0)
        return -102;
    // Needed because parseXmlInside appends devices. It comes after the read, so -102 leaves the
    // object unchanged; a parse failure leaves the list empty or with the devices read before it.
    ClearDevice();
    return parseXmlInside(doc);
}

void XMLUserInfo::packetXmlInside(tinyxml2::XMLDocument &doc) const
{
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "Userinfo");
    root->SetAttribute("UserName", FixedText::Get(UserName).constData());
    root->SetAttribute("PicturePath", FixedText::Get(PicturePath).constData());
    root->SetAttribute("UserPhone", FixedText::Get(UserPhone).constData());
    // An overlong text is written back from m_overlongPassword, so that loading and saving does
    // not lose it. The QByteArray from Get lives until the end of the statement, and SetAttribute
    // copies the text.
    root->SetAttribute("UserPassword",
                       PasswordUnusable() ? m_overlongPassword.c_str() : FixedText::Get(UserPassword).constData());
    XmlModelFile::SetXmlNumber(root, "UserID", UserID);
    XmlModelFile::SetXmlNumber(root, "UserType", UserType);
    XmlModelFile::SetXmlNumber(root, "UserPower", UserPower);
    // Left out when empty; parseXmlInside reads a missing attribute as an empty string.
    if (!m_rememberedLogin.empty())
        root->SetAttribute("RememberedLogin", m_rememberedLogin.c_str());
    for (const XMLUserDevice &d : m_devices) {
        tinyxml2::XMLElement *e = root->InsertNewChildElement("UserDevice");
        e->SetAttribute("DeviceName", FixedText::Get(d.DeviceName).constData());
        e->SetAttribute("DeviceIP", FixedText::Get(d.DeviceIP).constData());
        XmlModelFile::SetXmlNumber(e, "DeviceType", d.DeviceType);
        XmlModelFile::SetXmlNumber(e, "DevicePort", d.DevicePort);
        XmlModelFile::SetXmlNumber(e, "ID", d.ID);
    }
}

int XMLUserInfo::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("Userinfo");
    if (!root)
        return -201;

    const char *texts[4] = {};
    const char *const textNames[4] = {"UserName", "PicturePath", "UserPhone", "UserPassword"};
    // All four texts are looked up before any field is written, so -402 from here leaves the
    // operator's fields as they were. The pointers belong to doc.
    for (int i = 0; i < 4; ++i) {
        texts[i] = root->Attribute(textNames[i]);
        if (!texts[i])
            return -402;
    }
    // A number outside its field's range is refused like a missing one.
    if (!XmlModelFile::XmlParseInt64(root->Attribute("UserID"), UserID))
        return -401;
    if (!XmlModelFile::XmlParseInt(root->Attribute("UserType"), UserType))
        return -401;
    if (!XmlModelFile::XmlParseInt(root->Attribute("UserPower"), UserPower))
        return -401;
    FixedText::Copy(UserName, texts[0]);
    FixedText::Copy(PicturePath, texts[1]);
    FixedText::Copy(UserPhone, texts[2]);
    // A stored password form is used whole or not at all: a cut one would
    // match nothing once written back.
    m_overlongPassword.clear();
    // Strictly less leaves room for the NUL: a text of sizeof UserPassword - 1 bytes fits, one
    // byte more goes to the other branch.
    if (std::strlen(texts[3]) < sizeof UserPassword) {
        FixedText::Copy(UserPassword, texts[3]);
    } else {
        // Wipes the value of an earlier load, which would otherwise remain in the field.
        std::memset(UserPassword, 0, sizeof UserPassword);
        m_overlongPassword = texts[3];
        qWarning().noquote() << "Stored password form of" << QString::fromUtf8(UserName) << "is"
                             << m_overlongPassword.size() << "bytes, longer than its field: it cannot be used";
    }
    // An overlong value is the hash of no token: it is dropped.
    const char *remembered = root->Attribute("RememberedLogin");
    // A value of 256 bytes is kept, one of 257 gives an empty string, as does a missing attribute.
    m_rememberedLogin = remembered && std::strlen(remembered) <= kRememberedLoginMaxBytes ? remembered : "";

    for (const tinyxml2::XMLElement *e = root->FirstChildElement("UserDevice"); e;
         e = e->NextSiblingElement("UserDevice")) {
        const char *name = e->Attribute("DeviceName");
        const char *ip = e->Attribute("DeviceIP");
        if (!name || !ip)
            return -402;
        // Filled completely before push_back, so a device with a missing or refused value is not
        // added, while the ones before it stay. Unlike AddDevice, this does not compare IPs.
        XMLUserDevice d;
        if (!XmlModelFile::XmlParseInt(e->Attribute("DeviceType"), d.DeviceType)
            || !XmlModelFile::XmlParseInt(e->Attribute("DevicePort"), d.DevicePort)
            || !XmlModelFile::XmlParseInt64(e->Attribute("ID"), d.ID))
            return -401;
        FixedText::Copy(d.DeviceName, name);
        FixedText::Copy(d.DeviceIP, ip);
        m_devices.push_back(d);
    }
    return 0;
}
