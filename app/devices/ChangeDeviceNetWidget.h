#pragma once

#include "StoreRecords.h"
#include "controls/TitleDialog.h"

#include <KQSDKRecords.h>
#include <cstdint>

class CPictureButton;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;

// Collects values for a LAN search result: in network-change mode (the
// default) a new address, port and the password of the shown user; in adding
// mode (SetforAddPage) one user, password and group for several results. It
// checks, stores and sends nothing: the opener reads the result fields after
// an accepted exec(). GUI thread, run modally.
class CChangeDeviceNetWidget : public CTitleDialog {
    Q_OBJECT
public:
    explicit CChangeDeviceNetWidget(QWidget *parent = nullptr);
    ~CChangeDeviceNetWidget() override;

    // Shows the record and seeds the result fields from it; before exec() in
    // both modes. An address longer than the IP text field is left out.
    void SetInfo(_DEVICE_INFO *info);
    // Adding mode, with the group list from the root group; after SetInfo.
    void SetforAddPage(long rootGroupId);

    void translate();
    void InitGroupCombox(long groupId, QComboBox *list, bool clear);

    // Results: only the IP text and the TCP port of m_netConfig are written.
    RQ_NET_CONFIGURE m_netConfig;
    char m_loginUser[64];
    char m_loginPassword[64];
    int64_t m_groupId = 0;

public slots:
    void slot_onbtnOk();
    void slot_onbtnCancel();

private:
    void BuildForm();

    bool m_addingMode = false;
    QDialog *m_form = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QGroupBox *groupBox = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QLabel *m_lbMAC = nullptr;
    QLabel *m_lbMACinfo = nullptr;
    QLabel *m_lbFAC = nullptr;
    QLabel *m_lbFACinfo = nullptr;
    QLabel *m_lbUserName = nullptr;
    QLineEdit *m_edUserName = nullptr;
    QLabel *m_lbPassword = nullptr;
    QLineEdit *m_edPassWord = nullptr;
    QLabel *m_lbIpAddr = nullptr;
    QLineEdit *m_edIp = nullptr;
    QLabel *m_lbGroup = nullptr;
    QComboBox *comboBox_group = nullptr;
    QLabel *m_lbTcpPort = nullptr;
    QLineEdit *m_edTCP = nullptr;
    QWidget *widget_2 = nullptr;
    CPictureButton *m_btnOk = nullptr;
    CPictureButton *m_btnCancel = nullptr;
};
