/*
 * Overlays the DDNS and P2P accounts of a settings block with the values of a shipped ini file,
 * key by key, and then turns both passwords from their stored form into plain text.
 */
#include "SystemConfig.h"

#include "AppPaths.h"
#include "StoredSecret.h"

#include <QSettings>

void LoadServerDefaults(SYSTEM_CONFIG &config)
{
    QSettings defaults(CAppPaths::ResourcesDir() + QStringLiteral("/ServerDefaults.ini"), QSettings::IniFormat);
    const auto text = [&](const char *key, QString &member) {
        if (defaults.contains(QLatin1String(key)))
            member = defaults.value(QLatin1String(key)).toString();
    };
    // A key that is present but not numeric gives 0, which replaces a built-in default such as
    // 15000.
    const auto number = [&](const char *key, int32_t &member) {
        if (defaults.contains(QLatin1String(key)))
            member = defaults.value(QLatin1String(key)).toInt();
    };
    text("DDNS/ServerIP", config.arsp.ServerIP);
    number("DDNS/ServerPort", config.arsp.ServerPort);
    text("DDNS/LoginName", config.arsp.LoginName);
    text("DDNS/LoginPwd", config.arsp.LoginPwd);
    config.arsp.LoginPwd = DecodeStoredSecret(config.arsp.LoginPwd);
    text("vveye/ServerIP", config.p2p.ServerIP);
    number("vveye/ServerPort", config.p2p.ServerPort);
    text("vveye/LoginName", config.p2p.LoginName);
    text("vveye/LoginPwd", config.p2p.LoginPwd);
    config.p2p.LoginPwd = DecodeStoredSecret(config.p2p.LoginPwd);
}
