#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace glyphsmith::cli {

// What an argument or an option's value names. Help shows the name; the shell completes
// file names by the kind.
enum class ValueKind {
    None,          // a switch: the option takes no value
    Text,          // free text
    Number,        // a positive number
    Picture,       // PICTURE: #N, a hexadecimal id or a readable name
    PictureFile,   // PICTURE=FILE.png
    PictureOffset, // PICTURE=HEXOFFSET
    Firmware,      // a RAW dump or an MBN file
    Png,           // a PNG file
    Project,       // an .imt project
    Patch,         // a .vkp patch
    NamesFile,     // an XML names file
    Folder,        // a folder
    AnyFile,       // any file
};

struct ArgumentInfo {
    const char* name; // as the usage line shows it: "FIRMWARE", "OUT.vkp"
    ValueKind kind;
    const char* help;
    bool optional = false;
};

struct OptionInfo {
    const char* name;      // without the dashes: "names"
    const char* valueName; // "FILE"; empty for a switch
    ValueKind kind;
    const char* help;
    bool repeatable = false;     // may be given more than once, each time counted
    const char* needs = nullptr; // another option it is given with only, without the dashes
};

struct ExampleInfo {
    const char* arguments; // what follows "glyphsmith-cli"
    const char* what;
};

class ParsedArguments;

// One command of glyphsmith-cli: everything its usage, help, manual page and shell
// completion say, and the function that runs it with the parsed arguments.
struct CommandInfo {
    const char* name;
    const char* summary; // one line
    std::vector<ArgumentInfo> arguments;
    std::vector<OptionInfo> options;
    std::vector<const char*> description; // paragraphs
    std::vector<ExampleInfo> examples;
    int (*run)(const ParsedArguments&);

    const OptionInfo* FindOption(const QString& optionName) const;
};

// Every command, in the order help lists them. Adding a command or an option is one entry
// here: parsing, --help, the manual page and the shell completion all follow it.
const std::vector<CommandInfo>& Commands();
const CommandInfo* FindCommand(const QString& name);

// The exit codes of every command, as help and the manual page list them.
// The exit status of a command that did its work without some of it: the patch of a
// command line whose folders were replaced in part.
inline constexpr int kExitDoneInPart = 3;

struct ExitCodeInfo {
    int code;
    const char* meaning;
};
const std::vector<ExitCodeInfo>& ExitCodes();

// A command line that does not fit the command: its usage, exit code 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A command's arguments as given: the positional ones, and every option in the order given.
class ParsedArguments {
public:
    struct Given {
        QString option;
        QString value;
    };

    ParsedArguments(const CommandInfo& command, const QStringList& args);

    const QStringList& Positional() const { return positional_; }
    const QList<Given>& InOrder() const { return given_; }
    bool IsSet(const char* option) const;
    // The value given last; empty when the option is not set.
    QString Value(const char* option) const;

private:
    // Guards against asking for an option the command does not declare.
    void CheckDeclared(const char* option) const;

    const CommandInfo& command_;
    QStringList positional_;
    QList<Given> given_;
};

// The one wording of an option no command knows: "unknown option --x".
QString UnknownOption(const QString& given);

// "--help" or "-h" among a command's arguments.
bool AsksForHelp(const QStringList& args);

// Usage lines, wrapped for a terminal: "usage: glyphsmith-cli list FIRMWARE [--names FILE]".
QString CommandUsage(const CommandInfo& command);
// The whole help of one command, as `glyphsmith-cli COMMAND --help` prints it.
QString CommandHelp(const CommandInfo& command);
// An example of the table as the command shells of this platform take it: the Unix
// shells, or on Windows both cmd and PowerShell.
QString ExampleCommand(const ExampleInfo& example);
// The help of the program, as `glyphsmith-cli --help` prints it.
QString ProgramHelp();
// A command's synopsis without the program name, part by part: "list", "FIRMWARE",
// "[--names FILE]", "[--json]".
QStringList SynopsisParts(const CommandInfo& command);
// An option as the usage shows it: "--names FILE".
QString OptionText(const OptionInfo& option);
// What an option does, as help and the manual page say it, with whether it may be given
// more than once and the option it needs.
QString OptionHelp(const OptionInfo& option);

} // namespace glyphsmith::cli
