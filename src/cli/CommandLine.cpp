#include "CommandLine.h"

#include "core/base/ProgramFiles.h"

#include <algorithm>
#include <optional>

namespace glyphsmith::cli {

namespace {

constexpr qsizetype kWidth = 80;
const QString kProgram = QStringLiteral("glyphsmith-cli");

// The words of `text` on lines of at most kWidth characters (a longer word stands alone),
// the first line after `first`, the others after `indent` spaces.
QString Wrap(const QString& text, const QString& first, qsizetype indent)
{
    QString out = first;
    qsizetype column = first.size();
    bool lineEmpty = true;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + QLatin1Char('\n');
}

// A term and its text, the text starting in a column of its own.
QString Entry(const QString& term, const QString& text)
{
    constexpr qsizetype kTextColumn = 24;
    const QString head = QStringLiteral("  ") + term;
    if (head.size() + 2 > kTextColumn)
        return head + QLatin1Char('\n') + Wrap(text, QString(kTextColumn, QLatin1Char(' ')), kTextColumn);
    return Wrap(text, head.leftJustified(kTextColumn), kTextColumn);
}

} // namespace

QString UnknownOption(const QString& given) { return QStringLiteral("unknown option %1").arg(given); }

const OptionInfo* CommandInfo::FindOption(const QString& optionName) const
{
    const auto it = std::find_if(options.begin(), options.end(),
                                 [&optionName](const OptionInfo& o) { return optionName == QLatin1String(o.name); });
    return it == options.end() ? nullptr : &*it;
}

const CommandInfo* FindCommand(const QString& name)
{
    const auto& all = Commands();
    const auto it
        = std::find_if(all.begin(), all.end(), [&name](const CommandInfo& c) { return name == QLatin1String(c.name); });
    return it == all.end() ? nullptr : &*it;
}

const std::vector<ExitCodeInfo>& ExitCodes()
{
    static const std::vector<ExitCodeInfo> codes{
        {0, "The command did what it was asked."},
        {1,
         "The command failed or an edit was refused; one line \"error: MESSAGE\" on standard error says why "
         "(\"error: FILE: MESSAGE\" when it is about a file), and no output file is left half-written, on a "
         "full disk too."},
        {2,
         "The command line does not fit the command (an unknown command or option, a missing or extra "
         "argument); the usage follows the error line."},
        {kExitDoneInPart,
         "Done in part: \"patch\" wrote its output without some pictures of a folder, refused or left out so "
         "that the others fit the free space; the warnings name each with the reason."},
        {130,
         "Ctrl+C stopped the command (143 for SIGTERM, 129 for SIGHUP): the running picture tools were ended, "
         "and no output or temporary file is left behind."},
    };
    return codes;
}

ParsedArguments::ParsedArguments(const CommandInfo& command, const QStringList& args)
    : command_(command)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            positional_.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--")))
            throw UsageError(UnknownOption(arg));
        QString name = arg.mid(2);
        std::optional<QString> value;
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const OptionInfo* option = command.FindOption(name);
        if (!option)
            throw UsageError(UnknownOption(QStringLiteral("--") + name));
        if (option->kind == ValueKind::None) {
            if (value)
                throw UsageError(QStringLiteral("--%1 takes no value").arg(name));
        } else if (!value) {
            if (++i >= args.size())
                throw UsageError(QStringLiteral("--%1 needs a value (%2)").arg(name, QLatin1String(option->valueName)));
            value = args[i];
        }
        given_.append({name, value.value_or(QString())});
    }

    for (const Given& given : given_) {
        const OptionInfo* option = command.FindOption(given.option);
        if (option->needs && !IsSet(option->needs))
            throw UsageError(QStringLiteral("--%1 needs --%2").arg(given.option, QLatin1String(option->needs)));
    }

    const auto required = std::count_if(command.arguments.begin(), command.arguments.end(),
                                        [](const ArgumentInfo& a) { return !a.optional; });
    if (positional_.size() < required)
        throw UsageError(
            QStringLiteral("missing %1").arg(QLatin1String(command.arguments[std::size_t(positional_.size())].name)));
    if (positional_.size() > static_cast<qsizetype>(command.arguments.size()))
        throw UsageError(
            QStringLiteral("unexpected argument \"%1\"").arg(positional_[qsizetype(command.arguments.size())]));
}

void ParsedArguments::CheckDeclared(const char* option) const
{
    if (!command_.FindOption(QLatin1String(option)))
        throw std::logic_error(std::string("the command ") + command_.name + " has no option --" + option);
}

bool ParsedArguments::IsSet(const char* option) const
{
    CheckDeclared(option);
    return std::any_of(given_.begin(), given_.end(),
                       [option](const Given& g) { return g.option == QLatin1String(option); });
}

QString ParsedArguments::Value(const char* option) const
{
    CheckDeclared(option);
    for (auto it = given_.rbegin(); it != given_.rend(); ++it)
        if (it->option == QLatin1String(option))
            return it->value;
    return {};
}

bool AsksForHelp(const QStringList& args)
{
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return true;
    }
    return false;
}

QString OptionText(const OptionInfo& option)
{
    QString text = QStringLiteral("--") + QLatin1String(option.name);
    if (option.kind != ValueKind::None)
        text += QLatin1Char(' ') + QLatin1String(option.valueName);
    return text;
}

QString OptionHelp(const OptionInfo& option)
{
    QString help = QLatin1String(option.help);
    if (option.repeatable)
        help += QStringLiteral(" May be given more than once.");
    if (option.needs)
        help += QStringLiteral(" Only with --%1.").arg(QLatin1String(option.needs));
    return help;
}

QStringList SynopsisParts(const CommandInfo& command)
{
    QStringList parts{QLatin1String(command.name)};
    for (const ArgumentInfo& argument : command.arguments)
        parts.append(argument.optional ? QStringLiteral("[%1]").arg(QLatin1String(argument.name))
                                       : QLatin1String(argument.name));
    for (const OptionInfo& option : command.options)
        parts.append(
            QStringLiteral("[%1]%2").arg(OptionText(option), option.repeatable ? QStringLiteral("...") : QString()));
    return parts;
}

QString CommandUsage(const CommandInfo& command)
{
    // Lines break between the parts only: an option stays with its value.
    constexpr QChar kKeep(0x00A0);
    QStringList parts = SynopsisParts(command);
    for (QString& part : parts)
        part.replace(QLatin1Char(' '), kKeep);
    const QString head = QStringLiteral("usage: ") + kProgram + QLatin1Char(' ');
    QString text = Wrap(parts.join(QLatin1Char(' ')), head, head.size() + parts.constFirst().size() + 1);
    return text.replace(kKeep, QLatin1Char(' '));
}

QString ExampleCommand(const ExampleInfo& example)
{
    QString arguments = QLatin1String(example.arguments);
#ifdef Q_OS_WIN
    // cmd keeps single quotes and PowerShell reads a word that starts with "#" as a
    // comment: both take double quotes. PowerShell runs a program of the current folder
    // only as .\NAME, and Windows parts folders with backslashes.
    arguments.replace(QLatin1Char('\''), QLatin1Char('"')).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral(".\\") + kProgram + QLatin1Char(' ') + arguments;
#else
    return kProgram + QLatin1Char(' ') + arguments;
#endif
}

QString CommandHelp(const CommandInfo& command)
{
    QString text = CommandUsage(command) + QLatin1Char('\n');
    for (const char* paragraph : command.description)
        text += Wrap(QLatin1String(paragraph), QString(), 0) + QLatin1Char('\n');
    if (!command.arguments.empty()) {
        text += QStringLiteral("Arguments:\n");
        for (const ArgumentInfo& argument : command.arguments)
            text += Entry(QLatin1String(argument.name), QLatin1String(argument.help));
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("Options:\n");
    for (const OptionInfo& option : command.options)
        text += Entry(OptionText(option), OptionHelp(option));
    text += Entry(QStringLiteral("--help"), QStringLiteral("Show this help."));
    if (!command.examples.empty()) {
        text += QStringLiteral("\nExamples:\n");
        for (const ExampleInfo& example : command.examples)
            text += Wrap(QLatin1String(example.what), QStringLiteral("  "), 2) + QStringLiteral("    ")
                    + ExampleCommand(example) + QLatin1Char('\n');
    }
    return text;
}

QString ProgramHelp()
{
    QString text = QStringLiteral(
                       "usage: %1 COMMAND [ARGUMENTS] [OPTIONS]\n"
                       "       %1 COMMAND --help\n"
                       "       %1 --version\n\n")
                       .arg(kProgram);
    text += Wrap(QStringLiteral("Reads the pictures of DB2020-platform phone firmware and writes VKP patches, "
                                "as the desktop program %1 does.")
                     .arg(QLatin1String(kApplicationName)),
                 QString(), 0);
    text += QStringLiteral("\nCommands:\n");
    for (const CommandInfo& command : Commands())
        text += Entry(QLatin1String(command.name), QLatin1String(command.summary));
    text += QStringLiteral("\n\"%1 COMMAND --help\" shows a command's arguments and options.\n\nExit status:\n")
                .arg(kProgram);
    for (const ExitCodeInfo& exit : ExitCodes())
        text += Entry(QString::number(exit.code), QLatin1String(exit.meaning));
    return text;
}

} // namespace glyphsmith::cli
