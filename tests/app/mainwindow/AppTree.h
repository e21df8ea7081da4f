#pragma once

// Helpers of the application tests: the administrator and other operators in
// the current test's tree, and the staged plug-ins beside the program.

#include "AdminSetup.h"
#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "PasswordHash.h"
#include "SdkStaging.h"
#include "UiHarness.h"
#include "UserPassword.h"
#include "XMLUserInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <functional>

namespace apptest {

inline const QString kAdminPassword = QStringLiteral("Corr3ct-horse");

// Processes events until done() holds or the deadline passes.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The staged plug-ins in the tree's bin/SDK (tests/support/SdkStaging.h).
using wdtest::StageSdk;

// The administrator, installed by the set-up program's code, then given a hash
// of the same password with few rounds; the language stays the test language.
inline bool InstallAdmin()
{
    if (AdminSetup::InstallAdministrator(kAdminPassword) != AdminSetup::SETUP_OK)
        return false;
    const QByteArray file = QFile::encodeName(
        QDir(CAppPaths::UserFolder(QStringLiteral("admin"))).filePath(QStringLiteral("userinfo.xml")));
    XMLUserInfo admin;
    if (admin.loadFile(file.constData()) != 0)
        return false;
    FixedText::Copy(admin.UserPassword, HashPassword(kAdminPassword, ui::kTestHashRounds).toUtf8());
    if (admin.saveFile(file.constData()) != 0)
        return false;
    QSettings config(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
    config.setValue(QStringLiteral("Basic/Language"), QStringLiteral("Test"));
    config.sync();
    return config.status() == QSettings::NoError;
}

// Another operator with the given rights and password.
inline bool AddOperator(const QString &name, int rights, const QString &password)
{
    const QString folder = CAppPaths::UserFolder(name, true);
    XMLUserInfo info;
    info.UserID = 2;
    FixedText::Copy(info.UserName, name.toUtf8());
    info.UserPower = rights;
    if (folder.isEmpty() || !IsUserPasswordLengthOk(password))
        return false;
    FixedText::Copy(info.UserPassword, HashPassword(password, ui::kTestHashRounds).toUtf8());
    return info.saveFile(QFile::encodeName(QDir(folder).filePath(QStringLiteral("userinfo.xml")))) == 0;
}

inline QVariant ConfigValue(const QString &key)
{
    return QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).value(key);
}

} // namespace apptest
