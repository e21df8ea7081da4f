#pragma once

#include "StoreRecords.h"
#include "controls/TitleDialog.h"

#include <cstdint>
#include <memory>

class QComboBox;
class Ui_DeviceInfoPage;

// The add/edit device dialog: registers a device by address, domain name or
// cloud ID, completes a LAN search result before it is registered, or edits a
// registered device. On OK it checks the form, hands the record to the main
// window's device services (IDeviceGroupHost, as this area sits below the
// main window) and queues one operation-log line. GUI thread, run modally.
class DeviceInfoPage : public CTitleDialog {
    Q_OBJECT
public:
    enum Mode { MODE_EDIT = 0, MODE_NEW = 1, MODE_FROM_SEARCH = 2 };

    explicit DeviceInfoPage(QWidget *parent = nullptr);
    ~DeviceInfoPage() override;

    // Chooses the mode and fills the form: no record is a new device; a record
    // with fromSearch set is a search result to add, else a stored device to
    // edit. The record is copied; the caller keeps it. Call once, before exec().
    void SetCurPar(unsigned long rootGroupId, _DEVICE_INFO *info, bool fromSearch);

    int Mode() const { return m_mode; }
    // What OK saved, after an accepted dialog (id 0 after an add).
    const _DEVICE_INFO &DeviceInfo() const { return *m_info; }

    void translation();
    // Appends the group and every group below it, depth first; clear empties
    // the list first.
    void InitGroupCombox(long groupId, QComboBox *list, bool clear);
    // Selects the first device-type item of that type, or none.
    void setCmbDevTypeIndex(int devType);
    void updateDevStatus();

public slots:
    void onOkClicked();
    void onCancelClicked();
    // The vendor family's defaults, when the operator picks one.
    void slot_onCmbDevModel(int index);
    void slot_OnChangeLoginType(int index);

private:
    QString DefaultPort() const;
    // Shows the refusal and leaves the dialog open.
    void Refuse(const char *key);
    void LogLine(int loginType, const QString &address, const QString &cloudId);

    std::unique_ptr<_DEVICE_INFO> m_info;
    unsigned long m_rootGroupId = 0;
    int m_mode = MODE_EDIT;
    std::unique_ptr<Ui_DeviceInfoPage> m_ui;
};
