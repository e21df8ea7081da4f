/*
 * Takes the program from its application object to its exit code: fonts and style, the tree lock,
 * the title, the translations, the login, then the main window with the event loop. A refused lock
 * returns at once; both ways out after the login dialog go through EndApplicationWork. The main
 * window lives in an inner scope so that it is destroyed before that call.
 */
#include "AppMain.h"

#include "AppPaths.h"
#include "AppStyle.h"
#include "IniSnapshot.h"
#include "LanguageManage.h"
#include "LoginDialog.h"
#include "MainWidget.h"
#include "MyApplication.h"
#include "Seams.h"
#include "TreeLock.h"
#include "UiFont.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>

QString LoginDialogStyleSheet()
{
    return QStringLiteral("QDialog#LoginDialog{background-image:url(%1/loginDlg_back.png);}")
        .arg(CAppPaths::ResourcesDir());
}

int RunApplication(QApplication &app, CTreeLock *treeLock)
{
    const QString appDir = CAppPaths::AppDir();
    UiFont::InstallChineseFallback();
    AppStyle::Apply(app);
    CLanguageManage::Instance();
    auto *guarded = qobject_cast<CMyApplication *>(&app);
    if (treeLock) {
        // Zero means the tree was taken; any other value becomes the exit code.
        if (const int refused = CMyApplication::TakeTree(*treeLock, QCoreApplication::arguments()))
            return refused;
        if (guarded)
            guarded->Listen();
    }
    {
        CIniSnapshot config(CAppPaths::GlobalConfigFile());
        const QString title = config.IsValid() ? config.Settings().value(QStringLiteral("Basic/Title")).toString()
                                               : QString();
        if (!title.isEmpty())
            QCoreApplication::setApplicationName(title);
    }
    // Qt's own dialogs (the file dialogs) speak the interface language too.
    CLanguageManage::Instance()->LoadQtTranslations();
    app.addLibraryPath(CAppPaths::PluginsDir());

    auto login = std::make_unique<LoginDialog>(nullptr, treeLock && treeLock->MadeUserFolder());
    login->setStyleSheet(LoginDialogStyleSheet());
    if (login->exec() != QDialog::Accepted) {
        // The dialog is destroyed while the application's work still runs, as the main window is
        // on the other path.
        login.reset();
        EndApplicationWork();
        return 0;
    }

    int code;
    {
        CMainWidget window(CLanguageManage::Instance());
        if (guarded)
            QObject::connect(guarded, &CMyApplication::resetApp, &window, &QWidget::showNormal);
        window.show();
        window.restorePreview();
        code = app.exec();
        // With the variable set nothing is started here, but the restart code is still returned,
        // so the parent process can act on it.
        if (code == CMyApplication::kRestartExitCode
            && !qEnvironmentVariableIsSet(CMyApplication::kParentRestartsVariable)) {
            const QString program = appDir + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
            CSeams::Processes().StartDetached(program, {QString::fromLatin1(CMyApplication::kRestartArgument)});
        }
    }
    EndApplicationWork();
    return code;
}
