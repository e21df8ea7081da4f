#pragma once

#include "TreeNodeInfo.h"

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class CMyToolBox;
class CPictureLoader;
struct CUserDeviceFile;
class CUserInfoWidget;
class QScrollArea;
class QStandardItem;
class QVBoxLayout;
class XMLUserInfo;
class Ui_CPersonnelManagePage;

// The users page: one card per user in a scrolling list, the edit panel and
// the device tree with which the administrator adds, edits and deletes users
// and assigns their devices. Every action that changes a user checks that the
// logged-in operator is the administrator. GUI thread.
class CPersonnelManagePage : public QWidget
{
    Q_OBJECT
public:
    explicit CPersonnelManagePage(QWidget *parent = nullptr);
    ~CPersonnelManagePage() override;

    // Fills the list with one card per listed user whose userinfo.xml exists.
    void ReadAllUserInfo();
    // Binds a card to the page and puts it on top of the list.
    void AddUserInfoWidget(CUserInfoWidget *card);
    void clickTree(QStandardItem *item);
    // Ticks the devices of the list in the tree, clearing every other box.
    void RefreshTreeCheckState(const CUserDeviceFile &devices);
    void translates();
    void OEMInterFaceTweaks();
    // Removes a user's folder; true when it is gone. Only an existing direct
    // sub-folder of User/ named by a usable user name, not the logged-in
    // user's, is removed; links inside are removed as links.
    bool DelUserDirectory(const QString &path);

    // The cards from top to bottom, and the card open for add or edit.
    QList<CUserInfoWidget *> Cards() const;
    CUserInfoWidget *ActiveCard() const { return m_activeCard; }
    CUserInfoWidget *EditCard() const { return m_editCard; }

public slots:
    void SetUIWidget(int nType);
    void slot_activeWidger(CUserInfoWidget *pWidget);
    void slot_OnClickTree(const QModelIndex &index);
    void slot_OnBtnCancel();
    void slot_OnBtnUpdate();
    void slot_OnBtnAdd();
    void slot_OnBtnEdit();
    void slot_OnBtnEdit2();
    void slot_OnBtnOK();
    void slot_OnBtdDel();

signals:
    void sig_SingleDevice(long lDevID, bool bDel);

private:
    void ShowTip(const QString &text);
    bool MayManage() const;
    // The selected user's record, when the operator may manage users and
    // one is selected (else the operator is told so); else null.
    const XMLUserInfo *ChosenUser();
    int RightsFromButtons() const;
    void ShowPicture(const QString &path);
    void ReturnToBrowsing();
    void LogOperation(const char *key, const QString &name);
    void RefreshAlarmPanelUsers();
    bool SaveEdited();
    bool SaveAdded();

    std::unique_ptr<Ui_CPersonnelManagePage> m_ui;
    CMyToolBox *m_toolBox = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_userList = nullptr;
    QVBoxLayout *m_userListLayout = nullptr;
    CUserInfoWidget *m_editCard = nullptr;
    CUserInfoWidget *m_activeCard = nullptr;
    TREENODEINFO *m_clickedNode = nullptr;
    std::map<quintptr, int> m_checkStates;
    int m_editMode = 0;
    QString m_picturePath;
    CPictureLoader *m_photoLoader = nullptr;
};
