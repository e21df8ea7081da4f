#pragma once

#include "DeviceNetAnswers.h"
#include "DeviceNetChange.h"
#include "NetSDKApi.h"
#include "StoreRecords.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QRadioButton;
class QTableWidgetItem;
class Ui_CDeviceAddPage;
struct _DEVICE_INFO;
struct Inner_Msg;

// The vendor filter's value for every family.
constexpr DEVC_FAC kDeviceFamilyAll = 11;

// The device page's work area: above, the managed devices of the group chosen
// in the side panel; below, the devices a LAN search found through every
// vendor plug-in. From the two tables the operator adds devices (one through
// the add/edit dialog, several at once), edits and deletes managed ones and
// changes a found device's network. GUI thread, except the two On… calls.
class CDeviceAddPage : public QWidget, public IDeviceNetHost {
    Q_OBJECT
public:
    explicit CDeviceAddPage(QWidget *parent = nullptr);
    ~CDeviceAddPage() override;

    // Table columns, the same in both tables.
    enum Column {
        COL_NAME = 0,
        COL_MODEL = 1,
        COL_TYPE = 2,
        COL_ADDRESS = 3,
        COL_PORT = 4,
        COL_MAC = 5,
        COL_GROUP = 6,
        COL_COUNT = 7,
    };
    // At most a single add takes from the search table.
    static constexpr int kMaxAddRows = 499;

    void setPageType(int type);
    void SetfacChecked(DEVC_FAC family);
    void updateLocalTableWidgetinfo();
    void updateTableWidgetInfo(int &row, long groupId);
    void InsertOneDeviceInfo(int row, _DEVICE_INFO *info, QString groupName);
    void updateSerchTableWidgetInfo(int family);
    void updateSerchTableWidgetFac(int family);
    void clearLocalTableWidget();
    void clearSearchTableWidget();
    void showsubControl(int type);
    void initInterface();
    void translations();
    void InitRadioGroup();

    // Message thread: handed on to the page's answers (CDeviceNetAnswers).
    // Ignored once StopAnswers has returned.
    void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response);
    void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response);
    // After this returns no answer reaches the network change; any thread.
    void StopAnswers();

    CDeviceNetChange *NetChange() const { return m_netChange.get(); }
    int CurrentFamily() const { return m_curFamily; }
    unsigned long CurrentGroup() const { return m_curGroupId; }

    // IDeviceNetHost.
    bool EditDeviceNet(const _DEVICE_INFO &device, RQ_NET_CONFIGURE &net, QString &user,
                       QString &password) override;
    void ShowNetNotice(const QString &key) override;
    void ShowNetTip(const QString &key) override;

public slots:
    void slot_Onaddnew();
    void slot_Onedit();
    void slot_Ondel();
    void slot_ItemDbClicked(QTableWidgetItem *item);
    void slot_OnListSelected(int row, int column);
    void slot_Onsearch();
    void slot_searchResult(int result, int nTotal, int nType);
    void slot_OnaddSelected();
    void slot_SelectAll(bool checked);
    void slot_tabChange(QAbstractButton *btn);
    void slot_OnSearchItemSel(int row, int column);
    void slot_selOrg(unsigned long lOrgID);
    void slot_ChangeDevNetInfo();
    void slot_SearchItemDbClicked(QTableWidgetItem *item);
    void slot_OnSetIPC();

private:
    void SetSearchControlsEnabled(bool enabled);
    void MarkRowAdded(int row);
    // The search result shown in a row, looked up by the row's IP; false when
    // the store has none.
    bool SearchResultOfRow(int row, _DEVICE_INFO &info) const;
    bool SearchResultByIp(const QString &ip, _DEVICE_INFO &info) const;
    void PushLogLine(const QString &line) const;
    void ShowAddedTip();

    int m_searchExpected = 0;
    int m_searchReceived = 0;
    int m_curFamily = kDeviceFamilyAll;
    unsigned long m_curGroupId = 0;
    QButtonGroup *m_radioGroup = nullptr;
    std::unique_ptr<CDeviceNetChange> m_netChange;
    std::unique_ptr<CDeviceNetAnswers> m_netAnswers;

    std::unique_ptr<Ui_CDeviceAddPage> m_ui;
    // The form's vendor buttons by family (0 to 10; family 8 has none).
    std::array<QRadioButton *, 11> m_familyRadio{};
};
