#include "CliHost.h"
#include "CommandLine.h"
#include "StopSignals.h"
#include "core/base/Error.h"
#include "core/base/ProgramFiles.h"
#include "core/base/SystemFiles.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    glyphsmith::SetProgramIdentity();
    using namespace glyphsmith::cli;
    CatchStopSignals();
#ifdef Q_OS_WIN
    const QStringList args = QCoreApplication::arguments().mid(1);
#else
    // The arguments as the system gives them: a file's name keeps every byte it has.
    QStringList args;
    for (int k = 1; k < argc; ++k)
        args.append(glyphsmith::FileNameFromSystem(argv[k]));
#endif

    if (args.isEmpty()) {
        PutText(ProgramHelp(), stderr);
        return 2;
    }
    const QString& first = args.constFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        PutText(ProgramHelp(), stdout);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        PutText(glyphsmith::ProgramTitle() + QLatin1Char('\n'), stdout);
        return 0;
    }
    const CommandInfo* command = FindCommand(first);
    if (!command) {
        PutText(QStringLiteral("error: %1\n\n")
                        .arg(first.startsWith(QLatin1Char('-')) ? UnknownOption(first)
                                                                : QStringLiteral("unknown command \"%1\"").arg(first))
                    + ProgramHelp(),
                stderr);
        return 2;
    }
    const QStringList rest = args.mid(1);
    if (AsksForHelp(rest)) {
        PutText(CommandHelp(*command), stdout);
        return 0;
    }
    try {
        const int code = command->run(ParsedArguments(*command, rest));
        ClearProgressLine(); // a command's progress line goes once it is over
        if (StoppedBySignal())
            EndAsStopped();
        return code;
    } catch (const UsageError& e) {
        PutText(QStringLiteral("error: %1\n").arg(QString::fromStdString(e.what())) + CommandUsage(*command)
                    + QStringLiteral("\"glyphsmith-cli %1 --help\" tells more.\n").arg(QLatin1String(command->name)),
                stderr);
        return 2;
    } catch (...) {
        // A command a signal stopped has unwound, its temporary files gone: it ends as the
        // signal ends programs.
        if (StoppedBySignal())
            EndAsStopped();
        // Whatever else stopped the command, memory that ran out included, is said on one
        // line, never an abort.
        PutText(QStringLiteral("error: %1\n").arg(ErrorLine(std::current_exception())), stderr);
        return 1;
    }
}
