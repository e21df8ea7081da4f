/*
 * Command-line entry that reads the options, starts the logic engine, runs one script from a file
 * or standard input, and turns the outcome into an exit status. File damage and failed saves are
 * measured against counters taken before the start, then reported on standard error once the run
 * is over. The script's own result takes precedence over those file problems.
 */
#include "AtomicFile.h"
#include "LogicCtl.h"
#include "UiFont.h"

#include <QApplication>
#include <QStringList>

#include <fstream>
#include <iostream>

namespace {

int Usage()
{
    std::cerr << "usage: logicctl [--tree DIR | --sdk DIR] [--user NAME] [--wait MS] [SCRIPT]\n"
                 "  --tree DIR   run over an existing run-time tree (DIR/bin, DIR/User ...)\n"
                 "  --sdk DIR    stage a tree whose bin/SDK is a copy of DIR (default: <logicctl dir>/SDK)\n"
                 "  --user NAME  the operator whose devices are read (default admin)\n"
                 "  --wait MS    default time-out of 'wait' (default 30000)\n"
                 "  SCRIPT       a script file; '-' or none: the standard input\n"
                 "exit status: 0 done; 1 a wait or check failed; 2 an error; 3 done, but a file of the\n"
                 "tree could not be read (each is named on the standard error, with where it was kept)\n"
                 "or a file could not be saved (each is named on the standard error, with why)\n";
    return 2;
}

// The file reports and failed saves already made when the run began.
struct FileReportsBefore
{
    // These initializers run when the object is constructed, so where it is declared decides which
    // reports count as new.
    std::uint64_t damaged = AtomicFile::LastDamageReport();
    std::uint64_t notSaved = AtomicFile::LastFailedSave();
};

// Names every file found damaged and every save that failed since before;
// true when there was one.
bool TellFileProblems(const FileReportsBefore &before)
{
    for (const AtomicFile::DamagedFile &report : AtomicFile::EachDamagedFileSince(before.damaged)) {
        std::cerr << "logicctl: " << report.path.toStdString() << " cannot be read ("
                  << report.reason.English().toStdString() << "); "
                  << (report.keptAs.isEmpty() ? std::string("left in place")
                                              : "kept as " + report.keptAs.toStdString())
                  << '\n';
    }
    for (const AtomicFile::FailedSave &failure : AtomicFile::FailedSavesSince(before.notSaved))
        std::cerr << "logicctl: " << failure.path.toStdString() << " not saved ("
                  << failure.reason.English().toStdString() << ")\n";
    // Compares the counters again rather than noting whether the loops above printed anything.
    return AtomicFile::LastDamageReport() != before.damaged || AtomicFile::LastFailedSave() != before.notSaved;
}

} // namespace

int main(int argc, char **argv)
{
    // The panes are widgets; without a display they draw off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UiFont::MatchFontsInEnglish();
    // Qt picks its platform plug-in while this object is constructed, so the environment variable
    // has to be set before it.
    QApplication app(argc, argv);
    // Every damaged file is told once, by TellFileProblems.
    AtomicFile::TellDamageInOwnWords();
    CLogicCtl::Options options;
    QString script;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        // An option given last, without its value, fails this test and falls through to the usage
        // text.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--tree") && hasValue)
            options.tree = args[++i];
        else if (arg == QLatin1String("--sdk") && hasValue)
            options.sdkDir = args[++i];
        else if (arg == QLatin1String("--user") && hasValue)
            options.user = args[++i];
        else if (arg == QLatin1String("--wait") && hasValue)
            options.waitMs = args[++i].toInt();
        else if (!arg.startsWith(QLatin1String("--")) && script.isEmpty())
            script = arg;
        else
            return Usage();
    }
    // toInt() gives 0 for text that is not a number, so "--wait abc" ends here just as "--wait 0"
    // does.
    if (options.waitMs <= 0)
        return Usage();

    // Taken before Start() so that files found damaged while the logic starts are reported too.
    const FileReportsBefore reportedBefore;
    CLogicCtl ctl(options, std::cout);
    if (!ctl.Start()) {
        TellFileProblems(reportedBefore);
        return 2;
    }
    int result;
    // A lone "-" gets through the option loop as a script name because it does not begin with
    // "--".
    if (script.isEmpty() || script == QLatin1String("-")) {
        result = ctl.RunScript(std::cin);
    } else {
        std::ifstream in(script.toStdString());
        if (!in) {
            std::cerr << "cannot read " << script.toStdString() << '\n';
            ctl.Stop();
            TellFileProblems(reportedBefore);
            return 2;
        }
        result = ctl.RunScript(in);
    }
    // Stopping comes before the report so that a save failing during shutdown is still named and
    // counted.
    ctl.Stop();
    // The report is the left operand, so it is printed whatever the result; only a 0 becomes 3,
    // while a failed wait stays 1 and a malformed line stays 2.
    if (TellFileProblems(reportedBefore) && result == 0)
        return 3;
    return result;
}
