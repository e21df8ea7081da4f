/*
 * Keeps one logger in a lazy holder, made on demand by Instance() and deleted by UnInstance(),
 * with a file handler it owns.
 */
#include "LoggerSingleton.h"

#include "AppPaths.h"
#include "LazyInstance.h"

#include <QFile>

namespace {

CLazyInstance<CLoggerSingleton> g_loggerSingleton;

} // namespace

CLoggerSingleton *CLoggerSingleton::Instance()
{
    return g_loggerSingleton.Get([] { return new CLoggerSingleton; });
}

void CLoggerSingleton::UnInstance()
{
    delete g_loggerSingleton.Take();
}

CLoggerSingleton::CLoggerSingleton() :
    CLogger("MulitCLog"),
    m_handler(new CFileLogHandler(
        LOG_ALL, QFile::encodeName(CAppPaths::LogDir() + QStringLiteral("/ClienetLog")).constData(),
        kFileSizeLimit, false, true))
{
    AddHandler(m_handler);
}

CLoggerSingleton::~CLoggerSingleton()
{
    // The constructor's AddHandler took slot 0, the lowest free one; it is emptied before the
    // handler is deleted.
    RemoveHandlerAt(0);
    delete m_handler;
}
