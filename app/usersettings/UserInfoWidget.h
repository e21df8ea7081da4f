#pragma once

#include "StoreRecords.h"
#include "XMLUserInfo.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CElasticWnd;
class CPersonnelManagePage;
class CPictureLoader;
class QLabel;
class Ui_CUserInfoWidget;
namespace OperatorPicture {
struct Picture;
}

// The device ids of one user's data.xml and its path. Cards copy it instead
// of sharing a document. exists: a document is there to write (read from a
// file, or a device was assigned since).
struct CUserDeviceFile
{
    QString path;
    bool exists = false;
    std::vector<int64_t> ids; // in file order

    // Reads the ids of path (nothing from a missing or unreadable file).
    void Load(const QString &file);
};

// One user's card on the users page: a header with picture, name, type,
// rights and phone over a table of the user's devices. List cards open and
// close on a click of the header; the working card (fixed open) takes the
// user being added or edited and writes the user's two files. GUI thread.
class CUserInfoWidget : public QFrame
{
    Q_OBJECT
public:
    // fixedOpen: the working card, whose table stays shown.
    explicit CUserInfoWidget(bool fixedOpen, QWidget *parent = nullptr);
    ~CUserInfoWidget() override;

    // Shows the record and the device list again.
    void RefreshUI();
    // Adds a table row for the device unless it is shown already.
    void AddDevice(const _DEVICE_INFO &device);
    // Removes the device's row, when there is one.
    void DelDevice(long devId);
    // Shows or hides the device table.
    void SetExpand(bool expand);
    bool IsExpanded() const;
    // The page that hears this card's activation.
    void SetPersonalPage(CPersonnelManagePage *page);

    // data.xml of path into the card; LoadXmlUserDev also refreshes.
    void LoadXmlUserDev(const QString &path);
    void ReadAllUserDevInfo(const QString &path);
    // Takes a copy of another card's device list, then refreshes.
    void SetXmlUserDev(const CUserDeviceFile &devices);
    const CUserDeviceFile &XmlUserDev() const { return m_xmlUserDev; }
    // Replaces the record by a copy; 0.
    int SetXmlUserInfo(const XMLUserInfo &info);
    XMLUserInfo &UserInfo() { return m_xmlUserInfo; }
    const XMLUserInfo &UserInfo() const { return m_xmlUserInfo; }

    // Writes userinfo.xml into the user's folder (made when missing): 0;
    // -101 the name cannot name a folder; -102 not written.
    int SaveUserInfoFile();
    // Writes the devices shown to data.xml: with newUser into the user's
    // folder, and only when a device was assigned; else to the file the list
    // came from. A system manager's data.xml is the store's full device file
    // and is never written here. 0 (also when nothing was to be written);
    // -101 no usable path; -102 not written.
    int SaveUserDeviceFile(bool newUser);

    // The rights text of a rights bit set, as the header shows it.
    static QString PowerText(int power);
    // The device ids of the table, ascending.
    std::vector<int64_t> DeviceIds() const;
    // The rights text and the name shown (tests and the page).
    QString ShownPowerText() const;
    QString ShownName() const;

public slots:
    void slot_activeWidget();
    void slot_SingleDevice(long lID, bool bDel);
    void slot_AllDevice(bool bDel, int nDevType);

signals:
    void sig_activeWidger(CUserInfoWidget *pWidget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui_CUserInfoWidget> m_ui;
    CElasticWnd *m_pElasticWnd = nullptr;
    CPersonnelManagePage *m_pPersonalPage = nullptr;
    XMLUserInfo m_xmlUserInfo;
    CUserDeviceFile m_xmlUserDev;
    std::map<int64_t, DeviceInfoFields> m_mapDevice;
    CPictureLoader *m_pictureLoader = nullptr;
};

// The picture of a user's PicturePath: an absolute path as it stands, a
// relative one under Resources/. Empty for no path.
QString UserPicturePath(const QString &picturePath);

// Shows the picture of a user's PicturePath in the label, read at the
// label's size off the GUI thread, its header with it: a loading text until
// the loader has read it (what the loader was reading before is dropped). It
// is waited for (read before the maps' pictures still to come) while the
// label is on screen; one loader serves one label.
// Nothing for no picture or one whose header does not pass; nothing, and one
// line in the diagnostic log, for one whose data then cannot be read. Then
// answered, if given, is told what was read, on the GUI thread.
void ShowUserPicture(QLabel *label, CPictureLoader *loader, const QString &picturePath,
                     std::function<void(const OperatorPicture::Picture &)> answered = {});
