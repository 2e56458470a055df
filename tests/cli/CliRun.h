#pragma once

// glyphsmith-cli run as a program, as scripts run it, for the tests of the command line.

#include "../TestFolders.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace glyphsmith::test {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray outBytes; // standard output as written
};

// A failure is said on one line, the last of standard error: "error: MESSAGE". What was said
// on the way comes before it, each line a warning.
inline void ExpectOneErrorLine(const QStringList& args, const CliRun& run)
{
    if (run.exitCode != 1)
        return;
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto errors = std::count_if(lines.begin(), lines.end(),
                                      [](const QString& line) { return line.startsWith(QLatin1String("error: ")); });
    EXPECT_TRUE(errors == 1 && lines.last().startsWith(QLatin1String("error: ")))
        << "not one error line at the end: " << args.join(QLatin1Char(' ')).toStdString() << "\n"
        << run.err.toStdString();
}

// `text` as it reads back from the program's pipes, which carry the system's 8-bit encoding
// (on Windows, its code page, which lacks the arrow).
inline QString AsPipeText(const QString& text) { return QString::fromLocal8Bit(text.toLocal8Bit()); }

// Runs the program (the built one unless another copy is given) with `environment` added.
inline CliRun Cli(QStringList args, const QString& program = QStringLiteral(CLI_PATH),
                  const QStringList& environment = {})
{
#ifdef Q_OS_WIN
    // Windows keeps the cache in the profile, which no variable moves (TestFolders.h).
    if (args.value(0) == QLatin1String("patch"))
        args << QStringLiteral("--no-cache");
#endif
    QProcess process;
    // The program's folders are the tests' own (TestFolders.h), as this environment says.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(120000);
    // The program writes in the system's 8-bit encoding; on Windows its text streams end
    // their lines with CR LF, as text files there do.
    const auto text = [](const QByteArray& bytes) {
        QString written = QString::fromLocal8Bit(bytes);
#ifdef Q_OS_WIN
        written.replace(QLatin1String("\r\n"), QLatin1String("\n"));
#endif
        return written;
    };
    const QByteArray out = process.readAllStandardOutput();
    const CliRun run{process.exitCode(), text(out), text(process.readAllStandardError()), out};
    // Every failure the tests provoke is said on one line.
    if (program == QLatin1String(CLI_PATH))
        ExpectOneErrorLine(args, run);
    return run;
}

#ifndef Q_OS_WIN
// The program run with arguments of any bytes, as a shell gives them: Qt would pass on only
// those that are UTF-8. Each argument goes through printf's octal escapes.
inline CliRun RawCli(const QList<QByteArray>& args)
{
    QByteArray script = "exec \"$0\"";
    for (const QByteArray& arg : args) {
        script += " \"$(printf '";
        for (const char c : arg)
            script += "\\" + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
        script += "')\"";
    }
    CliRun run
        = Cli({QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral(CLI_PATH)}, QStringLiteral("/bin/sh"));
    QStringList shown;
    for (const QByteArray& arg : args)
        shown.append(QString::fromLatin1(arg.toPercentEncoding("/#=._-")));
    ExpectOneErrorLine(shown, run);
    return run;
}
#endif

} // namespace glyphsmith::test
