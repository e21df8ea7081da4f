/*
 * Sets up the application and output folder of a picture tool and gives the tool its checks,
 * messages and exit status. Stage comes before LogInAdmin, which takes the password from the tree
 * copy that Stage makes. Failures are written to standard error through Fail, while Finish writes
 * the closing line to standard output.
 */
#include "ShellShot.h"

#include "AppMain.h"
#include "AppPaths.h"
#include "AppStyle.h"
#include "DataCenter.h"
#include "InitLanguage.h"
#include "LanguageManage.h"
#include "ShellStage.h"
#include "UserPassword.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <iostream>
#include <set>

CShellShot::CShellShot(int &argc, char **argv, const char *tool, const char *folder) : m_app(argc, argv), m_tool(tool)
{
    AppStyle::Apply(m_app);
    // Kept as an absolute path from the start, because a stage later points the application's
    // folder at its copy.
    m_staged = QDir(CAppPaths::AppDir()).absoluteFilePath(QStringLiteral(".."));
    m_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : m_staged + QLatin1Char('/') + QLatin1String(folder);
    // mkpath also succeeds when the folder already exists, so a repeated run goes on.
    m_started = QDir().mkpath(m_out);
    if (!m_started)
        Fail("cannot make " + m_out.toStdString());
}

CShellShot::~CShellShot()
{
    // Before the application object goes: the threads the tool started (the
    // store's, the logic's) end first.
    EndApplicationWork();
}

bool CShellShot::Stage()
{
    m_stage = std::make_unique<CShellStage>(m_staged);
    if (!m_stage->IsValid()) {
        Fail("cannot stage a tree from " + m_staged.toStdString());
        return false;
    }
    m_language = new CLanguageManage(&m_app);
    return true;
}

void CShellShot::SwitchLanguage(LanguageType type)
{
    QFile config(CAppPaths::GlobalConfigFile());
    // Truncating leaves only the Language entry in the file. Any type other than LANGUAGE_CHINESE
    // is written as English.
    if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        config.write(type == LANGUAGE_CHINESE ? "[Basic]\nLanguage=Chinese\n" : "[Basic]\nLanguage=English\n");
    // Closing flushes the text, so the new choice is on disk before the language object is set up
    // again.
    config.close();
    CInitLanguage::UnInstace();
    CInitLanguage::Instance()->Init(QString());
    CInitLanguage::Instance()->SetCurInterfaceSolution(QString());
    // The staged tree's manager where Stage() made one, else the program's.
    (m_language ? m_language : CLanguageManage::Instance())->translationUI(type);
}

bool CShellShot::LogInAdmin()
{
    if (CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), m_stage->Password()) == USER_PASSWORD_OK)
        return true;
    Fail("the administrator's login was refused");
    return false;
}

bool CShellShot::Exposed(QWidget &widget)
{
    QElapsedTimer waited;
    waited.start();
    // The window handle can be null before the widget has a native window, so it is tested first.
    // Events must run for the expose to arrive.
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

bool CShellShot::Drawn(const QImage &picture, const QSize &expected) const
{
    // The expected size is in widget units and the picture in device pixels: 1280x800 at a ratio
    // of 2 must give 2560x1600.
    if (picture.isNull() || picture.size() != expected * picture.devicePixelRatio())
        return Bad("the picture is " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
    std::set<QRgb> colours;
    // Samples every seventh pixel both ways, at most 183 by 115 for 1280x800, and stops at 64
    // colours, well past the 16 that pass.
    for (int y = 0; y < picture.height() && colours.size() < 64; y += 7)
        for (int x = 0; x < picture.width() && colours.size() < 64; x += 7)
            colours.insert(picture.pixel(x, y));
    return colours.size() >= 16 || Bad("the picture is blank (" + std::to_string(colours.size()) + " colours)");
}

int CShellShot::Fail(const std::string &what) const
{
    std::cerr << m_tool << ": " << what << '\n';
    return 1;
}

int CShellShot::Finish(bool good) const
{
    std::cout << m_tool << ": " << (good ? "done" : "failed") << '\n';
    return good ? 0 : 1;
}

// Runs no modal loop: the box is shown, pictured once exposed and hidden, and the answer is
// Accepted whatever Shoot returned.
int CShotBoxes::Exec(QDialog &dialog)
{
    shown = true;
    dialog.show();
    if (CShellShot::Exposed(dialog))
        good = Shoot(dialog);
    dialog.hide();
    return QDialog::Accepted;
}
