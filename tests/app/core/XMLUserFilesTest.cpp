/*
 * Exercises one user's record with its devices, and a list of users with an id counter, each
 * stored as XML. Small builders fill the records, and Users and Devices turn a list into text by
 * driving its own cursor, so calling them disturbs a walk in progress. The round trips compare
 * with golden files, and tables of incomplete or extreme input pin down what is left in memory
 * after each failure. The last two tests cover adding, removing and copying, including removal in
 * the middle of a walk.
 */
#include "FixedText.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"
#include "XmlFileTestUtil.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace xmltest;

namespace {

// The tests carry this through as plain text. It is also part of the golden userinfo.xml, so the
// two must change together.
const char kStoredHash[] = "$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw";

// Leaves UserID alone, because AddUser assigns the id and writes it into the record it is given.
XMLUser User(const char *name)
{
    XMLUser user;
    FixedText::Copy(user.UserName, name);
    return user;
}

// AddDevice allows one entry per address, so devices meant for the same record need different ip
// values.
XMLUserDevice UserDevice(const char *name, const char *ip, int port, int type, int64_t id)
{
    XMLUserDevice d;
    FixedText::Copy(d.DeviceName, name);
    FixedText::Copy(d.DeviceIP, ip);
    d.DevicePort = port;
    d.DeviceType = type;
    d.ID = id;
    return d;
}

// The users as "id:name", in list order.
std::vector<std::string> Users(XMLUserList &list)
{
    std::vector<std::string> out;
    XMLUser u;
    for (int r = list.FirstUser(u); r == 0; r = list.NextUser(u))
        out.push_back(std::to_string(u.UserID) + ':' + u.UserName);
    return out;
}

// The devices as "id:ip:port", in list order.
std::vector<std::string> Devices(XMLUserInfo &info)
{
    std::vector<std::string> out;
    XMLUserDevice d;
    for (int r = info.FirstDevice(d); r == 0; r = info.NextDevice(d))
        out.push_back(std::to_string(d.ID) + ':' + d.DeviceIP + ':' + std::to_string(d.DevicePort));
    return out;
}

// Builds the record stored in the golden userinfo.xml. The ampersand and the quotes make the
// writer escape attribute values. UserDeviceOperations starts from the same two devices, so
// changing them here affects both tests.
XMLUserInfo Operator()
{
    XMLUserInfo info;
    info.UserID = 2;
    FixedText::Copy(info.UserName, "operator");
    FixedText::Copy(info.UserPassword, kStoredHash);
    FixedText::Copy(info.PicturePath, "/pics/op & co.png");
    FixedText::Copy(info.UserPhone, "+1 555 0100");
    info.UserType = 0;
    info.UserPower = 0x8B;
    info.AddDevice(UserDevice("Gate \"A\"", "192.168.1.10", 37777, 2, 3));
    info.AddDevice(UserDevice("Lobby", "cam.example.net", 34567, 1, 9));
    return info;
}

} // namespace

TEST(XMLUserFiles, UserInfoRoundTripsInTheGoldenLayout)
{
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("userinfo.xml").toUtf8();
    const XMLUserInfo written = Operator();
    ASSERT_EQ(written.saveFile(path), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("userinfo.xml")));
    EXPECT_TRUE(XmllintAccepts(path));
    // Masks out everything except the read bits of group and others; both must be off.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(path)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
        << "it holds the stored password";

    XMLUserInfo back;
    // This device must be gone after loading, which shows that the devices in the file replace
    // those in memory.
    back.AddDevice(UserDevice("old", "10.0.0.1", 1, 1, 1));
    ASSERT_EQ(back.loadFile(path), 0);
    EXPECT_EQ(back.UserID, 2);
    EXPECT_STREQ(back.UserName, "operator");
    EXPECT_STREQ(back.UserPassword, kStoredHash);
    EXPECT_STREQ(back.PicturePath, "/pics/op & co.png");
    EXPECT_STREQ(back.UserPhone, "+1 555 0100");
    EXPECT_EQ(back.UserType, 0);
    EXPECT_EQ(back.UserPower, 0x8B);
    EXPECT_EQ(Devices(back), (std::vector<std::string>{"3:192.168.1.10:37777", "9:cam.example.net:34567"}));
    EXPECT_STREQ(back.Devices()[0].DeviceName, "Gate \"A\"");
    EXPECT_EQ(back.Devices()[1].DeviceType, 1);

    // What the file gives back is what was written.
    ASSERT_EQ(back.saveFile(path), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("userinfo.xml")));
}

TEST(XMLUserFiles, UserListRoundTripsInTheGoldenLayout)
{
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("userlist.xml").toUtf8();
    XMLUserList list;
    XMLUser admin = User("admin");
    XMLUser op = User("operator");
    // The result is the new id, and negative results are refusals. The id is also written back
    // into the argument, so callers pass a named variable and not a temporary.
    EXPECT_EQ(list.AddUser(admin), 1);
    EXPECT_EQ(admin.UserID, 1);
    EXPECT_EQ(list.AddUser(op), 2);
    ASSERT_EQ(list.saveFile(path), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("userlist.xml")));
    EXPECT_TRUE(XmllintAccepts(path));

    XMLUserList back;
    XMLUser stale = User("stale");
    back.AddUser(stale);
    ASSERT_EQ(back.loadFile(path), 0);
    EXPECT_EQ(Users(back), (std::vector<std::string>{"1:admin", "2:operator"}));
    // The counter holds the next id to give out: 1 and 2 are taken, so it reads back as 3.
    EXPECT_EQ(back.GlobalID(), 3);
}

TEST(XMLUserFiles, ReadingRulesAndFailures)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("file.xml");
    const QByteArray name = path.toUtf8();
    // A start tag left open. Rows that use it add the closing bracket, the devices and the end
    // tag.
    const char root[] = R"(<Userinfo UserName="u" PicturePath="p" UserPhone="1" UserPassword="x" UserID="4" UserType="1" UserPower="3")";

    // The rows fix the order of reading: all texts are looked up, then the numbers are stored one
    // by one, then the texts are copied, and the devices come last. So a missing text leaves
    // UserID at 0, while a missing UserPower leaves UserID at 4 with an empty name. Devices are
    // added one at a time, so those before a bad one stay.
    const struct {
        const char *what;
        QByteArray xml;
        // A missing text gives -402; a missing number, or one too large for its field, gives -401.
        int result;
        int64_t id;          // UserID afterwards
        // Null marks the row with the over-long name, whose expected value is built in the loop.
        const char *name;    // UserName afterwards
        std::vector<std::string> devices;
    } infoCases[] = {
        {"complete", QByteArray(root) + R"(><UserDevice DeviceName="a" DeviceIP="1.1.1.1" DeviceType="1" DevicePort="80" ID="5"/></Userinfo>)",
         0, 4, "u", {"5:1.1.1.1:80"}},
        {"wrong root", "<UserInfo/>", -201, 0, "", {}},
        {"text missing: numbers are not read", R"(<Userinfo UserName="u" PicturePath="p" UserPhone="1" UserID="4" UserType="1" UserPower="3"/>)",
         -402, 0, "", {}},
        {"number missing: texts are not copied", R"(<Userinfo UserName="u" PicturePath="p" UserPhone="1" UserPassword="x" UserID="4" UserType="1"/>)",
         -401, 4, "", {}},
        {"device without its port: the ones before stay",
         QByteArray(root) + R"(><UserDevice DeviceName="a" DeviceIP="1.1.1.1" DeviceType="1" DevicePort="80" ID="5"/>)"
             R"(<UserDevice DeviceName="b" DeviceIP="2.2.2.2" DeviceType="1" ID="6"/></Userinfo>)",
         -401, 4, "u", {"5:1.1.1.1:80"}},
        {"device without its address", QByteArray(root) + R"(><UserDevice DeviceName="b" DeviceType="1" DevicePort="1" ID="6"/></Userinfo>)",
         -402, 4, "u", {}},
        {"malformed and over-long values", R"(<Userinfo UserName=")" + QByteArray(300, 'n')
             + R"(" PicturePath="p" UserPhone="1" UserPassword="x" UserID="x7" UserType="1" UserPower="3"/>)",
         0, 0, nullptr, {}},
        {"number outside its field: refused like a missing one",
         R"(<Userinfo UserName="u" PicturePath="p" UserPhone="1" UserPassword="x" UserID="4" UserType="4294967297" UserPower="3"/>)",
         -401, 4, "", {}},
        {"device port outside its field",
         QByteArray(root) + R"(><UserDevice DeviceName="a" DeviceIP="1.1.1.1" DeviceType="1" DevicePort="65616" ID="5"/>)"
             R"(<UserDevice DeviceName="b" DeviceIP="2.2.2.2" DeviceType="1" DevicePort="4294967376" ID="6"/></Userinfo>)",
         -401, 4, "u", {"5:1.1.1.1:65616"}},
        {"64-bit ids", QByteArray(R"(<Userinfo UserName="u" PicturePath="p" UserPhone="1" UserPassword="x" UserID="8589934593" UserType="1" UserPower="3">)")
             + R"(<UserDevice DeviceName="a" DeviceIP="1.1.1.1" DeviceType="1" DevicePort="80" ID="-9223372036854775808"/></Userinfo>)",
         0, 8589934593, "u", {"-9223372036854775808:1.1.1.1:80"}},
    };
    // The extreme numbers would look harmless if cut short: 4294967297 is 2^32 + 1 and would
    // become 1, and 65616 is 65536 + 80 and would become port 80 in 16 bits. The port field is
    // wider than that, so 65616 is kept, while 4294967376, 2^32 + 80, is refused. Text that is not
    // a number, such as x7, is no error and reads as 0.
    for (const auto &c : infoCases) {
        WriteAll(path, c.xml);
        XMLUserInfo info;
        EXPECT_EQ(info.loadFile(name), c.result) << c.what;
        EXPECT_EQ(info.UserID, c.id) << c.what;
        if (c.name) {
            EXPECT_STREQ(info.UserName, c.name) << c.what;
        } else {
            // The 300 letters are cut to 255 and loading still succeeds.
            EXPECT_EQ(std::string(info.UserName), std::string(255, 'n')) << c.what;
        }
        EXPECT_EQ(Devices(info), c.devices) << c.what;
    }

    // The counter is read before the users, so a GlobalID without its id leaves the list empty,
    // whereas a bad user keeps the ones before it.
    const struct {
        const char *what;
        QByteArray xml;
        int result;
        std::vector<std::string> users;
        // Stays at its starting value of 1 when the file gives none, even if the users read have
        // higher ids; AddUser copes with that by skipping ids in use.
        int64_t globalId;
    } listCases[] = {
        {"no GlobalID: the counter stays", R"(<Userinfo><User UserID="4" UserName="a"/><User UserID="9" UserName="b"/></Userinfo>)",
         0, {"4:a", "9:b"}, 1},
        {"a repeated id keeps the later name", R"(<Userinfo><GlobalID ID="8"/><User UserID="4" UserName="a"/><User UserID="4" UserName="b"/></Userinfo>)",
         0, {"4:b"}, 8},
        {"GlobalID without its id", R"(<Userinfo><GlobalID/><User UserID="4" UserName="a"/></Userinfo>)", -401, {}, 1},
        {"user without a name", R"(<Userinfo><User UserID="4" UserName="a"/><User UserID="5"/></Userinfo>)",
         -402, {"4:a"}, 1},
        {"user without an id", R"(<Userinfo><User UserName="a"/></Userinfo>)", -401, {}, 1},
        {"wrong root", "<Users/>", -201, {}, 1},
    };
    for (const auto &c : listCases) {
        WriteAll(path, c.xml);
        XMLUserList list;
        EXPECT_EQ(list.loadFile(name), c.result) << c.what;
        EXPECT_EQ(Users(list), c.users) << c.what;
        EXPECT_EQ(list.GlobalID(), c.globalId) << c.what;
    }

    XMLUserList list;
    XMLUser kept = User("kept");
    list.AddUser(kept);
    // A missing file must be noticed before the list is touched, so the user added above stays.
    EXPECT_EQ(list.loadFile(tmp.filePath("missing.xml").toUtf8()), -102);
    EXPECT_EQ(Users(list), std::vector<std::string>{"1:kept"});
    EXPECT_EQ(list.loadFile(nullptr), -101);
    EXPECT_EQ(list.saveFile(nullptr), -101);
    EXPECT_EQ(list.saveFile(UnwritablePath(tmp)), -102);
    XMLUserInfo info;
    EXPECT_EQ(info.loadFile(nullptr), -101);
    EXPECT_EQ(info.saveFile(UnwritablePath(tmp)), -102);
}

TEST(XMLUserFiles, UserListOperations)
{
    XMLUserList list;
    XMLUser op = User("operator");
    EXPECT_EQ(list.AddUser(op), 1);
    XMLUser again = User("Operator");
    EXPECT_EQ(list.AddUser(again), -1) << "names are unique case-insensitively";
    EXPECT_TRUE(list.IsUserExist("OPERATOR"));

    // A name that cannot name an operator's tables and folder is refused.
    for (const char *bad : {"", "../admin", "a/b", ".hidden", "x'; DROP TABLE y;--", "sqlite_master", " pad"}) {
        XMLUser user = User(bad);
        // Refused names give -2, which callers can tell from the -1 for a name already taken.
        EXPECT_EQ(list.AddUser(user), -2) << bad;
    }
    XMLUser accented = User("José-2");
    // One duplicate and seven refused names came before, yet this user gets 2, so a refused call
    // uses up no id.
    EXPECT_EQ(list.AddUser(accented), 2);

    // Iteration with removal: the user the cursor leaves goes.
    XMLUser u;
    ASSERT_EQ(list.FirstUser(u), 0);
    // With true, the user being left is erased before the next one is delivered: operator goes and
    // José-2 is returned. The following call erases José-2 and has nothing more to deliver, hence
    // -1 with an empty list.
    ASSERT_EQ(list.NextUser(u, true), 0);
    EXPECT_STREQ(u.UserName, "José-2");
    EXPECT_EQ(list.NextUser(u, true), -1) << "erases the last one and reports the end";
    EXPECT_EQ(list.NextUser(u), -1);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.FirstUser(u), -1);

    // A list whose counter lags behind its ids never hands out a used id.
    QTemporaryDir tmp;
    const QString path = tmp.filePath("userlist.xml");
    // The counter says 2, but 1, 2 and 4 are taken. The first new user skips 2 and gets 3; the
    // second skips 4 and gets 5, leaving the counter at 6.
    WriteAll(path, R"(<Userinfo><GlobalID ID="2"/><User UserID="1" UserName="admin"/><User UserID="2" UserName="a"/><User UserID="4" UserName="b"/></Userinfo>)");
    ASSERT_EQ(list.loadFile(path.toUtf8()), 0);
    XMLUser c = User("c");
    XMLUser d = User("d");
    EXPECT_EQ(list.AddUser(c), 3);
    EXPECT_EQ(list.AddUser(d), 5);
    // The list is ordered by id and not by time of adding, so c with id 3 stands before b with id
    // 4.
    EXPECT_EQ(Users(list), (std::vector<std::string>{"1:admin", "2:a", "3:c", "4:b", "5:d"}));

    EXPECT_EQ(list.DelUser(int64_t(4)), 0);
    EXPECT_EQ(list.DelUser(int64_t(4)), -1);
    // Adding and IsUserExist ignore case, but deleting does not, so a caller must pass the name as
    // it is stored.
    EXPECT_EQ(list.DelUser("C"), -1) << "removal by name is exact";
    EXPECT_EQ(list.DelUser("c"), 0);
    EXPECT_EQ(list.FindUser(5, u), 0);
    EXPECT_STREQ(u.UserName, "d");
    EXPECT_EQ(list.FindUser(3, u), -1);

    const auto copy = list.clone();
    EXPECT_EQ(Users(*copy), Users(list));
    // The copy takes over the counter too. Deleting 3 and 4 has not lowered it, so their ids are
    // not given out again.
    EXPECT_EQ(copy->GlobalID(), 6);
    EXPECT_EQ(list.copy(nullptr), -1);
    EXPECT_EQ(list.ClearUser(), 0);
    EXPECT_EQ(list.GlobalID(), 6) << "clearing keeps the counter";
}

TEST(XMLUserFiles, UserDeviceOperations)
{
    XMLUserInfo info = Operator();
    // Refused although the port and the id differ: only the address decides whether a device is
    // already there.
    EXPECT_EQ(info.AddDevice(UserDevice("dup", "192.168.1.10", 80, 1, 12)), -1) << "one entry per address";
    EXPECT_EQ(info.AddDevice(UserDevice("same ip, other port", "192.168.1.11", 80, 1, 12)), 0);
    EXPECT_TRUE(info.IsDeviceExist("cam.example.net"));
    // The entry is found by its address and the other values are replaced, so the port becomes 1,
    // as the listing further down shows.
    EXPECT_EQ(info.UpDateDevice(UserDevice("Lobby 2", "cam.example.net", 1, 1, 9)), 0);
    EXPECT_STREQ(info.Devices()[1].DeviceName, "Lobby 2");
    EXPECT_EQ(info.UpDateDevice(UserDevice("x", "10.9.9.9", 1, 1, 1)), -1);

    // By "<address>:<port>": the address alone or another port is no match.
    EXPECT_EQ(info.DelDevice("192.168.1.10:80"), -1);
    EXPECT_EQ(info.DelDevice("192.168.1.10"), -1);
    EXPECT_EQ(info.DelDevice("192.168.1.10:37777"), 0);
    EXPECT_EQ(info.DelDevice(int64_t(12)), 0);
    EXPECT_EQ(info.DelDevice(int64_t(12)), -1);
    EXPECT_EQ(Devices(info), std::vector<std::string>{"9:cam.example.net:1"});

    // A removal during an iteration keeps the cursor on the next device.
    info.AddDevice(UserDevice("b", "b", 1, 1, 20));
    info.AddDevice(UserDevice("c", "c", 1, 1, 21));
    XMLUserDevice d;
    ASSERT_EQ(info.FirstDevice(d), 0);
    // The walk has passed device 9 and stands on 20 when 20 is removed. The next step must give
    // 21; a cursor that moved on both at the removal and at the step would miss it.
    ASSERT_EQ(info.NextDevice(d), 0);
    EXPECT_EQ(d.ID, 20);
    info.DelDevice(int64_t(20));
    ASSERT_EQ(info.NextDevice(d), 0);
    EXPECT_EQ(d.ID, 21);
    EXPECT_EQ(info.NextDevice(d), -1);

    // The clone must carry the plain fields as well as the devices, so the password is checked
    // separately from the listing.
    const auto copy = info.clone();
    EXPECT_EQ(Devices(*copy), Devices(info));
    EXPECT_STREQ(copy->UserPassword, kStoredHash);
    EXPECT_EQ(info.copy(nullptr), -1);
    info.ClearDevice();
    EXPECT_EQ(info.FirstDevice(d), -1);
}
