#include "CliHost.h"
#include "CommandLine.h"
#include "core/base/Error.h"
#include "core/base/ProgramFiles.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void Put(const QString& text, std::FILE* stream) { std::fputs(text.toLocal8Bit().constData(), stream); }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    glyphsmith::SetProgramIdentity();
    using namespace glyphsmith::cli;
    const QStringList args = QCoreApplication::arguments().mid(1);

    if (args.isEmpty()) {
        Put(ProgramHelp(), stderr);
        return 2;
    }
    const QString& first = args.constFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        Put(ProgramHelp(), stdout);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        Put(glyphsmith::ProgramTitle() + QLatin1Char('\n'), stdout);
        return 0;
    }
    const CommandInfo* command = FindCommand(first);
    if (!command) {
        Put(QStringLiteral("error: %1\n\n")
                    .arg(first.startsWith(QLatin1Char('-')) ? UnknownOption(first)
                                                            : QStringLiteral("unknown command \"%1\"").arg(first))
                + ProgramHelp(),
            stderr);
        return 2;
    }
    const QStringList rest = args.mid(1);
    if (AsksForHelp(rest)) {
        Put(CommandHelp(*command), stdout);
        return 0;
    }
    try {
        return command->run(ParsedArguments(*command, rest));
    } catch (const UsageError& e) {
        Put(QStringLiteral("error: %1\n").arg(QString::fromStdString(e.what())) + CommandUsage(*command)
                + QStringLiteral("\"glyphsmith-cli %1 --help\" tells more.\n").arg(QLatin1String(command->name)),
            stderr);
        return 2;
    } catch (const glyphsmith::GlyphError& e) {
        Put(QStringLiteral("error: %1\n").arg(TerminalText(e.message())), stderr);
        return 1;
    }
}
