// settingsshot: writes <folder>/settings.png, the maximised main window
// showing the system settings page after the administrator's login, and
// checks it for its size and for content that is not one colour. Exit code
// 0 when the picture is good. Run it on a real screen server (the
// settings_shot target uses a 1920x1080 virtual one).
#include "AppPaths.h"
#include "AppStyle.h"
#include "DataCenter.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "PageAudit.h"
#include "PictureButton.h"
#include "ShellStage.h"
#include "SystemManagePage.h"
#include "UserPassword.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <iostream>

namespace {

bool SettingsShotExposed(QWidget &widget)
{
    QElapsedTimer waited;
    waited.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString staged = QDir(CAppPaths::AppDir()).absoluteFilePath(QStringLiteral(".."));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : staged + QStringLiteral("/shell");
    if (!QDir().mkpath(out)) {
        std::cerr << "settingsshot: cannot make " << out.toStdString() << '\n';
        return 1;
    }
    CShellStage stage(staged);
    if (!stage.IsValid()) {
        std::cerr << "settingsshot: cannot stage a tree from " << staged.toStdString() << '\n';
        return 1;
    }
    auto *language = new CLanguageManage(&app);
    AppStyle::Apply(app);
    if (CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), stage.Password()) != USER_PASSWORD_OK) {
        std::cerr << "settingsshot: the administrator's login was refused\n";
        return 1;
    }
    bool good = true;
    const QString path = out + QStringLiteral("/settings.png");
    {
        CMainWidget window(language);
        window.show();
        if (!SettingsShotExposed(window))
            return 1;
        window.findChild<CPictureButton *>(QStringLiteral("maxBtn"))->click();
        window.intPageSysManage();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!qobject_cast<CSystemManagePage *>(window.CurrentPage())) {
            std::cerr << "settingsshot: the settings page is not shown\n";
            good = false;
        }
        const QImage image = window.grab().toImage();
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        if (image.size() != screen * image.devicePixelRatio()) {
            std::cerr << "settingsshot: the picture is " << image.width() << "x" << image.height() << ", expected "
                      << screen.width() << "x" << screen.height() << '\n';
            good = false;
        }
        if (pageaudit::IsBlank(image)) {
            std::cerr << "settingsshot: the picture is blank\n";
            good = false;
        }
        if (!image.save(path)) {
            std::cerr << "settingsshot: cannot write " << path.toStdString() << '\n';
            good = false;
        }
        good = pageaudit::Report(window, QStringLiteral("settings page")) && good;
    }
    std::cout << "settingsshot: " << (good ? "wrote " : "failed ") << path.toStdString() << '\n';
    return good ? 0 : 1;
}
