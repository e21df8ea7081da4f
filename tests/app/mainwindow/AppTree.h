#pragma once

// Helpers of the application tests: the administrator and other operators in
// the current test's tree, and the staged plug-ins beside the program.

#include "AdminSetup.h"
#include "AppMsgDispatch.h"
#include "AppPaths.h"
#include "DataCenter.h"
#include "EventWait.h"
#include "FixedText.h"
#include "PasswordHash.h"
#include "SdkStaging.h"
#include "UiHarness.h"
#include "UserPassword.h"
#include "XMLUserInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <functional>
#include <thread>
#include <vector>

namespace apptest {

inline const QString kAdminPassword = QStringLiteral("Corr3ct-horse");

// Processes events until done() holds or the deadline passes.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return wdtest::RunEventsUntil(done, timeoutMs);
}

// Hands msg to the dispatch as the logic does: from a thread of its own.
inline void FromLogicThread(Inner_Msg msg, CAppMsgDispatch &dispatch)
{
    std::thread hub([&] { CAppMsgDispatch::LogicCallBack(msg, &dispatch); });
    hub.join();
}

// The ids of the operation-log rows the dispatch inserts for msg handed from
// the logic's thread, taken on the GUI thread as the alarm panel takes them,
// once count rows came (or the wait ended).
inline std::vector<long> OperationRowsOf(const Inner_Msg &msg, CAppMsgDispatch &dispatch, size_t count = 1)
{
    std::vector<long> rows;
    QObject receiver;
    QObject::connect(&dispatch, &CAppMsgDispatch::sig_InsertOperateInfo, &receiver,
                     [&rows](long id, const QString &) { rows.push_back(id); });
    FromLogicThread(msg, dispatch);
    WaitFor([&] { return rows.size() >= count; });
    return rows;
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

// The password of an operator of a test that tells operators by name: the
// administrator's, or "pw-<name>" for another, who is added with these
// rights first; empty when he cannot be added.
inline QString OperatorNamed(const QString &name, int rights)
{
    if (name == QLatin1String("admin"))
        return kAdminPassword;
    const QString password = QStringLiteral("pw-") + name;
    return AddOperator(name, rights, password) ? password : QString();
}

inline QVariant ConfigValue(const QString &key)
{
    return QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).value(key);
}

// The administrator's login as the login window leaves it when he asks for
// his password to be remembered and for the automatic login: the next start
// logs him in by itself.
inline bool RememberAdminAutoLogin()
{
    {
        QSettings config(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
        config.setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
        config.setValue(QStringLiteral("Login/RemeberPW"), true);
        config.setValue(QStringLiteral("Login/AutoLogin"), true);
        config.sync();
        if (config.status() != QSettings::NoError)
            return false;
    }
    return CDataCenter::Instance()->RememberLogin(QStringLiteral("admin")) == 0;
}

} // namespace apptest
