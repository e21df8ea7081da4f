// usersshot: writes <folder>/users_page.png, the main window on its users page
// with three cards (the administrator and two operators, one of them with
// the simulated device assigned), that operator's card open. The picture is
// checked for its size and that it is not blank. Exit code 0 when it is
// good. Run it on a real screen server (the users_shot target uses a
// 1920x1080 virtual one).
#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "OperatorPicture.h"
#include "PageAudit.h"
#include "PersonnelManagePage.h"
#include "ShellShot.h"
#include "UserInfoWidget.h"
#include "UserPassword.h"
#include "XMLUserList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <iostream>
#include <set>

namespace {

// Only the starting size handed to the stage. The pictures are checked against the window's own
// size at the time, so a window that settles on another size is still accepted.
constexpr QSize kUsersShotWindow(1280, 800);

// Always returns false, so that a caller can report and give up in one expression, either "return
// UsersShotFail(...)" or "test || UsersShotFail(...)".
bool UsersShotFail(const std::string &what)
{
    std::cerr << "usersshot: " << what << '\n';
    return false;
}

// One operator to create. rights is a bit mask that goes unchanged into UserPower; the second
// row's bits, for example, add up to 0xCA.
struct UsersShotUser {
    const char *name;
    const char *phone;
    int rights;
};
// The name "nightshift" is repeated as plain text in WriteUsers, for the device file, and in
// ShootUsersPage, to find the card. Renaming it here alone makes both of them miss.
const UsersShotUser kUsersShotUsers[] = {
    {"guard", "0755-1234", 0x01 | 0x02 | 0x04},
    {"nightshift", "0755-5678", 0x02 | 0x08 | 0x40 | 0x80},
};

// The two operators' accounts and list entries; the second gets the device.
bool WriteUsers(long deviceId)
{
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    const QByteArray listPath = QFile::encodeName(QDir(admin).filePath(QStringLiteral("userlist.xml")));
    XMLUserList list;
    // The stored list is loaded before anything is added, so that the save at the end keeps its
    // entries. Only two users are added here, while ShootUsersPage expects three cards.
    list.loadFile(listPath.constData());
    for (const UsersShotUser &user : kUsersShotUsers) {
        XMLUser entry;
        FixedText::Copy(entry.UserName, QByteArray(user.name));
        XMLUserInfo info;
        info.UserID = list.AddUser(entry);
        FixedText::Copy(info.UserName, QByteArray(user.name));
        FixedText::Copy(info.UserPhone, QByteArray(user.phone));
        info.UserPower = user.rights;
        const QString folder = CAppPaths::UserFolder(QString::fromLatin1(user.name), true);
        // The tests run from left to right: nothing is written for a user without a valid id or
        // folder, and the password is put into info before info is saved.
        if (info.UserID < 0 || folder.isEmpty() || CDataCenter::SetUserPassword(info, QStringLiteral("x")) != 0 ||
            info.saveFile(QFile::encodeName(QDir(folder).filePath(QStringLiteral("userinfo.xml"))).constData()) != 0)
            return UsersShotFail(std::string("cannot write the account of ") + user.name);
    }
    // The folder of nightshift exists by now, because the loop above asked for it while writing
    // the account.
    QFile devices(CAppPaths::UserFolder(QStringLiteral("nightshift")) + QStringLiteral("/data.xml"));
    // The GlobalID is one above the device's own ID: device 5 gives GlobalID 6 and Device 5.
    const QByteArray xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalID ID=\"%1\"/>\n"
                                          "<DeviceInfo>\n<Device ID=\"%2\"/>\n</DeviceInfo>\n")
                               .arg(deviceId + 1)
                               .arg(deviceId)
                               .toUtf8();
    // A short write counts as a failure too, not only a file that cannot be opened.
    if (!devices.open(QIODevice::WriteOnly | QIODevice::Truncate) || devices.write(xml) != xml.size())
        return UsersShotFail("cannot write the operator's devices");
    return list.saveFile(listPath.constData()) == 0 || UsersShotFail("cannot write the user list");
}

bool UsersShotDrawn(const QImage &shot, const QSize &expected)
{
    // A grab is measured in device pixels and the window in logical ones. At a ratio of 2, a
    // window of 1280x800 has to give a picture of 2560x1600.
    if (shot.isNull() || shot.size() != expected * shot.devicePixelRatio())
        return UsersShotFail("the picture is " + std::to_string(shot.width()) + "x" + std::to_string(shot.height()));
    // Every 7th pixel of every 7th row is sampled, and the scan ends early at 64 different
    // colours. Fewer than 16 colours in the whole picture count as blank.
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 64; y += 7)
        for (int x = 0; x < shot.width() && colours.size() < 64; x += 7)
            colours.insert(shot.pixel(x, y));
    return colours.size() >= 16 ||
           UsersShotFail("the picture is blank (" + std::to_string(colours.size()) + " colours)");
}

// Takes three pictures in a fixed order: the open card, the form for a new operator, and that form
// while a photo loads. Each step starts from the state the previous one left in the window. A step
// that cannot go on returns at once, while a bad audit only lowers the result, so the later
// pictures are still written.
bool ShootUsersPage(CLiveStage &stage, const QString &out)
{
    CMainWidget *window = stage.Window();
    // The page has to be opened before its cards are looked for.
    window->intPagePersManage();
    auto *page = window->findChild<CPersonnelManagePage *>();
    if (!page || page->Cards().size() != 3)
        return UsersShotFail("the users page does not show three cards");
    CUserInfoWidget *open = nullptr;
    for (CUserInfoWidget *card : page->Cards())
        if (card->ShownName() == QLatin1String("nightshift"))
            open = card;
    QWidget *header = open ? open->findChild<QWidget *>(QStringLiteral("m_baseInfoWidget")) : nullptr;
    if (!header)
        return UsersShotFail("no card of nightshift");
    const QPointF at(10, 10);
    // The card is opened as a user would do it, with a press and a release on its header. The
    // press reports the left button as held and the release reports no button held, as real mouse
    // events do.
    QMouseEvent press(QEvent::MouseButtonPress, at, header->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header, &release);
    if (!open->IsExpanded() || page->ActiveCard() != open)
        return UsersShotFail("the card did not open");
    // Lets the posted layout and paint work of the opened card run before the window is pictured.
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    if (!UsersShotDrawn(shot, window->size()))
        return false;
    const QString path = QDir(out).filePath(QStringLiteral("users_page.png"));
    if (!shot.save(path))
        return UsersShotFail("cannot write " + path.toStdString());
    std::cout << "usersshot: wrote " << path.toStdString() << '\n';
    bool good = pageaudit::Report(*window, QStringLiteral("users page"));

    // The form a new operator is added with: names, passwords and the rights.
    page->findChild<QToolButton *>(QStringLiteral("m_btnAdd"))->click();
    QApplication::processEvents();
    const QString form = QDir(out).filePath(QStringLiteral("users_add.png"));
    const QImage added = window->grab().toImage();
    if (!UsersShotDrawn(added, window->size()) || !added.save(form))
        return UsersShotFail("cannot write " + form.toStdString());
    std::cout << "usersshot: wrote " << form.toStdString() << '\n';
    // Report stands on the left of && so that this audit runs even when an earlier one has already
    // failed.
    good = pageaudit::Report(*window, QStringLiteral("users page, a new operator")) && good;

    // The same form while a large photo is read.
    auto *photo = page->findChild<QLabel *>(QStringLiteral("m_lbPic"));
    // The photo is only an input for this step. It is made in the output folder and removed again
    // below.
    const QString large = QDir(out).filePath(QStringLiteral("users_large_photo.png"));
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 160));
    CPictureLoader loader;
    if (!photo || !picture.save(large))
        return UsersShotFail("no photo frame or no large photo");
    // No events are processed between this call and the grab, unlike before the other pictures, so
    // nothing waiting in the event loop can replace the loading state first. The text on the photo
    // label is the sign that this state is shown.
    ShowUserPicture(photo, &loader, large);
    const QString loading = QDir(out).filePath(QStringLiteral("users_photo_loading.png"));
    const QImage loadingShot = window->grab().toImage();
    if (photo->text().isEmpty() || !UsersShotDrawn(loadingShot, window->size()) || !loadingShot.save(loading))
        return UsersShotFail("cannot show or write " + loading.toStdString());
    std::cout << "usersshot: wrote " << loading.toStdString() << '\n';
    good = pageaudit::Report(*window, QStringLiteral("users page, a photo loading")) && good;
    // The loader is a local object working on a file that is about to go, so it is cancelled
    // before the file is removed and the form is closed.
    loader.Cancel();
    QFile::remove(large);
    page->findChild<QToolButton *>(QStringLiteral("m_btnCancel"))->click();
    return good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "usersshot", "shell");
    if (!tool.Started())
        return 1;
    bool good = true;
    {
        // The inner block ends the life of the stage before Finish is called. Inside it the
        // accounts are written, then read into the data centre, then shown; the && chain stops at
        // the first step that fails.
        CLiveStage stage(tool.Staged(), {"--device", "dvr1", "--channels", "4"});
        if (!stage.Start(kUsersShotWindow.width(), kUsersShotWindow.height()))
            return tool.Fail(stage.Error().toStdString());
        // The page reads the accounts when it is first opened.
        good = WriteUsers(stage.DeviceId()) && CDataCenter::Instance()->ReadUserListInfo() == 0 &&
               ShootUsersPage(stage, tool.Out());
    }
    return tool.Finish(good);
}
