#pragma once

// What the users page and the system settings page ask of the main window,
// which sits above the pages in the link order and implements this. A page
// finds it with HostOf<IUserSettingsHost> (PageHost.h). GUI thread.
class IUserSettingsHost
{
public:
    virtual ~IUserSettingsHost() = default;

    // Closes the application and starts it again, after asking the operator
    // when ask is true.
    virtual void RestartApplication(bool ask) = 0;
    // The alarm panel lists the operators again (after one was added or
    // deleted).
    virtual void ReloadAlarmPanelUsers() = 0;
};
