#pragma once

// A picture tool of the configuration library, run as `tool OUTDIR`: the
// application in the program's own look (as the window has it when the
// program hosts it), OUTDIR made, the library's English texts from the
// staged tree, and the pictures written to OUTDIR and audited. Build it
// first in main, before any widget.
#include "UiFont.h"

#include <QApplication>
#include <QSize>
#include <QString>

class QWidget;

class CConfShot {
public:
    // tool: the program's name, which starts each of its messages.
    CConfShot(int &argc, char **argv, const char *tool);

    // False when the command line was not one OUTDIR: the usage was
    // printed and the tool ends with 2.
    bool Started() const { return m_started; }

    // Shows widget and waits until it is drawn; else says so, naming it
    // what, and the run fails.
    bool Show(QWidget &widget, const QString &what);
    // Shows widget, writes it to OUTDIR/<name>.png and checks the picture
    // (at least least pixels, not blank) and the page, named page (name
    // when empty), by the page audit; a fault fails the run.
    bool Save(QWidget &widget, const QString &name, const QSize &least, const QString &page = QString());
    // Pictures saved and passed so far.
    int Saved() const { return m_saved; }

    // Says what went wrong after the tool's name; the run fails. Returns
    // the exit status of a failed run, for `return shot.Fail(...)`.
    int Fail(const QString &what);
    // The exit status: 0, or 1 once anything failed.
    int Result() const { return m_failed ? 1 : 0; }

private:
    // Before the application object, as the program sets up its faces.
    bool m_fontsInEnglish = UiFont::MatchFontsInEnglish();
    QApplication m_app;
    const char *m_tool;
    QString m_outDir;
    bool m_started = false;
    bool m_failed = false;
    int m_saved = 0;
};
