#include "CliHost.h"

#include <cstdio>

namespace glyphsmith::cli {

QString TerminalText(QString text)
{
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

namespace {

void PrintErr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

void CliHost::Log(const QString& line)
{
    log_.append(line);
    if (verbose)
        PrintErr(line);
}

void CliHost::AppendToLastLogLine(const QString& text)
{
    if (log_.isEmpty())
        log_.append(QString());
    log_.last() += text;
    if (verbose)
        PrintErr(QStringLiteral("  ") + text.trimmed());
}

void CliHost::ShowMessage(const QString&, const QString& text, MessageIcon icon)
{
    if (icon == MessageIcon::Error) {
        if (refusal_.isEmpty())
            refusal_ = TerminalText(text);
        return;
    }
    if (icon == MessageIcon::Warning)
        lastWarning_ = TerminalText(text);
    PrintErr((icon == MessageIcon::Warning ? QStringLiteral("warning: ") : QString()) + TerminalText(text));
}

bool CliHost::AskYesNo(const QString&, const QString&, MessageIcon, bool)
{
    return answerYes;
}

std::optional<QString> CliHost::InputText(const QString&, const QString&, const QString&)
{
    return inputAnswer;
}

std::optional<QString> CliHost::ChooseSaveFile(const QString&, const std::optional<QString>&)
{
    return saveFileAnswer;
}

} // namespace glyphsmith::cli
