#pragma once

#include "StoreRecords.h"
#include "controls/TitleDialog.h"

#include <KQSDKRecords.h>
#include <cstdint>
#include <memory>

class QComboBox;
class Ui_CChangeDeviceNetWidget;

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
    bool m_addingMode = false;
    std::unique_ptr<Ui_CChangeDeviceNetWidget> m_ui;
};
