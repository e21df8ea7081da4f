// shellshot: writes <folder>/login.png (the login dialog) and
// <folder>/mainwindow.png (the main window after a login, maximised by its
// maximise button), and checks each for its size and for content that is not
// one colour. Exit code 0 when both pictures are good. Run it on a real
// screen server (the shell_shot target uses a 1920x1080 virtual one).
#include "AppMain.h"
#include "AppStyle.h"
#include "AppPaths.h"
#include "LanguageManage.h"
#include "LoginDialog.h"
#include "MainWidget.h"
#include "PictureButton.h"
#include "PageAudit.h"
#include "ShellStage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <iostream>

namespace {

bool WaitExposed(QWidget &widget)
{
    QElapsedTimer waited;
    waited.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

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
    QApplication app(argc, argv);
    const QString staged = QDir(CAppPaths::AppDir()).absoluteFilePath(QStringLiteral(".."));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : staged + QStringLiteral("/shell");
    if (!QDir().mkpath(out)) {
        std::cerr << "shellshot: cannot make " << out.toStdString() << '\n';
        return 1;
    }
    CShellStage stage(staged);
    if (!stage.IsValid()) {
        std::cerr << "shellshot: cannot stage a tree from " << staged.toStdString() << '\n';
        return 1;
    }

    bool good = true;
    auto *language = new CLanguageManage(&app);
    // Styled as the application styles itself.
    AppStyle::Apply(app);
    LoginDialog login;
    login.setStyleSheet(LoginDialogStyleSheet()); // as the program starts it
    login.show();
    if (!WaitExposed(login))
        return 1;
    Settle();
    const qreal scale = login.devicePixelRatio();
    good &= Check(login.grab().toImage(), login.size() * scale, out + QStringLiteral("/login.png"));
    good &= pageaudit::Report(login, QStringLiteral("login"));

    login.findChild<QComboBox *>(QStringLiteral("m_usrCombo"))->setEditText(QStringLiteral("admin"));
    login.findChild<QLineEdit *>(QStringLiteral("m_PswEdit"))->setText(stage.Password());
    login.findChild<CPictureButton *>(QStringLiteral("m_OKBtn"))->click();
    if (login.result() != QDialog::Accepted) {
        std::cerr << "shellshot: the administrator's login was refused\n";
        return 1;
    }
    {
        CMainWidget window(language);
        window.show();
        if (!WaitExposed(window))
            return 1;
        window.findChild<CPictureButton *>(QStringLiteral("maxBtn"))->click();
        Settle();
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        good &= Check(window.grab().toImage(), screen * scale, out + QStringLiteral("/mainwindow.png"));
        good &= pageaudit::Report(window, QStringLiteral("main window"));
    }
    std::cout << "shellshot: " << (good ? "wrote " : "failed ") << out.toStdString() << "/login.png and mainwindow.png\n";
    return good ? 0 : 1;
}
