// settingsshot: writes <folder>/settings.png, the maximised main window
// showing the system settings page after the administrator's login, and
// checks it for its size and for content that is not one colour. Exit code
// 0 when the picture is good. Run it on a real screen server (the
// settings_shot target uses a 1920x1080 virtual one).
#include "MainWidget.h"
#include "PageAudit.h"
#include "PictureButton.h"
#include "ShellShot.h"
#include "SystemManagePage.h"

#include <QApplication>
#include <QImage>
#include <QScreen>

#include <string>

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "settingsshot", "shell");
    if (!tool.Started() || !tool.Stage() || !tool.LogInAdmin())
        return 1;
    bool good = true;
    const QString path = tool.Out() + QStringLiteral("/settings.png");
    {
        CMainWidget window(tool.Language());
        window.show();
        if (!CShellShot::Exposed(window))
            return 1;
        window.findChild<CPictureButton *>(QStringLiteral("maxBtn"))->click();
        window.intPageSysManage();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!qobject_cast<CSystemManagePage *>(window.CurrentPage()))
            good = tool.Bad("the settings page is not shown");
        const QImage image = window.grab().toImage();
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        if (image.size() != screen * image.devicePixelRatio())
            good = tool.Bad("the picture is " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                            ", expected " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
        if (pageaudit::IsBlank(image))
            good = tool.Bad("the picture is blank");
        if (!image.save(path))
            good = tool.Bad("cannot write " + path.toStdString());
        good = pageaudit::Report(window, QStringLiteral("settings page")) && good;
    }
    return tool.Finish(good);
}
