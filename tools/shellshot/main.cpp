// shellshot: writes <folder>/login.png (the login dialog) and
// <folder>/mainwindow.png (the main window after a login, maximised by its
// maximise button), and checks each for its size and for content that is not
// one colour. Exit code 0 when both pictures are good. Run it on a real
// screen server (the shell_shot target uses a 1920x1080 virtual one).
#include "AppMain.h"
#include "LoginDialog.h"
#include "MainWidget.h"
#include "PageAudit.h"
#include "PictureButton.h"
#include "ShellShot.h"
#include "ShellStage.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScreen>

#include <iostream>

namespace {

// Lets pending layouts and paints run.
void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Check(const QImage &image, const QSize &expected, const QString &path)
{
    bool good = true;
    if (image.size() != expected) {
        std::cerr << "shellshot: " << path.toStdString() << " is " << image.width() << "x" << image.height()
                  << ", expected " << expected.width() << "x" << expected.height() << '\n';
        good = false;
    }
    if (pageaudit::IsBlank(image)) {
        std::cerr << "shellshot: " << path.toStdString() << " is blank\n";
        good = false;
    }
    if (!image.save(path)) {
        std::cerr << "shellshot: cannot write " << path.toStdString() << '\n';
        good = false;
    }
    return good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "shellshot", "shell");
    if (!tool.Started() || !tool.Stage())
        return 1;
    const QString &out = tool.Out();
    bool good = true;
    LoginDialog login;
    login.setStyleSheet(LoginDialogStyleSheet()); // as the program starts it
    login.show();
    if (!CShellShot::Exposed(login))
        return 1;
    Settle();
    const qreal scale = login.devicePixelRatio();
    good &= Check(login.grab().toImage(), login.size() * scale, out + QStringLiteral("/login.png"));
    good &= pageaudit::Report(login, QStringLiteral("login"));

    login.findChild<QComboBox *>(QStringLiteral("m_usrCombo"))->setEditText(QStringLiteral("admin"));
    login.findChild<QLineEdit *>(QStringLiteral("m_PswEdit"))->setText(tool.Tree().Password());
    login.findChild<CPictureButton *>(QStringLiteral("m_OKBtn"))->click();
    if (login.result() != QDialog::Accepted)
        return tool.Fail("the administrator's login was refused");
    {
        CMainWidget window(tool.Language());
        window.show();
        if (!CShellShot::Exposed(window))
            return 1;
        window.findChild<CPictureButton *>(QStringLiteral("maxBtn"))->click();
        Settle();
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        good &= Check(window.grab().toImage(), screen * scale, out + QStringLiteral("/mainwindow.png"));
        good &= pageaudit::Report(window, QStringLiteral("main window"));
    }
    return tool.Finish(good);
}
