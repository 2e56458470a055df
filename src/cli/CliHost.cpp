#include "CliHost.h"

#include "ConsoleText.h"
#include "core/base/Error.h"
#include "core/base/SystemFiles.h"
#include "core/base/Translation.h"

#include <cstdio>

namespace glyphsmith::cli {

namespace {

bool progressShown = false; // a progress line is on the terminal

} // namespace

bool StandardErrorIsTerminal() { return IsTerminal(stderr); }

void ClearProgressLine()
{
    if (!progressShown)
        return;
    progressShown = false;
    WriteText(stderr, QStringLiteral("\r\x1b[K"));
    std::fflush(stderr);
}

QString TerminalText(QString text)
{
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Any other control character is shown, not sent to the terminal, and so is each byte of
    // a file name that is no UTF-8.
    QString shown;
    shown.reserve(text.size());
    const auto escaped = [&shown](unsigned value) {
        shown += QStringLiteral("\\x") + QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    };
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            escaped(c.unicode());
        else if (HoldsEscapedBytes(QString(c)) && !(k > 0 && text[k - 1].isHighSurrogate()))
            escaped(c.unicode() & 0xFF);
        else
            shown += c;
    }
    return shown;
}

QString ErrorLine(const QString& message, const QString& file)
{
    const QString name = TerminalText(ShownFileName(file));
    QString line = file.isEmpty() ? QString() : name + QStringLiteral(": ");
    bool first = true;
    for (QString part : TerminalText(message).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        QString joint = QStringLiteral("; ");
        if (!file.isEmpty() && part == name)
            continue;
        if (!file.isEmpty() && part.startsWith(name + QStringLiteral(": "))) {
            part = part.mid(name.size() + 2); // the file's reason, after what failed
            joint = QStringLiteral(": ");
        } else if (!line.isEmpty() && QStringLiteral(".!?:;").contains(line.back())) {
            joint = QStringLiteral(" ");
        }
        line += (first ? QString() : joint) + part;
        first = false;
    }
    return line;
}

QString ErrorLine(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const GlyphError& e) {
        return ErrorLine(e.message(), e.file());
    } catch (...) {
        return ErrorLine(FailureText(std::current_exception()));
    }
}

void PutText(const QString& text, std::FILE* stream)
{
    ClearProgressLine();
    WriteText(stream, text);
}

void PrintError(const QString& text) { PutText(text + QLatin1Char('\n'), stderr); }

void CliHost::Tell(const Outcome& outcome)
{
    for (const Notice& notice : outcome.notices)
        Tell(notice);
}

void CliHost::Tell(const Notice& notice)
{
    // What a command tells when it went as asked is its output, not a warning; a failed tool
    // does not stop the command, and is said at once.
    if (notice.icon == MessageIcon::Information)
        PutText(TerminalText(notice.text) + QLatin1Char('\n'), stdout);
    else if (notice.kind == NoticeKind::ToolFailed)
        PrintError(QStringLiteral("warning: ") + TerminalText(notice.text));
    else
        warnings_.append(TerminalText(notice.text));
}

void CliHost::PrintWarnings(const QString& error)
{
    const QString ending = TerminalText(error);
    for (; printed_ < warnings_.size(); ++printed_)
        if (warnings_[printed_] != ending)
            for (const QString& line : warnings_[printed_].split(QLatin1Char('\n')))
                PrintError(QStringLiteral("warning: ") + line);
}

void CliHost::SetStep(const QString& text)
{
    if (text == status_)
        return;
    status_ = text;
    percent_ = 0;
    ShowProgress();
}

void CliHost::SetProgress(int percent)
{
    percent_ = percent;
    ShowProgress();
}

void CliHost::ShowProgress()
{
    // A few times a second is enough to read, and keeps a terminal from slowing the work.
    constexpr qint64 kEveryMs = 100;
    if (!progress || status_.isEmpty() || (shown_.isValid() && shown_.elapsed() < kEveryMs))
        return;
    shown_.start();
    QString line = TerminalText(status_).section(QLatin1Char('\n'), 0, 0);
    if (percent_ > 0 && percent_ < 100)
        line += QStringLiteral(" %1%").arg(percent_);
    WriteText(stderr, QLatin1Char('\r') + line + QStringLiteral("\x1b[K"));
    std::fflush(stderr);
    progressShown = true;
}

void CliHost::Log(const QString& line)
{
    log_.append(line);
    if (verbose)
        PrintError(line);
}

void CliHost::AppendToLastLogLine(const QString& text)
{
    if (log_.isEmpty())
        log_.append(QString());
    log_.last() += text;
    if (verbose)
        PrintError(QStringLiteral("  ") + text.trimmed());
}

} // namespace glyphsmith::cli
