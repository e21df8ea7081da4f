#pragma once

#include "XMLUser.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace tinyxml2 { class XMLDocument; }

// The list of operator accounts and its file userlist.xml: users by id in
// ascending order, and GlobalID, the id the next added user gets. Names are
// unique case-insensitively. No locks: used on the GUI thread.
class XMLUserList
{
public:
    // 0 with the user of the lowest id (the cursor on it); -1 when empty.
    int FirstUser(XMLUser &user);
    // Moves the cursor to the next user: 0 with that user; -1 at the end and
    // on every later call. With erase set, the user the cursor leaves (the one
    // returned last) is removed.
    int NextUser(XMLUser &user, bool erase = false);
    int FindUser(int64_t id, XMLUser &user) const;
    // Whether a user has that name, compared case-insensitively.
    bool IsUserExist(const char *name) const;
    // Adds a user under the next free id from GlobalID (written into user),
    // GlobalID then one past it. Returns the id; -1 when the name is taken;
    // -2 when it cannot name an operator (see CLogWriteSearch::IsSafeUserName).
    int64_t AddUser(XMLUser &user);
    // 0, or -1 when there is no such id.
    int DelUser(int64_t id);
    // Removes the first user (ascending id) of exactly that name: 0, or -1.
    int DelUser(const char *name);
    // Does nothing; 0.
    int UpDateUser(XMLUser &user);
    // Removes every user; GlobalID stays. 0.
    int ClearUser();
    // Replaces users and GlobalID by other's: 0, or -1 for null.
    int copy(const XMLUserList *other);
    std::unique_ptr<XMLUserList> clone() const;

    // Rewrites the file whole: 0; -101 null path; -102 not written.
    int saveFile(const char *path) const;
    // -101 null path; -102 cannot be read or parsed (the list is unchanged);
    // otherwise the users are replaced by the file's: parseXmlInside.
    int loadFile(const char *path);
    void packetXmlInside(tinyxml2::XMLDocument &doc) const;
    // 0; -201 no Userinfo root; -401 a "GlobalID" or "UserID" attribute is
    // missing; -402 a "UserName". What was read before the failure stays.
    int parseXmlInside(tinyxml2::XMLDocument &doc);

    int64_t GlobalID() const { return m_globalId; }
    std::size_t Count() const { return m_users.size(); }

private:
    std::map<int64_t, XMLUser> m_users;
    std::optional<int64_t> m_cursor;  // id under the cursor
    bool m_cursorEnded = false;
    int64_t m_globalId = 1;
};
