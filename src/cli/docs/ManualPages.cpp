// The manual pages glyphsmith(1) and glyphsmith-cli(1). The command line's part comes
// from the command table, so the page says what --help says.
#include "../CommandLine.h"
#include "Manuals.h"
#include "core/base/ProgramFiles.h"
#include "core/firmware/ImageNames.h"

namespace glyphsmith::cli {

namespace {

// Text as roff shows it: backslashes and minus signs escaped, and a line that would start
// with a control character kept as text.
QString Roff(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    bool lineStart = true;
    for (const QChar c : text) {
        if (lineStart && (c == QLatin1Char('.') || c == QLatin1Char('\'')))
            out += QLatin1String("\\&");
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\e");
        else if (c == QLatin1Char('-'))
            out += QLatin1String("\\-");
        else
            out += c;
        lineStart = c == QLatin1Char('\n');
    }
    return out;
}

QString Bold(const QString& text) { return QStringLiteral("\\fB") + Roff(text) + QStringLiteral("\\fR"); }
QString Italic(const QString& text) { return QStringLiteral("\\fI") + Roff(text) + QStringLiteral("\\fR"); }

QString Header(const QString& name, const QString& summary)
{
    return QStringLiteral(".TH %1 1 \"\" \"%2\" \"User Commands\"\n.SH NAME\n%3 \\- %4\n")
        .arg(name.toUpper(), Roff(ProgramTitle()), Roff(name), Roff(summary));
}

QString Paragraph(const QString& text) { return QStringLiteral(".PP\n") + Roff(text) + QLatin1Char('\n'); }

QString Term(const QString& term, const QString& text)
{
    return QStringLiteral(".TP\n") + term + QLatin1Char('\n') + Roff(text) + QLatin1Char('\n');
}

QString OptionTerm(const OptionInfo& option)
{
    QString term = Bold(QStringLiteral("--") + QLatin1String(option.name));
    if (option.kind != ValueKind::None)
        term += QLatin1Char(' ') + Italic(QLatin1String(option.valueName));
    return term;
}

// A synopsis part: options bold with italic values, arguments italic, brackets plain.
QString SynopsisPart(QString part)
{
    QString suffix;
    if (part.endsWith(QLatin1String("..."))) {
        suffix = QStringLiteral("...");
        part.chop(3);
    }
    const bool bracketed = part.startsWith(QLatin1Char('['));
    if (bracketed)
        part = part.mid(1, part.size() - 2);
    QString shown;
    if (part.startsWith(QLatin1String("--"))) {
        const qsizetype space = part.indexOf(QLatin1Char(' '));
        shown = Bold(part.left(space));
        if (space > 0)
            shown += QStringLiteral("\\ ") + Italic(part.mid(space + 1));
    } else {
        shown = Italic(part);
    }
    return bracketed ? QLatin1Char('[') + shown + QLatin1Char(']') + suffix : shown + suffix;
}

QString CommandSynopsis(const CommandInfo& command)
{
    QStringList parts = SynopsisParts(command);
    QString text = QStringLiteral(".PP\n") + Bold(QStringLiteral("glyphsmith-cli ") + parts.takeFirst());
    for (const QString& part : parts)
        text += QLatin1Char(' ') + SynopsisPart(part);
    return text + QLatin1Char('\n');
}

// Where the programs find their files; the window also reads catalogues, skins and settings.
QString FilesSection(const QString& dataFolder, bool window)
{
    QString text = QStringLiteral(".SH FILES\n");
    text
        += Paragraph(QStringLiteral("The program looks for each of its files in these folders, in this order, "
                                    "and takes the first it finds:"));
    const QString user
        = QStringLiteral("$XDG_DATA_HOME/%1/%2").arg(QLatin1String(kOrganizationName), QLatin1String(kApplicationName));
    const QString folders[] = {
        QStringLiteral("the folder of the program itself (a portable folder, or the build folder);"),
        Italic(user)
            + Roff(QStringLiteral(" (by default ~/.local/share/%1/%2), where a user can put a names file")
                       .arg(QLatin1String(kOrganizationName), QLatin1String(kApplicationName)))
            + (window ? Roff(QStringLiteral(", a skin or a language;")) : QStringLiteral(";")),
        Italic(dataFolder) + Roff(QStringLiteral(", the installed data folder.")),
    };
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral(".IP %1. 4\n").arg(i + 1) + (i == 0 ? Roff(folders[i]) : folders[i]) + QLatin1Char('\n');
    text += Paragraph(QStringLiteral("External programs are looked for in the same folders, then on PATH."));
    text += Term(Italic(QLatin1String(kNamesFileName)),
                 window ? QStringLiteral("The names file that \"Use names\" reads the pictures' readable names from, "
                                         "unless another was chosen (\"Names file...\", --names). When there is "
                                         "none, \"Use names\" says where it looked.")
                        : QStringLiteral("The names file read when no --names is given; without one, pictures have "
                                         "no readable names."));
    if (window) {
        text += Term(Italic(QStringLiteral("locale/CODE/LC_MESSAGES/default.mo")) + QStringLiteral(", ")
                         + Italic(QStringLiteral("acnt.mo")),
                     QStringLiteral("The message catalogues of a language: the program's texts and the toolkit's. "
                                    "The languages of every folder are offered."));
        text += Term(Italic(QStringLiteral("Skins/NAME.qss")),
                     QStringLiteral("Skins: Qt style sheets. The skins of every folder are offered; BlueGauze is "
                                    "built in."));
    }
    text += Term(Bold(QStringLiteral("pngcrush")) + QStringLiteral(", ") + Bold(QStringLiteral("zopflipng"))
                     + QStringLiteral(", ") + Bold(QStringLiteral("optipng")) + QStringLiteral(", ")
                     + Bold(QStringLiteral("pngquant")),
                 QStringLiteral("The external programs that prepare replacement pictures: pngcrush converts a "
                                "picture for a packed entry to RGBA; zopflipng, then optipng, shrink PNG pictures "
                                "(%1), and PngOptimizerCL takes zopflipng's place where it is installed; pngquant "
                                "reduces colors to fit (%2).")
                     .arg(window ? QStringLiteral("with \"Fix colors and optimize image\" checked")
                                 : QStringLiteral("not with --raw"),
                          window ? QStringLiteral("\"Reduce colors to fit\"") : QStringLiteral("--fit")));
    if (window)
        text += Term(Italic(QStringLiteral("$XDG_CONFIG_HOME/%1/%2.conf")
                                .arg(QLatin1String(kOrganizationName), QLatin1String(kApplicationName))),
                     QStringLiteral("The settings: the window's options, sizes, skin, hue and language (by default "
                                    "in ~/.config)."));
    return text;
}

QString SeeAlso(const QString& other)
{
    return QStringLiteral(".SH SEE ALSO\n") + Bold(other) + QStringLiteral("(1)\n");
}

} // namespace

QString CliManualPage(const QString& dataFolder)
{
    QString page = Header(QStringLiteral("glyphsmith-cli"),
                          QStringLiteral("read the pictures of DB2020-platform phone firmware and write VKP patches"));
    page += QStringLiteral(".SH SYNOPSIS\n");
    page += Bold(QStringLiteral("glyphsmith-cli")) + QLatin1Char(' ') + Italic(QStringLiteral("COMMAND"))
            + QLatin1Char(' ') + Italic(QStringLiteral("ARGUMENTS")) + QStringLiteral("\n.br\n");
    page += Bold(QStringLiteral("glyphsmith-cli")) + QLatin1Char(' ') + Italic(QStringLiteral("COMMAND"))
            + QLatin1Char(' ') + Bold(QStringLiteral("--help")) + QStringLiteral("\n.br\n");
    page += Bold(QStringLiteral("glyphsmith-cli --version")) + QLatin1Char('\n');
    page += QStringLiteral(".SH DESCRIPTION\n");
    page
        += Paragraph(QStringLiteral("glyphsmith-cli does from the command line what the desktop program glyphsmith "
                                    "does in its window: it lists and exports the system pictures of a firmware "
                                    "dump of a DB2020-platform phone (RAW, or MBN in the BABE container), and "
                                    "applies replacements, deletions and links to write a VKP patch for a flashing "
                                    "tool. The firmware file is never written."));
    page
        += Paragraph(QStringLiteral("--help shows the commands; COMMAND --help shows a command's arguments and "
                                    "options; --version shows the program's title and version."));
    page += QStringLiteral(".SH COMMANDS\n");
    for (const CommandInfo& command : Commands()) {
        page += QStringLiteral(".SS %1\n").arg(Roff(QLatin1String(command.name)));
        page += CommandSynopsis(command);
        page += Paragraph(QLatin1String(command.summary));
        for (const char* paragraph : command.description)
            page += Paragraph(QLatin1String(paragraph));
        for (const ArgumentInfo& argument : command.arguments)
            page += Term(Italic(QLatin1String(argument.name)), QLatin1String(argument.help));
        for (const OptionInfo& option : command.options)
            page += Term(OptionTerm(option), OptionHelp(option));
    }
    page += QStringLiteral(".SH EXIT STATUS\n");
    for (const ExitCodeInfo& exit : ExitCodes())
        page += Term(Bold(QString::number(exit.code)), QLatin1String(exit.meaning));
    page += FilesSection(dataFolder, false);
    page += QStringLiteral(".SH EXAMPLES\n");
    for (const CommandInfo& command : Commands())
        for (const ExampleInfo& example : command.examples)
            page += Paragraph(QLatin1String(example.what)) + QStringLiteral(".RS\n.nf\n")
                    + Roff(QStringLiteral("glyphsmith-cli ") + QLatin1String(example.arguments))
                    + QStringLiteral("\n.fi\n.RE\n");
    return page + SeeAlso(QStringLiteral("glyphsmith"));
}

QString WindowManualPage(const QString& dataFolder)
{
    QString page = Header(QStringLiteral("glyphsmith"),
                          QStringLiteral("change the system pictures of DB2020-platform phone firmware"));
    page += QStringLiteral(".SH SYNOPSIS\n") + Bold(QStringLiteral("glyphsmith")) + QStringLiteral(" [")
            + Bold(QStringLiteral("--use-names")) + QStringLiteral("] [") + Bold(QStringLiteral("--names"))
            + QLatin1Char(' ') + Italic(QStringLiteral("NAMES")) + QStringLiteral("] [")
            + Italic(QStringLiteral("FILE")) + QStringLiteral("...]\n");
    page += QStringLiteral(".SH DESCRIPTION\n");
    page += Paragraph(QStringLiteral(
        "glyphsmith opens a firmware dump of a DB2020-platform phone (RAW, or MBN in the BABE container) and lists "
        "every system picture with a thumbnail, its id, kind and readable name. It exports pictures as PNG files, "
        "replaces and deletes them, places the new data into the space the edits freed, and writes a VKP patch "
        "that a flashing tool applies to the phone, with a PNG preview of the changed pictures beside it. The "
        "firmware file itself is never written."));
    page += Paragraph(QStringLiteral(
        "Edits can be kept in a project file (.imt) and loaded again. A VKP patch opened for the firmware shows "
        "the pictures it changes as edits, to look at, change or move to another firmware. Every edit can be "
        "undone (Ctrl+Z) and redone (Ctrl+Shift+Z, Ctrl+Y). \"Expert mode\" shows the log and the "
        "developer tools: the free-space log, linking a picture to another entry, the restore patch and "
        "\"Use names\"."));
    page += Paragraph(QStringLiteral("glyphsmith-cli does the same from the command line, for scripts."));
    page += QStringLiteral(".SH OPTIONS\n");
    page += Term(Italic(QStringLiteral("FILE")),
                 QStringLiteral("Files to open at start, in the order given: a firmware file, a project (.imt), a "
                                "patch (.vkp) for the firmware named before it."));
    page
        += Term(Bold(QStringLiteral("--use-names")), QStringLiteral("Start with \"Use names\" checked, for this run."));
    page += Term(Bold(QStringLiteral("--names")) + QLatin1Char(' ') + Italic(QStringLiteral("NAMES")),
                 QStringLiteral("Read readable names from the names file NAMES, and start with \"Use names\" "
                                "checked. The file is remembered for the next runs, as \"Names file...\" of the "
                                "developer tools remembers it."));
    page += Term(Bold(QStringLiteral("-h")) + QStringLiteral(", ") + Bold(QStringLiteral("--help")),
                 QStringLiteral("Show the options and exit."));
    page += Term(Bold(QStringLiteral("--help-all")), QStringLiteral("Show the options together with Qt's own."));
    page += Term(Bold(QStringLiteral("-v")) + QStringLiteral(", ") + Bold(QStringLiteral("--version")),
                 QStringLiteral("Show the program's title and version and exit."));
    page += Paragraph(QStringLiteral("Qt's own options, such as -platform and -style, are taken as well."));
    page += QStringLiteral(".SH EXIT STATUS\n");
    page += Term(Bold(QStringLiteral("0")), QStringLiteral("The window was closed."));
    page += Term(Bold(QStringLiteral("1")), QStringLiteral("The command line does not fit: an unknown option."));
    page += FilesSection(dataFolder, true);
    page += QStringLiteral(".SH EXAMPLES\n");
    page += Paragraph(QStringLiteral("Open a firmware with readable names:")) + QStringLiteral(".RS\n.nf\n")
            + Roff(QStringLiteral("glyphsmith --use-names phone_MAIN.raw")) + QStringLiteral("\n.fi\n.RE\n");
    page += Paragraph(QStringLiteral("See what a patch does to a firmware's pictures:")) + QStringLiteral(".RS\n.nf\n")
            + Roff(QStringLiteral("glyphsmith phone_MAIN.raw icons.vkp")) + QStringLiteral("\n.fi\n.RE\n");
    page += Paragraph(QStringLiteral("Try the program on its own demo firmware, with its names file:"))
            + QStringLiteral(".RS\n.nf\n")
            + Roff(QStringLiteral("glyphsmith-cli make-demo demo\n"
                                  "glyphsmith --names demo/IconsHash.xml demo/demo_MAIN.raw"))
            + QStringLiteral("\n.fi\n.RE\n");
    return page + SeeAlso(QStringLiteral("glyphsmith-cli"));
}

} // namespace glyphsmith::cli
