/*
 * Keeps operator accounts in a map ordered by id and converts them to and from XML with tinyxml2
 * and XmlModelFile. Loading parses the file into a temporary document, then empties the map and
 * refills it; saving builds a new document from the map. Iteration remembers an id instead of a
 * map iterator and has to begin with FirstUser, since NextUser returns -1 while there is no
 * cursor. AddUser draws ids from the same GlobalID that is stored in the file.
 */
#include "XMLUserList.h"

#include "FixedText.h"
#include "LogWriteSearch.h"
#include "XmlModelFile.h"

#include <QString>
#include <tinyxml2.h>
#include <cstring>

namespace {

QString LowerName(const char *name)
{
    // The length is bounded by the array size, so a name that fills every byte without a
    // terminator is not read past its end.
    return QString::fromUtf8(name, static_cast<int>(strnlen(name, sizeof XMLUser::UserName))).toLower();
}

} // namespace

int XMLUserList::FirstUser(XMLUser &user)
{
    m_cursorEnded = false;
    m_cursor.reset();
    if (m_users.empty()) {
        m_cursorEnded = true;
        return -1;
    }
    m_cursor = m_users.begin()->first;
    user = m_users.begin()->second;
    return 0;
}

int XMLUserList::NextUser(XMLUser &user, bool erase)
{
    if (m_cursorEnded || !m_cursor)
        return -1;
    const int64_t left = *m_cursor;
    // Searching by id works even if the cursor's user was deleted meanwhile: with ids 1, 3 and 7
    // and the cursor on 3, this finds 7 whether or not 3 is still listed. It may precede the erase
    // because erasing a map entry leaves iterators to the others valid.
    auto next = m_users.upper_bound(left);
    if (erase)
        m_users.erase(left);
    if (next == m_users.end()) {
        m_cursor.reset();
        m_cursorEnded = true;
        return -1;
    }
    m_cursor = next->first;
    user = next->second;
    return 0;
}

int XMLUserList::FindUser(int64_t id, XMLUser &user) const
{
    auto it = m_users.find(id);
    if (it == m_users.end())
        return -1;
    user = it->second;
    return 0;
}

bool XMLUserList::IsUserExist(const char *name) const
{
    if (!name)
        return false;
    const QString wanted = QString::fromUtf8(name).toLower();
    for (const auto &entry : m_users)
        if (LowerName(entry.second.UserName) == wanted)
            return true;
    return false;
}

int64_t XMLUserList::AddUser(XMLUser &user)
{
    FixedText::Terminate(user.UserName);
    if (!CLogWriteSearch::IsSafeUserName(QString::fromUtf8(user.UserName)))
        return -2;
    if (IsUserExist(user.UserName))
        return -1;
    // A file without GlobalID, or with one below a listed id, must not make
    // a new user replace an existing one.
    if (m_globalId < 1)
        m_globalId = 1;
    // With GlobalID 2 and ids 2 and 3 listed, the new user gets 4 and GlobalID becomes 5.
    while (m_users.count(m_globalId))
        ++m_globalId;
    user.UserID = m_globalId;
    m_users[m_globalId] = user;
    return m_globalId++;
}

int XMLUserList::DelUser(int64_t id)
{
    return m_users.erase(id) ? 0 : -1;
}

int XMLUserList::DelUser(const char *name)
{
    if (!name)
        return -1;
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        // Case counts here, unlike in IsUserExist: "admin" does not remove "Admin".
        if (std::strncmp(it->second.UserName, name, sizeof it->second.UserName) == 0) {
            m_users.erase(it);
            return 0;
        }
    }
    return -1;
}

int XMLUserList::UpDateUser(XMLUser &)
{
    return 0;
}

int XMLUserList::ClearUser()
{
    m_users.clear();
    return 0;
}

int XMLUserList::copy(const XMLUserList *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    m_users = other->m_users;
    m_globalId = other->m_globalId;
    return 0;
}

std::unique_ptr<XMLUserList> XMLUserList::clone() const
{
    // The cursor is not copied, so iterating the clone needs its own FirstUser.
    auto list = std::make_unique<XMLUserList>();
    list->copy(this);
    return list;
}

int XMLUserList::saveFile(const char *path) const
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    packetXmlInside(doc);
    return XmlModelFile::SaveXmlModel(doc, path, true);
}

int XMLUserList::loadFile(const char *path)
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    if (XmlModelFile::LoadXmlModel(doc, path) != 0)
        return -102;
    // GlobalID survives the clearing, so a file without that element leaves the previous value in
    // force.
    ClearUser();
    return parseXmlInside(doc);
}

void XMLUserList::packetXmlInside(tinyxml2::XMLDocument &doc) const
{
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "Userinfo");
    XmlModelFile::SetXmlNumber(root->InsertNewChildElement("GlobalID"), "ID", m_globalId);
    for (const auto &entry : m_users) {
        tinyxml2::XMLElement *user = root->InsertNewChildElement("User");
        XmlModelFile::SetXmlNumber(user, "UserID", entry.first);
        user->SetAttribute("UserName", FixedText::Get(entry.second.UserName).constData());
    }
}

int XMLUserList::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("Userinfo");
    if (!root)
        return -201;
    if (const tinyxml2::XMLElement *global = root->FirstChildElement("GlobalID")) {
        if (!XmlModelFile::XmlParseInt64(global->Attribute("ID"), m_globalId))
            return -401;
    }
    for (const tinyxml2::XMLElement *e = root->FirstChildElement("User"); e; e = e->NextSiblingElement("User")) {
        XMLUser user;
        if (!XmlModelFile::XmlParseInt64(e->Attribute("UserID"), user.UserID))
            return -401;
        const char *name = e->Attribute("UserName");
        if (!name)
            return -402;
        FixedText::Copy(user.UserName, name);
        // A repeated UserID overwrites the earlier entry: the last one in the file wins.
        m_users[user.UserID] = user;
    }
    return 0;
}
