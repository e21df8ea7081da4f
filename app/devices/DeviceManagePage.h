#pragma once

#include "AppReceivers.h"

#include <QWidget>

#include <memory>

class CDeviceAddPage;
class CGroupManagerWidget;
class CMyToolBox;
class Ui_CDeviceManagePage;

// The Device tab: the device group tree in a side panel, whose choice
// filters the managed devices, and the device work area (managed devices, LAN search) beside it. The main window routes
// LAN-search notifications and the answers of the network changes here, on
// its message thread, where they are only copied and emitted.
class CDeviceManagePage : public QWidget, public IDeviceManageReceiver
{
    Q_OBJECT
public:
    explicit CDeviceManagePage(QWidget *parent = nullptr);
    ~CDeviceManagePage() override;

    // Message thread.
    void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response) override;
    void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response) override;
    void OnSearchResult(int result, int channel, int param) override;

    CDeviceAddPage *AddPage() const { return m_addPage; }
    CMyToolBox *ToolBox() const { return m_toolBox; }
    // The side panel's group tree.
    CGroupManagerWidget *GroupPage() const { return m_groupPage; }

signals:
    void sig_searchResult(int result, int nTotal, int nType);

public slots:
    void switchPage(int index);
    void OEMInterFaceTweaks();

private:
    std::unique_ptr<Ui_CDeviceManagePage> m_ui;
    CMyToolBox *m_toolBox = nullptr;
    CGroupManagerWidget *m_groupPage = nullptr;
    CDeviceAddPage *m_addPage = nullptr;
};
