#pragma once

// A picture tool of the program, run as `tool [OUTDIR]`: the application in
// the program's own look and OUTDIR made (by default the folder the tool
// names in the staged run-time tree). Build it first in main, before any
// widget; a tool on a copy of the staged tree stages it through Stage().
#include "LanguageManage.h"
#include "Seams.h"
#include "UiFont.h"

#include <QApplication>
#include <QString>

#include <memory>
#include <string>

class CShellStage;
class QImage;
class QSize;
class QWidget;

class CShellShot
{
public:
    // tool: the program's name, which starts each of its messages; folder:
    // the default OUTDIR's name in the staged tree.
    CShellShot(int &argc, char **argv, const char *tool, const char *folder);
    // Ends what the tool started (EndApplicationWork) before the application.
    ~CShellShot();
    CShellShot(const CShellShot &) = delete;
    CShellShot &operator=(const CShellShot &) = delete;

    // False when OUTDIR could not be made (said): the tool ends with 1.
    bool Started() const { return m_started; }
    QApplication &App() { return m_app; }
    // The staged run-time tree, which the stages copy.
    const QString &Staged() const { return m_staged; }
    const QString &Out() const { return m_out; }

    // A copy of the staged tree with an administrator (CShellStage) and the
    // program's languages; false, said, when the copy cannot be made.
    bool Stage();
    CShellStage &Tree() const { return *m_stage; }
    CLanguageManage *Language() const { return m_language; }
    // The language the texts come in from now on, with its faces, as a start
    // of the program in it sets them (its choice written to the staged tree).
    void SwitchLanguage(LanguageType type);
    // The administrator logged in on the staged copy; false, said, when the
    // login is refused.
    bool LogInAdmin();

    // Waits until the widget's window is exposed; false after ten seconds.
    static bool Exposed(QWidget &widget);

    // The picture has the window's size and is drawn (of 16 colours or
    // more); else says so.
    bool Drawn(const QImage &picture, const QSize &expected) const;

    // Says what went wrong after the tool's name; returns the exit status of
    // a failed run, for `return shot.Fail(...)`.
    int Fail(const std::string &what) const;
    // The same, returning false, for `good = shot.Bad(...)`.
    bool Bad(const std::string &what) const
    {
        Fail(what);
        return false;
    }
    // Says whether the run was good after the tool's name; its exit status.
    int Finish(bool good) const;

private:
    // Before the application object, as the program sets up its faces.
    bool m_fontsInEnglish = UiFont::MatchFontsInEnglish();
    QApplication m_app;
    const char *m_tool;
    QString m_staged;
    QString m_out;
    bool m_started = false;
    std::unique_ptr<CShellStage> m_stage;
    CLanguageManage *m_language = nullptr;
};

// Pictures each message box the program runs, then answers it: Shoot takes
// the picture of a box on the screen and says whether it is good.
class CShotBoxes : public IModalRunner
{
public:
    // Where the next box's picture goes.
    QString path;
    bool shown = false;
    bool good = false;
    int Exec(QDialog &dialog) override;

protected:
    virtual bool Shoot(QDialog &dialog) = 0;
};
