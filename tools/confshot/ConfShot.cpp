/*
 * Carries a picture tool from start-up to its exit status. The constructor checks the command line
 * and makes OUTDIR, Save goes through Show before the page audit, and a failure in Show, Save or
 * Fail sets m_failed, which nothing here clears, so one bad picture fails the run.
 */
#include "ConfShot.h"

#include "AppStyle.h"
#include "Configure.h"
#include "PageAudit.h"

#include <QDir>
#include <QTest>
#include <QWidget>

#include <cstdio>

CConfShot::CConfShot(int &argc, char **argv, const char *tool) : m_app(argc, argv), m_tool(tool)
{
    AppStyle::Apply(m_app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", tool);
        // m_failed stays false here and Result would still give 0, so a tool must test Started.
        return;
    }
    m_outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(m_outDir);
    Configure_Language(QCoreApplication::applicationDirPath() + QStringLiteral("/../Language/English.ini"));
    m_started = true;
}

bool CConfShot::Show(QWidget &widget, const QString &what)
{
    widget.show();
    if (QTest::qWaitForWindowExposed(&widget))
        return true;
    Fail(what + QStringLiteral(" was not shown"));
    return false;
}

bool CConfShot::Save(QWidget &widget, const QString &name, const QSize &least, const QString &page)
{
    if (!Show(widget, name))
        return false;
    const QString file = m_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!pageaudit::SaveChecked(widget, file, least, m_tool, page)) {
        m_failed = true;
        return false;
    }
    ++m_saved;
    return true;
}

int CConfShot::Fail(const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", m_tool, qPrintable(what));
    m_failed = true;
    return 1;
}
