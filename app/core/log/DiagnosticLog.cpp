/*
 * Installs a Qt message handler that hands a line first to the logger, then to the handler that
 * was there before. That earlier handler is kept in an atomic, since lines may come from several
 * threads at once. Until it is stored, lines go to standard error.
 */
#include "DiagnosticLog.h"

#include "LoggerSingleton.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<QtMessageHandler> g_before{nullptr};

_level_ LevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_FINE;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LOG_SEVERE;
    }
    return LOG_WARNING;
}

void ToLogAndBefore(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A line the logger itself causes goes where lines went before only.
    thread_local bool logging = false;
    if (!logging) {
        logging = true;
        // A line of category "net" is logged as "net: text"; Qt's "default" category adds no
        // prefix.
        const bool named = context.category && std::strcmp(context.category, "default") != 0;
        const QByteArray line = (named ? QByteArray(context.category) + ": " : QByteArray()) + text.toUtf8();
        CLoggerSingleton::Instance()->log(LevelOf(type), context.file, static_cast<uint32_t>(context.line),
                                          line.constData());
        logging = false;
    }
    if (QtMessageHandler before = g_before.load()) {
        before(type, context, text);
    } else {
        const QByteArray standard = qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
        std::fwrite(standard.constData(), 1, static_cast<size_t>(standard.size()), stderr);
    }
}

} // namespace

QtMessageHandler SendDiagnosticsToLog()
{
    QtMessageHandler before = qInstallMessageHandler(&ToLogAndBefore);
    // On a second call the handler replaced is ToLogAndBefore itself; storing it would make it
    // call itself without end.
    if (before != &ToLogAndBefore)
        g_before = before;
    return before;
}
