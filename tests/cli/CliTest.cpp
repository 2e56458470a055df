// glyphsmith-cli run as a program, as scripts use it.
#include "../DemoPictures.h"
#include "../Fixtures.h"
#include "../ForgeEdits.h"
#include "../GrainedPicture.h"
#include "../TestHost.h"
#include "CliRun.h"
#include "core/base/ProgramFiles.h"
#include "core/commands/ProjectCommands.h"
#include "core/editing/EditSession.h"
#include "demo/DemoFirmware.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// A copy of the program in `folder`, with what it needs to start (on Windows the DLLs
// beside it) and none of the picture tools that stand beside it in the build.
QString ProgramAlone(const QTemporaryDir& folder)
{
    const QFileInfo program(QStringLiteral(CLI_PATH));
    QStringList needed{program.fileName()};
#ifdef Q_OS_WIN
    needed += program.dir().entryList({QStringLiteral("*.dll")}, QDir::Files);
#endif
    for (const QString& name : needed)
        if (!QFile::copy(program.dir().filePath(name), folder.filePath(name)))
            ADD_FAILURE() << "cannot copy " << name.toStdString();
    return folder.filePath(program.fileName());
}

class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const CliRun made = Cli({QStringLiteral("make-demo"), dir->path()});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }
    static void TearDownTestSuite() { delete dir; }
    static QString Path(const char* name) { return dir->filePath(QLatin1String(name)); }
    static QTemporaryDir* dir;
};

QTemporaryDir* CliTest::dir = nullptr;

TEST_F(CliTest, ListsRawAndMbnAlikeWithReadableNames)
{
    const QString names = Path("IconsHash.xml");
    const CliRun raw = Cli(
        {QStringLiteral("list"), Path("demo_MAIN.raw"), QStringLiteral("--names"), names, QStringLiteral("--json")});
    const CliRun mbn = Cli(
        {QStringLiteral("list"), Path("demo_MAIN.mbn"), QStringLiteral("--names"), names, QStringLiteral("--json")});
    ASSERT_EQ(raw.exitCode, 0) << raw.err.toStdString();
    ASSERT_EQ(mbn.exitCode, 0) << mbn.err.toStdString();
    EXPECT_EQ(raw.out, mbn.out);

    const QJsonArray rows = QJsonDocument::fromJson(raw.out.toUtf8()).array();
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(fw.pictures.size()));
    int named = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        const auto& expected = fw.pictures[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.value(QStringLiteral("index")).toInt(), i);
        EXPECT_EQ(row.value(QStringLiteral("offset")).toInt(), expected.offset);
        EXPECT_TRUE(row.value(QStringLiteral("error")).isNull());
        EXPECT_EQ(row.value(QStringLiteral("readable")).toString(), expected.readableName);
        named += row.value(QStringLiteral("readable")).isString();
    }
    EXPECT_GT(named, 200);
    EXPECT_EQ(rows[0].toObject().keys(),
              (QStringList{QStringLiteral("error"), QStringLiteral("height"), QStringLiteral("index"),
                           QStringLiteral("kind"), QStringLiteral("name"), QStringLiteral("offset"),
                           QStringLiteral("readable"), QStringLiteral("size"), QStringLiteral("width")}));

    // The table's columns say what they hold, and its kinds are the JSON's words.
    const CliRun text = Cli({QStringLiteral("list"), Path("demo_MAIN.raw"), QStringLiteral("--names"), names});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), rows.size() + 1);
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("index id kind offset size width height name"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList cells = lines[i + 1].simplified().split(QLatin1Char(' '));
        const QJsonObject row = rows[i].toObject();
        ASSERT_GE(cells.size(), 7) << lines[i + 1].toStdString();
        EXPECT_EQ(cells[1], row.value(QStringLiteral("name")).toString());
        EXPECT_EQ(cells[2], row.value(QStringLiteral("kind")).toString()) << lines[i + 1].toStdString();
    }
}

TEST_F(CliTest, InfoReportsTheTableAndTheNamesTable)
{
    const CliRun run = Cli({QStringLiteral("info"), Path("demo_MAIN.raw"), QStringLiteral("--names"),
                            Path("IconsHash.xml"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    EXPECT_EQ(info.value(QStringLiteral("firmware_size")).toInteger(), fw.raw.size());
    EXPECT_EQ(info.value(QStringLiteral("image_base")).toInteger(), 0x44140000);
    EXPECT_EQ(info.value(QStringLiteral("table_start")).toInteger(), fw.tableStart);
    EXPECT_EQ(info.value(QStringLiteral("pic_base")).toInteger(), fw.picBase);
    EXPECT_EQ(info.value(QStringLiteral("names_table")).toInteger(), fw.namesTable);
    EXPECT_EQ(info.value(QStringLiteral("image_count")).toInteger(), static_cast<qint64>(fw.pictures.size()));

    // A names file that knows none of the hashes: no names table is found.
    QTemporaryDir other;
    const QString unknown = WriteFile(other, QStringLiteral("IconsHash.xml"), "<IconsHash/>");
    const CliRun noNames = Cli(
        {QStringLiteral("info"), Path("demo_MAIN.raw"), QStringLiteral("--names"), unknown, QStringLiteral("--json")});
    const QJsonObject without = QJsonDocument::fromJson(noNames.out.toUtf8()).object();
    EXPECT_TRUE(without.value(QStringLiteral("names_table")).isNull());
    EXPECT_EQ(without.value(QStringLiteral("names_loaded")).toInt(), 0);
}

TEST_F(CliTest, ExportsPngEntriesByteForByteWithRaw)
{
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    int index = 0;
    while (fw.pictures[static_cast<std::size_t>(index)].kind != TImageKind::ikPng)
        ++index;
    const auto& p = fw.pictures[static_cast<std::size_t>(index)];
    const QString out = Path("raw_export.png");
    const CliRun run = Cli({QStringLiteral("export"), Path("demo_MAIN.raw"), QStringLiteral("#%1").arg(index), out,
                            QStringLiteral("--raw"), QStringLiteral("--force")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadWholeFile(out), fw.raw.mid(static_cast<qsizetype>(fw.picBase + p.offset + 12), p.dataSize));

    // By hexadecimal id, in shown colours; an existing file needs --force.
    const QString id = QString::number(p.id, 16);
    EXPECT_EQ(Cli({QStringLiteral("export"), Path("demo_MAIN.raw"), id, out}).exitCode, 1);
    EXPECT_EQ(Cli({QStringLiteral("export"), Path("demo_MAIN.raw"), id, out, QStringLiteral("--force")}).exitCode, 0);
    EXPECT_NE(ReadWholeFile(out), fw.raw.mid(static_cast<qsizetype>(fw.picBase + p.offset + 12), p.dataSize));
}

TEST_F(CliTest, ExportAllKeepsHostileNamesInsideTheFolder)
{
    // A names file whose readable names try to leave the folder.
    QByteArray xml = demo::BuildDemoFirmware().namesXml;
    xml.replace("KnownID=\"", "KnownID=\"../../escape/");
    QTemporaryDir out;
    const QString hostile = WriteFile(out, QStringLiteral("hostile.xml"), xml);
    const QString folder = out.filePath(QStringLiteral("pictures"));
    const QStringList args{QStringLiteral("export-all"), Path("demo_MAIN.raw"), folder, QStringLiteral("--names"),
                           hostile};
    const CliRun run = Cli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_EQ(files.size(), static_cast<qsizetype>(demo::BuildDemoFirmware().pictures.size()));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("glyphsmith-pack.json"))));
    EXPECT_TRUE(files.filter(QStringLiteral("_.__._escape_")).size() > 100);
    EXPECT_TRUE(files.filter(QStringLiteral("..")).isEmpty());
    EXPECT_FALSE(QDir(out.filePath(QStringLiteral("escape"))).exists());
    EXPECT_FALSE(QDir(dir->filePath(QStringLiteral("escape"))).exists());

    // Matched again, every file names the one picture it was written for.
    const CliRun match = Cli({QStringLiteral("match"), Path("demo_MAIN.raw"), folder, QStringLiteral("--names"),
                              hostile, QStringLiteral("--json")});
    ASSERT_EQ(match.exitCode, 0) << match.err.toStdString();
    const QJsonArray rows
        = QJsonDocument::fromJson(match.out.toUtf8()).object().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), files.size());
    QSet<int> pictures;
    for (const QJsonValue& row : rows)
        pictures.insert(row.toObject().value(QStringLiteral("index")).toInt(-1));
    EXPECT_EQ(pictures.size(), files.size());
    EXPECT_FALSE(pictures.contains(-1));

    // Files of these names are there now: one refusal for the whole folder, unless forced.
    const QString one = QDir(folder).filePath(files.first());
    QFile::resize(one, 0);
    const CliRun again = Cli(args);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("--force"))) << again.err.toStdString();
    EXPECT_EQ(QFileInfo(one).size(), 0);
    EXPECT_EQ(Cli(args + QStringList{QStringLiteral("--force")}).exitCode, 0);
    EXPECT_GT(QFileInfo(one).size(), 0);
}

TEST_F(CliTest, FailuresPrintOneErrorLineAndUsageErrorsExitWithTwo)
{
    WriteFile(*dir, QStringLiteral("notable.raw"), QByteArray(4096, '\x11'));
    // Files are named first, as the system writes its paths, and the reason is the system's own.
    const QString kNoTable
        = QStringLiteral("error: %1: No image table found: the firmware holds no \"ICON_16BIT_V2\" marker.\n")
              .arg(QDir::toNativeSeparators(Path("notable.raw")));
    QFile missing(Path("missing.raw"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    const struct {
        QStringList args;
        int exitCode;
        QString error;
    } cases[] = {
        {{QStringLiteral("list"), Path("missing.raw")},
         1,
         QStringLiteral("error: %1: Failed to open RAW file: %2\n")
             .arg(QDir::toNativeSeparators(missing.fileName()), missing.errorString())},
        {{QStringLiteral("export"), Path("demo_MAIN.raw"), QStringLiteral("#99999"), Path("x.png")}, 1, QString()},
        {{QStringLiteral("list")}, 2, QString()},
        {{QStringLiteral("frobnicate")}, 2, QString()},
        {{QStringLiteral("list"), Path("demo_MAIN.raw"), QStringLiteral("--bogus")}, 2, QString()},
        // A file without an image table is no firmware to work on, for every command.
        {{QStringLiteral("info"), Path("notable.raw")}, 1, kNoTable},
        {{QStringLiteral("list"), Path("notable.raw"), QStringLiteral("--json")}, 1, kNoTable},
        {{QStringLiteral("restore-patch"), Path("notable.raw"), Path("r.vkp")}, 1, kNoTable},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith(QLatin1String("error: "))) << run.err.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(run.err, c.error);
        }
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

TEST_F(CliTest, MemoryThatRunsOutIsAnErrorNeverAnAbort)
{
#if defined(CLI_SANITIZED)
    GTEST_SKIP() << "AddressSanitizer takes more address space than the limit leaves";
#elif defined(Q_OS_WIN)
    GTEST_SKIP() << "the limit is set by a Linux shell (ulimit -v)";
#endif
    // Each command runs in a shell whose address space is limited to about 400 MB.
    const auto limited = [](const QStringList& args) {
        return Cli(QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -v 400000 && exec \"$0\" \"$@\""),
                               QStringLiteral(CLI_PATH)}
                       + args,
                   QStringLiteral("/bin/bash"));
    };
    QTemporaryDir out;
    // A firmware file larger than the limit (sparse: it takes no disk).
    QFile big(out.filePath(QStringLiteral("big.raw")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(600ll << 20));
    big.close();
    const CliRun info = limited({QStringLiteral("info"), big.fileName()});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.err, QStringLiteral("error: There is not enough memory for this.\n"));

    // Ten million blank lines: a patch claims no memory by its count of lines.
    const QString blank = WriteFile(out, QStringLiteral("blank.vkp"), QByteArray(20000000, '\n').replace(0, 2, "\r\n"));
    const CliRun inspect = limited({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), blank});
    EXPECT_EQ(inspect.exitCode, 0) << inspect.err.toStdString();
    EXPECT_TRUE(inspect.out.startsWith(QLatin1String("Data lines: 0\n"))) << inspect.out.toStdString();
}

// The words a command shell of this platform makes of a line: POSIX shells take '...' and
// "..."; on Windows, cmd and PowerShell agree only on "...", and PowerShell reads a word
// that starts with "#" as the start of a comment. Nothing when the line would not give the
// words it shows.
std::optional<QStringList> ShellWords(const QString& line)
{
#ifdef Q_OS_WIN
    const QString quotes = QStringLiteral("\"");
#else
    const QString quotes = QStringLiteral("'\"");
#endif
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar c : line) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (quotes.contains(c)) {
            quote = c;
            inWord = true;
        } else if (c == QLatin1Char(' ')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
#ifdef Q_OS_WIN
            if (!inWord && c == QLatin1Char('#'))
                return std::nullopt;
#endif
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                return std::nullopt;
            word += c;
            inWord = true;
        }
    }
    if (!quote.isNull())
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

TEST_F(CliTest, EveryCommandHasItsHelpAndEveryUnknownOptionTheSameWords)
{
    const CliRun help = Cli({QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0);
    // The commands as the program's help lists them.
    QStringList commands;
    const QString listed = help.out.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    static const QRegularExpression commandLine(QStringLiteral("^  (\\S+) "));
    for (const QString& line : listed.split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = commandLine.match(line); m.hasMatch())
            commands.append(m.captured(1));
    EXPECT_TRUE(commands.contains(QStringLiteral("patch")) && commands.contains(QStringLiteral("export-all")))
        << help.out.toStdString();

    for (const QString& command : commands) {
        const CliRun own = Cli({command, QStringLiteral("--help")});
        EXPECT_EQ(own.exitCode, 0) << command.toStdString();
        EXPECT_TRUE(own.out.startsWith(QStringLiteral("usage: glyphsmith-cli ") + command + QLatin1Char(' ')))
            << own.out.toStdString();
        EXPECT_TRUE(own.out.contains(QLatin1String("\n  --help ")));
        EXPECT_TRUE(own.err.isEmpty());
        // Its examples as the shells of this platform read them: the program, then the command.
        for (const QString& example : own.out.section(QStringLiteral("\nExamples:\n"), 1).split(QLatin1Char('\n')))
            if (example.startsWith(QLatin1String("    "))) {
                const std::optional<QStringList> words = ShellWords(example.trimmed());
                ASSERT_TRUE(words) << example.toStdString();
#ifdef Q_OS_WIN
                EXPECT_EQ(words->value(0), QStringLiteral(".\\glyphsmith-cli")) << example.toStdString();
                EXPECT_FALSE(example.contains(QLatin1Char('/'))) << example.toStdString();
#else
                EXPECT_EQ(words->value(0), QStringLiteral("glyphsmith-cli")) << example.toStdString();
#endif
                EXPECT_EQ(words->value(1), command) << example.toStdString();
            }

        const CliRun unknown = Cli({command, Path("demo_MAIN.raw"), QStringLiteral("--bogus=1")});
        EXPECT_EQ(unknown.exitCode, 2) << command.toStdString();
        EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("error: unknown option --bogus\nusage: glyphsmith-cli ")
                                           + command + QLatin1Char(' ')))
            << unknown.err.toStdString();
    }
    const CliRun unknown = Cli({QStringLiteral("--bogus")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.startsWith(QLatin1String("error: unknown option --bogus\n"))) << unknown.err.toStdString();

    // Help wins wherever it stands; the firmware version option of patch is no program version.
    EXPECT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), QStringLiteral("-h")}).exitCode, 0);
    const CliRun version = Cli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, ProgramTitle() + QLatin1Char('\n'));
    EXPECT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), QStringLiteral("--version")}).exitCode, 2);
}

// The first picture of a kind in the demo firmware.
const demo::DemoPicture* FirstPicture(TImageKind kind, int* index = nullptr)
{
    static const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    const int first = FirstDemoPicture(fw, kind, -1, EntryUse::Any);
    if (index)
        *index = first;
    return first < 0 ? nullptr : &fw.pictures[static_cast<std::size_t>(first)];
}

// It as "#N".
QString First(TImageKind kind)
{
    int index = -1;
    return FirstPicture(kind, &index) ? QStringLiteral("#%1").arg(index) : QString();
}

// A copy of the program in a folder of its own, with an installed data folder beside it,
// a user's data folder and a folder on PATH.
class CliFilesTest : public CliTest {
protected:
    QTemporaryDir root;
    QString program;
    QStringList environment;
    QString Folder(const QString& place) const
    {
        const QString folders[][2] = {{QStringLiteral("beside"), QStringLiteral("bin")},
                                      {QStringLiteral("user"), QStringLiteral("data/Velmor/Glyphsmith")},
                                      {QStringLiteral("installed"), QStringLiteral("bin/" DATA_FROM_BIN)},
                                      {QStringLiteral("path"), QStringLiteral("path")}};
        for (const auto& [name, folder] : folders)
            if (place == name)
                return QDir::cleanPath(root.filePath(folder));
        return {};
    }
    void SetUp() override
    {
        for (const char* place : {"beside", "user", "installed", "path"})
            QDir().mkpath(Folder(QLatin1String(place)));
        program = Folder(QStringLiteral("beside")) + QStringLiteral("/glyphsmith-cli");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CLI_PATH), program));
        environment = {QStringLiteral("XDG_DATA_HOME=") + root.filePath(QStringLiteral("data")),
                       QStringLiteral("PATH=") + Folder(QStringLiteral("path")) + QLatin1Char(':')
                           + qEnvironmentVariable("PATH")};
    }
    // A program that writes where it lies and succeeds with `exitCode`.
    void Tool(const QString& place, const QString& name, int exitCode)
    {
        const QString path = Folder(place) + QLatin1Char('/') + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nexit %3\n")
                       .arg(place, root.filePath(QStringLiteral("ran.txt")))
                       .arg(exitCode)
                       .toUtf8());
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(CliFilesTest, FilesAreFoundBesideTheProgramThenInTheUsersDataFolderThenInTheInstalledOne)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the folders stood in for are Linux's (XDG_DATA_HOME, share/glyphsmith) and the tools are shell "
                    "scripts; scripts/windows/test.sh looks beside the program and in %APPDATA% on Windows";
#endif
    // A names file in each folder, each naming the pictures after its folder.
    const QStringList places{QStringLiteral("beside"), QStringLiteral("user"), QStringLiteral("installed")};
    for (const QString& place : places) {
        QByteArray xml = demo::BuildDemoFirmware().namesXml;
        xml.replace("KnownID=\"", "KnownID=\"" + place.toUtf8() + '-');
        QFile file(Folder(place) + QStringLiteral("/IconsHash.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
    const auto namedFrom = [&] {
        const CliRun run
            = Cli({QStringLiteral("list"), Path("demo_MAIN.raw"), QStringLiteral("--json")}, program, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        for (const QJsonValue row : QJsonDocument::fromJson(run.out.toUtf8()).array())
            if (row[QStringLiteral("readable")].isString())
                return row[QStringLiteral("readable")].toString().section(QLatin1Char('-'), 0, 0);
        return QStringLiteral("nowhere");
    };
    for (const QString& place : places) {
        EXPECT_EQ(namedFrom(), place);
        QFile::remove(Folder(place) + QStringLiteral("/IconsHash.xml"));
    }
    EXPECT_EQ(namedFrom(), QStringLiteral("nowhere"));

    // The optimiser the same way, then on PATH.
    Tool(QStringLiteral("path"), QStringLiteral("PngOptimizerCL"), 1);
    const QStringList toolPlaces = places + QStringList{QStringLiteral("path")};
    for (const QString& place : toolPlaces)
        Tool(place, QStringLiteral("optipng"), 0);
    const demo::DemoPicture* first = FirstPicture(TImageKind::ikPng);
    const QString png
        = WriteFile(root, QStringLiteral("small.png"), MakePicture(first->width, first->height, [](int x, int y) {
                                                           return 0xFF000000u | std::uint32_t(x + y);
                                                       }).Save());
    for (const QString& place : toolPlaces) {
        const CliRun run = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), root.filePath(QStringLiteral("p.vkp")),
                                QStringLiteral("--force"), QStringLiteral("--replace"),
                                First(TImageKind::ikPng) + QLatin1Char('=') + png},
                               program, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(ReadWholeFile(root.filePath(QStringLiteral("ran.txt"))).trimmed().split('\n').last(), place.toUtf8());
        QFile::remove(Folder(place) + QStringLiteral("/optipng"));
    }
}

class CliPatchTest : public CliTest {
protected:
    QTemporaryDir out;
    QString Out(const char* name) const { return out.filePath(QLatin1String(name)); }
    // A picture of the size of the first PNG picture, which it replaces.
    QString SmallPicture()
    {
        const QString path = Out("small.png");
        const demo::DemoPicture* first = FirstPicture(TImageKind::ikPng);
        if (!QFile::exists(path))
            WriteFile(out, QStringLiteral("small.png"), MakePicture(first->width, first->height, [](int x, int y) {
                                                            return 0xFF000000u | std::uint32_t(x * 40 + y);
                                                        }).Save());
        return path;
    }
};

TEST_F(CliPatchTest, PatchesRawAndMbnWithAndWithoutExternalPrograms)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("zopflipng", "optipng");
    for (const char* firmware : {"demo_MAIN.raw", "demo_MAIN.mbn"}) {
        for (bool raw : {true, false}) {
            const QString vkp = Out("p.vkp");
            QStringList args{QStringLiteral("patch"),
                             Path(firmware),
                             vkp,
                             QStringLiteral("--delete"),
                             First(TImageKind::ikPacked),
                             QStringLiteral("--replace"),
                             First(TImageKind::ikPng) + QLatin1Char('=') + SmallPicture(),
                             QStringLiteral("--force"),
                             QStringLiteral("--log"),
                             Out("p.log")};
            if (raw)
                args << QStringLiteral("--raw");
            const CliRun run = Cli(args);
            ASSERT_EQ(run.exitCode, 0) << firmware << " " << run.err.toStdString();
            const QByteArray patch = ReadWholeFile(vkp);
            EXPECT_TRUE(patch.startsWith(";demo\r\n;replace system graphics of db2020 phones\r\n")) << firmware;
            EXPECT_TRUE(patch.contains("\r\n+44140000\r\n000C"));
            EXPECT_TRUE(ReadWholeFile(Out("p_preview.png")).startsWith("\x89PNG"));
            EXPECT_TRUE(ReadWholeFile(Out("p.log")).contains("Patch verified: "));
            // Without --raw the optimisers run: zopflipng stands in for the missing PngOptimizerCL.
            EXPECT_FALSE(run.err.contains(QLatin1String("warning: "))) << run.err.toStdString();
            EXPECT_EQ(ReadWholeFile(Out("p.log")).contains("PngOptimizerCL not found: zopflipng used"), !raw);
        }
    }
#ifndef Q_OS_WIN
    // The preparations are kept in the tests' own cache folder, not the user's.
    QDirIterator kept(QDir(kTestFolders).filePath(QStringLiteral("XDG_CACHE_HOME")), QDir::Files,
                      QDirIterator::Subdirectories);
    EXPECT_TRUE(kept.hasNext());
#endif
}

TEST_F(CliPatchTest, RefusalsAndFailuresLeaveNoPatch)
{
    const QString big = Out("big.png");
    WriteFile(out, QStringLiteral("big.png"),
              MakePicture(170, 170, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 997 + y * 31); }).Save());
    // More than the longest span all the entries could give.
    const QString huge = Out("huge.png");
    std::uint32_t state = 1;
    WriteFile(out, QStringLiteral("huge.png"),
              MakePicture(200, 200, [&state](int, int) { return state = state * 1664525u + 1013904223u; }).Save());
    const QString png = First(TImageKind::ikPng);
    const struct {
        const char* what;
        QStringList args;
        QString error;
    } cases[] = {
        {"does not place",
         {QStringLiteral("--replace"), png + QLatin1Char('=') + big},
         QStringLiteral("There is no enough free space to replace all images.")},
        {"too big for any space",
         {QStringLiteral("--replace"), png + QLatin1Char('=') + huge},
         QStringLiteral(": Image is too big, can't replace; Image size: ")},
        {"nothing changed",
         {QStringLiteral("--delete"), png, QStringLiteral("--restore"), png},
         QStringLiteral(": No images changed")},
        {"not a picture",
         {QStringLiteral("--replace"), png + QLatin1Char('=') + Path("IconsHash.xml")},
         QStringLiteral("IconsHash.xml: Invalid PNG image")},
        {"no such picture",
         {QStringLiteral("--delete"), QStringLiteral("#99999")},
         QStringLiteral("error: no picture #99999")},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(
            QStringList{QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("refused.vkp"), QStringLiteral("--raw")}
            + c.args);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(c.error)) << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(Out("refused.vkp"))) << c.what;
    }
    // Restoring first and deleting after is an edit.
    EXPECT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("order.vkp"), QStringLiteral("--restore"), png,
                   QStringLiteral("--delete"), png})
                  .exitCode,
              0);
    // A folder that does not exist cannot take the patch.
    const CliRun missing = Cli(
        {QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("no/such/folder/x.vkp"), QStringLiteral("--delete"), png});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("error: %1: Cannot write the file: ")
                                           .arg(QDir::toNativeSeparators(Out("no/such/folder/x.vkp")))))
        << missing.err.toStdString();
}

TEST_F(CliPatchTest, FitReducesWhatDoesNotFitAndPrintsALineForIt)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    // A demo whose largest PNG entry takes a grained copy of its picture only reduced.
    const demo::DemoFirmware& demo = FittingDemo();
    const QString firmware = WriteFile(out, QStringLiteral("fit_MAIN.raw"), demo.raw);
    const int picture = LargestDemoPicture(demo, TImageKind::ikPng);
    const QString file
        = WriteFile(out, QStringLiteral("grained.png"), Grained(demo.pictures[std::size_t(picture)]).Save());
    const QStringList edit{QStringLiteral("patch"),
                           firmware,
                           Out("fit.vkp"),
                           QStringLiteral("--replace"),
                           QStringLiteral("#%1=").arg(picture) + file,
                           QStringLiteral("--force")};

    EXPECT_EQ(Cli(edit).exitCode, 1);
    const CliRun fitted
        = Cli(edit + QStringList{QStringLiteral("--fit"), QStringLiteral("--min-quality"), QStringLiteral("60")});
    ASSERT_EQ(fitted.exitCode, 0) << fitted.err.toStdString();
    static const QRegularExpression line(QStringLiteral("^[0-9A-F]+: reduced to \\d+ colors, quality \\d+$"),
                                         QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(fitted.out).hasMatch()) << fitted.out.toStdString();
    EXPECT_TRUE(QFile::exists(Out("fit.vkp")));
    EXPECT_EQ(Cli(edit + QStringList{QStringLiteral("--fit"), QStringLiteral("--min-quality"), QStringLiteral("101")})
                  .exitCode,
              2);
    // The lowest quality means nothing without fitting: a usage error.
    const CliRun alone = Cli(edit + QStringList{QStringLiteral("--min-quality"), QStringLiteral("60")});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_TRUE(alone.err.startsWith(QLatin1String("error: --min-quality needs --fit\n"))) << alone.err.toStdString();
}

TEST_F(CliPatchTest, FittingWithoutPngquantIsOneClearErrorAndNoPatch)
{
    // The program alone in a folder: it looks for pngquant beside itself first.
    const QStringList edit{QStringLiteral("patch"),
                           Path("demo_MAIN.raw"),
                           Out("fit.vkp"),
                           QStringLiteral("--replace"),
                           First(TImageKind::ikPng) + QLatin1Char('=') + SmallPicture(),
                           QStringLiteral("--fit"),
                           QStringLiteral("--raw")};
    const QTemporaryDir programFolder;
    const CliRun noTool = Cli(edit, ProgramAlone(programFolder),
                              {QStringLiteral("PATH=") + out.filePath(QStringLiteral("no-such-folder"))});
    EXPECT_EQ(noTool.exitCode, 1);
    EXPECT_EQ(noTool.err, QStringLiteral("error: pngquant was not found: install it to reduce colors\n"));
    EXPECT_FALSE(QFile::exists(Out("fit.vkp")));
}

TEST_F(CliPatchTest, AnExportedPackComesBackUnchangedAndABatchThatFailsStillSaysWhatItRefused)
{
    const CliRun exported = Cli({QStringLiteral("export-all"), Path("demo_MAIN.raw"), Out("all")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // Nothing edited: no tool runs, nothing is replaced, and there is nothing to write.
    const CliRun again = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("again.vkp"),
                              QStringLiteral("--replace-dir"), Out("all")});
    EXPECT_EQ(again.exitCode, 1);
    static const QRegularExpression unchanged(
        QStringLiteral("^Replaced 0 of 0 pictures.\nFound by content: (\\d+)\n\\1 unchanged, left as they are.\n$"));
    const QRegularExpressionMatch counted = unchanged.match(again.out);
    ASSERT_TRUE(counted.hasMatch()) << again.out.toStdString();
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    EXPECT_EQ(counted.captured(1).toInt(), std::count_if(fw.pictures.begin(), fw.pictures.end(), [](const auto& p) {
                  return p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked;
              }));
    EXPECT_TRUE(again.err.endsWith(
        QStringLiteral("error: %1: No images changed or images are equal! Will not create empty file\n")
            .arg(QDir::toNativeSeparators(Out("again.vkp")))))
        << again.err.toStdString();

    // A file too big for its entry is refused; the patch then has nothing to write, and the
    // refusal is still said before the error.
    const auto first = std::find_if(fw.pictures.begin(), fw.pictures.end(),
                                    [](const demo::DemoPicture& p) { return p.kind == TImageKind::ikPng; });
    const QString png = QString::number(first->id, 16).toUpper();
    QDir(out.path()).mkdir(QStringLiteral("big"));
    WriteFile(out, QStringLiteral("big/%1.png").arg(png),
              MakePicture(170, 170, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 997 + y * 31); }).Save());
    const CliRun refused = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("big.vkp"), QStringLiteral("--raw"),
                                QStringLiteral("--replace-dir"), Out("big")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("warning: Replaced 0 of "))) << refused.err.toStdString();
    // Every line of a warning is a warning line.
    const QString refusal = QStringLiteral("\nwarning: %1.png \u2192 %2").arg(png, png);
    EXPECT_TRUE(refused.err.contains(AsPipeText(refusal))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.endsWith(
        QStringLiteral("error: %1: No images changed or images are equal! Will not create empty file\n")
            .arg(QDir::toNativeSeparators(Out("big.vkp")))))
        << refused.err.toStdString();
}

TEST_F(CliPatchTest, ACountOfTheWorkDoneStaysOnOneLineOfATerminal)
{
    // Run under a terminal of its own; --quiet keeps it silent.
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the terminal is script(1)'s, a Linux one; scripts/windows/test.sh runs the program in a console";
#endif
    for (const bool quiet : {false, true}) {
        QString command = QStringLiteral("'%1' export-all '%2' '%3' --force")
                              .arg(QStringLiteral(CLI_PATH), Path("demo_MAIN.raw"), Out("shown"));
        if (quiet)
            command += QStringLiteral(" --quiet");
        const CliRun run
            = Cli({QStringLiteral("-qec"), command, QStringLiteral("/dev/null")}, QStringLiteral("script"));
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(run.out.contains(QLatin1String("\rSaving images...")), !quiet) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QLatin1String("pictures written to"))) << run.out.toStdString();
    }
}

TEST_F(CliPatchTest, TheVersionIsGivenOrGuessedAndNeverBreaksTheHeader)
{
    QFile::copy(Path("demo_MAIN.raw"), Out("nomain.raw"));
    const QString png = First(TImageKind::ikPng);
    const CliRun unguessed
        = Cli({QStringLiteral("patch"), Out("nomain.raw"), Out("v.vkp"), QStringLiteral("--delete"), png});
    EXPECT_EQ(unguessed.exitCode, 1);
    EXPECT_TRUE(unguessed.err.contains(QLatin1String("--version")));
    ASSERT_EQ(Cli({QStringLiteral("patch"), Out("nomain.raw"), Out("v.vkp"), QStringLiteral("--delete"), png,
                   QStringLiteral("--version"), QStringLiteral("R1A\r\n+00000000")})
                  .exitCode,
              0);
    EXPECT_TRUE(ReadWholeFile(Out("v.vkp")).startsWith(";R1A+00000000\r\n;replace"));
    // The version is written in the patch's code page; what it lacks is a "?", and the log says which.
    ASSERT_EQ(Cli({QStringLiteral("patch"), Out("nomain.raw"), Out("v.vkp"), QStringLiteral("--delete"), png,
                   QStringLiteral("--force"), QStringLiteral("--log"), Out("v.log"), QStringLiteral("--version"),
                   QStringLiteral("R1A081 Ünö Пр")})
                  .exitCode,
              0);
    EXPECT_TRUE(ReadWholeFile(Out("v.vkp")).startsWith(";R1A081 ?n? \xCF\xF0\r\n;replace"));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(Out("v.log"))).contains(QStringLiteral("which lacks Üö:")));
    // An existing patch is overwritten only with --force.
    EXPECT_EQ(Cli({QStringLiteral("patch"), Out("nomain.raw"), Out("v.vkp"), QStringLiteral("--delete"), png,
                   QStringLiteral("--version"), QStringLiteral("X")})
                  .exitCode,
              1);
}

TEST_F(CliPatchTest, ProjectsAreSavedAndLoadedAroundTheEdits)
{
    const QString png = First(TImageKind::ikPng);
    const QString packed = First(TImageKind::ikPacked);
    ASSERT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), QStringLiteral("--save-project"), Out("work.imt"),
                   QStringLiteral("--delete"), packed})
                  .exitCode,
              0);
    ASSERT_TRUE(QFile::exists(Out("work.imt")));
    const CliRun loaded
        = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("fromproject.vkp"), QStringLiteral("--project"),
               Out("work.imt"), QStringLiteral("--delete"), png, QStringLiteral("--log"), Out("l.log")});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    EXPECT_TRUE(ReadWholeFile(Out("l.log")).contains("Patch verified: 2 images changed"));
    EXPECT_TRUE(QFile::exists(Out("fromproject_preview.png")));
    ASSERT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("nopreview.vkp"), QStringLiteral("--project"),
                   Out("work.imt"), QStringLiteral("--no-preview")})
                  .exitCode,
              0);
    EXPECT_TRUE(QFile::exists(Out("nopreview.vkp")));
    EXPECT_FALSE(QFile::exists(Out("nopreview_preview.png")));

    // Another firmware name goes on only with --yes; the refusal names the question.
    QFile::copy(Path("demo_MAIN.raw"), Out("other_MAIN.raw"));
    const CliRun declined = Cli(
        {QStringLiteral("patch"), Out("other_MAIN.raw"), Out("o.vkp"), QStringLiteral("--project"), Out("work.imt")});
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(declined.err.startsWith(QStringLiteral("error: %1: the question \"Loaded firmware file is not the same")
                                            .arg(QDir::toNativeSeparators(Out("work.imt")))))
        << declined.err.toStdString();
    EXPECT_TRUE(declined.err.contains(QLatin1String("--yes"))) << declined.err.toStdString();
    EXPECT_EQ(Cli({QStringLiteral("patch"), Out("other_MAIN.raw"), Out("o.vkp"), QStringLiteral("--project"),
                   Out("work.imt"), QStringLiteral("--yes")})
                  .exitCode,
              0);
}

TEST_F(CliPatchTest, APatchThatFailsItsCheckLeavesTheOlderFile)
{
    // A project whose deleted picture claims to show another picture: its patch cannot
    // give what the records say.
    RecordingHost host;
    EditSession session(host);
    session.OpenFirmware(Path("demo_MAIN.raw"));
    // Two packed pictures with entries of their own.
    std::vector<int> alone;
    for (const TfnImage& p : session.OriginalImages())
        if (p.Kind == TImageKind::ikPacked && alone.size() < 2
            && std::count_if(session.OriginalImages().begin(), session.OriginalImages().end(), [&p](const TfnImage& q) {
                   return q.OrigOffset == p.OrigOffset;
               }) == 1)
            alone.push_back(static_cast<int>(&p - session.OriginalImages().data()));
    ASSERT_EQ(alone.size(), 2u);
    const int first = alone[0], second = alone[1];
    session.DeleteImages({{0, first}, {1, second}}, 2);
    ForgeEdits(session, [second](EditState& edits) {
        edits.WorkingImages[static_cast<std::size_t>(second)].NewData = PackedEntry(3, 3, QByteArray(36, '\x44'));
    });
    SaveProject(session, Out("contradictory.imt"));

    WriteFile(out, QStringLiteral("kept.vkp"), "older patch");
    const CliRun run = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("kept.vkp"),
                            QStringLiteral("--project"), Out("contradictory.imt"), QStringLiteral("--force")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("error: %1: The patch does not give the expected firmware: ")
                                       .arg(QDir::toNativeSeparators(Out("kept.vkp")))))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(QLatin1String(". Nothing was written.\n"))) << run.err.toStdString();
    EXPECT_EQ(ReadWholeFile(Out("kept.vkp")), "older patch");
    EXPECT_FALSE(QFile::exists(Out("kept_preview.png")));
}

TEST_F(CliPatchTest, TheRestorePatchIsTheSameWhateverWasEdited)
{
    ASSERT_EQ(Cli({QStringLiteral("restore-patch"), Path("demo_MAIN.raw"), Out("r1.vkp")}).exitCode, 0);
    const QByteArray restore = ReadWholeFile(Out("r1.vkp"));
    EXPECT_TRUE(restore.startsWith(";demo\r\n;restore original graphics of db2020 phones\r\n"));
    ASSERT_EQ(Cli({QStringLiteral("restore-patch"), Path("demo_MAIN.mbn"), Out("r2"), QStringLiteral("--version"),
                   QStringLiteral("demo")})
                  .exitCode,
              0);
    EXPECT_EQ(ReadWholeFile(Out("r2.vkp")), restore);
    EXPECT_EQ(Cli({QStringLiteral("restore-patch"), Path("demo_MAIN.raw"), Out("r1.vkp")}).exitCode, 1);
}

TEST_F(CliPatchTest, InspectVkpTellsWhatAPatchDoesAndApplyVkpCarriesItOn)
{
    const QString packed = First(TImageKind::ikPacked);
    const QString png = First(TImageKind::ikPng);
    ASSERT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("first.vkp"), QStringLiteral("--delete"), packed,
                   QStringLiteral("--replace"), png + QLatin1Char('=') + SmallPicture(), QStringLiteral("--raw")})
                  .exitCode,
              0);
    const auto inspect = [&](const QString& vkp) {
        const CliRun run = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), vkp, QStringLiteral("--json")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    };
    const QJsonObject first = inspect(Out("first.vkp"));
    EXPECT_EQ(first.value(QStringLiteral("mismatched_lines")).toInt(), 0);
    EXPECT_EQ(first.value(QStringLiteral("outside_bytes")).toInt(), 0);
    const QJsonArray images = first.value(QStringLiteral("images")).toArray();
    ASSERT_EQ(images.size(), 2);
    QStringList edits;
    for (const QJsonValue& image : images)
        edits.append(QStringLiteral("#%1 %2")
                         .arg(image.toObject().value(QStringLiteral("index")).toInt())
                         .arg(image.toObject().value(QStringLiteral("edit")).toString()));
    edits.sort();
    QStringList expected{packed + QStringLiteral(" deleted"), png + QStringLiteral(" replaced")};
    expected.sort();
    EXPECT_EQ(edits, expected);
    const CliRun text = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("first.vkp")});
    EXPECT_TRUE(text.out.contains(QLatin1String("Images changed: 2\n"))) << text.out.toStdString();
    // With names, the pictures are named by them too.
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    const QString readable = fw.pictures[static_cast<std::size_t>(packed.mid(1).toInt())].readableName;
    ASSERT_FALSE(readable.isEmpty());
    const CliRun named = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("first.vkp"),
                              QStringLiteral("--names"), Path("IconsHash.xml")});
    EXPECT_TRUE(named.out.contains(readable)) << named.out.toStdString();
    const CliRun namedJson = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("first.vkp"),
                                  QStringLiteral("--names"), Path("IconsHash.xml"), QStringLiteral("--json")});
    QStringList readables;
    for (const QJsonValue& image :
         QJsonDocument::fromJson(namedJson.out.toUtf8()).object().value(QStringLiteral("images")).toArray())
        readables.append(image.toObject().value(QStringLiteral("readable")).toString());
    EXPECT_TRUE(readables.contains(readable)) << readables.join(QLatin1Char(',')).toStdString();

    // The patch carried on with one more deletion.
    const QString more
        = First(TImageKind::ikBlackWhite) == QStringLiteral("#0") ? QStringLiteral("#1") : QStringLiteral("#0");
    const CliRun carried = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("second.vkp"),
                                QStringLiteral("--apply-vkp"), Out("first.vkp"), QStringLiteral("--delete"), more});
    ASSERT_EQ(carried.exitCode, 0) << carried.err.toStdString();
    EXPECT_EQ(inspect(Out("second.vkp")).value(QStringLiteral("images")).toArray().size(), more == packed ? 2 : 3);

    // A line whose old bytes the firmware does not hold stops the patch unless forced.
    QByteArray changed = ReadWholeFile(Out("first.vkp"));
    const qsizetype line = changed.indexOf("\r\n+44140000\r\n") + 13;
    const qsizetype oldDigit = changed.indexOf(": ", line) + 2;
    changed[oldDigit] = changed[oldDigit] == '0' ? '1' : '0';
    WriteFile(out, QStringLiteral("changed.vkp"), changed);
    EXPECT_EQ(inspect(Out("changed.vkp")).value(QStringLiteral("mismatched_lines")).toInt(), 1);
    const CliRun refused = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("third.vkp"),
                                QStringLiteral("--apply-vkp"), Out("changed.vkp")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(
        QStringLiteral("error: %1: The patch does not match this firmware: 1 line differs. Line 16, address ")
            .arg(QDir::toNativeSeparators(Out("changed.vkp")))))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QLatin1String("--force goes on")));
    EXPECT_FALSE(QFile::exists(Out("third.vkp")));
    const CliRun forced = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("third.vkp"),
                               QStringLiteral("--apply-vkp"), Out("changed.vkp"), QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.err.contains(QLatin1String("warning: The patch does not match this firmware")));

    // A line written twice (as when patches are joined) and a line without old bytes: both
    // named, the first as an overlap that still matches the firmware.
    const QByteArray original = ReadWholeFile(Out("first.vkp"));
    const qsizetype lineStart = original.indexOf("\r\n+44140000\r\n") + 13;
    const QByteArray firstLine = original.mid(lineStart, original.indexOf("\r\n", lineStart) + 2 - lineStart);
    WriteFile(out, QStringLiteral("joined.vkp"),
              original + firstLine + firstLine.left(firstLine.indexOf(' ')) + " 00\r\n");
    const QJsonObject joined = inspect(Out("joined.vkp"));
    EXPECT_EQ(joined.value(QStringLiteral("mismatched_lines")).toInt(), 0);
    EXPECT_EQ(joined.value(QStringLiteral("overlapping_lines")).toInt(), 2);
    EXPECT_EQ(joined.value(QStringLiteral("unchecked_lines")).toInt(), 1);
    const CliRun joinedText = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("joined.vkp")});
    EXPECT_TRUE(joinedText.out.contains(QLatin1String("Lines not checked (no old bytes): 1\n  line ")))
        << joinedText.out.toStdString();

    // A patch that cannot be read names its line; the message is whole, however the line
    // is broken.
    WriteFile(out, QStringLiteral("broken.vkp"), "+44140000\r\n00001000: 00 XX\r\n");
    const CliRun broken = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("broken.vkp")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.startsWith(QStringLiteral("error: %1: The patch cannot be read: line 2, ")
                                          .arg(QDir::toNativeSeparators(Out("broken.vkp")))))
        << broken.err.toStdString();
    WriteFile(out, QStringLiteral("binary.vkp"), QByteArray("+44140000\r\n00001000: AA\0BB\r\n", 28));
    const CliRun binary = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("binary.vkp")});
    EXPECT_EQ(binary.err, QStringLiteral("error: %1: The patch cannot be read: line 2, \"00001000: AA\\x00BB\": the "
                                         "line holds a control character\n")
                              .arg(QDir::toNativeSeparators(Out("binary.vkp"))));
}

TEST_F(CliPatchTest, InspectVkpReportsWhatItCannotReadAndBytesOutsideThePicturesAreWarnings)
{
    const QByteArray raw = ReadWholeFile(Path("demo_MAIN.raw"));
    const demo::DemoFirmware demoFw = demo::BuildDemoFirmware();
    int shared = -1, sharer = -1;
    for (std::size_t i = 0; i < demoFw.pictures.size() && shared < 0; ++i)
        if (demoFw.pictures[i].sharesEntryWith >= 0 && demoFw.pictures[i].kind != TImageKind::ikBlackWhite) {
            shared = demoFw.pictures[i].sharesEntryWith;
            sharer = static_cast<int>(i);
        }
    ASSERT_GE(shared, 0);
    const QString png = First(TImageKind::ikPng);
    ASSERT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("first.vkp"), QStringLiteral("--delete"),
                   QStringLiteral("#%1").arg(shared), QStringLiteral("--replace"),
                   png + QLatin1Char('=') + SmallPicture(), QStringLiteral("--raw")})
                  .exitCode,
              0);
    const QByteArray first = ReadWholeFile(Out("first.vkp"));
    const CliRun plain = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("first.vkp")});
    EXPECT_TRUE(plain.out.contains(QStringLiteral(" deleted; also #%1 ").arg(sharer))) << plain.out.toStdString();

    // One more line, as a patch for another firmware would have it: its old byte is not the
    // firmware's, and it breaks the chunk type of the new PNG picture.
    const QByteArray patched = ApplyVkp(raw, first);
    qsizetype ihdr = -1;
    for (qsizetype at = patched.indexOf("IHDR"); at >= 0 && ihdr < 0; at = patched.indexOf("IHDR", at + 1))
        if (raw.mid(at, 4) != "IHDR")
            ihdr = at;
    ASSERT_GE(ihdr, 0);
    const auto line = [](qsizetype at, char oldByte, char newByte) {
        return QByteArray::number(at, 16).rightJustified(8, '0') + ": " + QByteArray(1, oldByte).toHex() + " "
               + QByteArray(1, newByte).toHex() + "\r\n";
    };
    WriteFile(out, QStringLiteral("other.vkp"), first + line(ihdr + 3, 'R', '['));
    const CliRun text = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("other.vkp")});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QLatin1String("Lines that do not match the firmware: 1\n  line ")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Images that cannot be read: 1\n  Image %1 ").arg(png)))
        << text.out.toStdString();
    const CliRun json
        = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("other.vkp"), QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonArray unreadable
        = QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("unreadable")).toArray();
    ASSERT_EQ(unreadable.size(), 1);
    EXPECT_EQ(QStringLiteral("#%1").arg(unreadable[0].toObject().value(QStringLiteral("index")).toInt()), png);
    EXPECT_TRUE(unreadable[0].toObject().value(QStringLiteral("after_patch")).toBool());
    EXPECT_TRUE(unreadable[0].toObject().value(QStringLiteral("reason")).toString().contains(QLatin1String("IHD")));

    // A dump flashed up to the new PNG picture's chunk: opened with the patch forced, the
    // picture that cannot be read is named.
    QByteArray half = first.left(first.indexOf("\r\n+44140000\r\n") + 13);
    for (const QByteArray& l : first.mid(half.size()).split('\n'))
        if (l.contains(':') && l.left(8).toLongLong(nullptr, 16) < ihdr)
            half += l + '\n';
    WriteFile(out, QStringLiteral("half.raw"), ApplyVkp(raw, half));
    const CliRun forced = Cli({QStringLiteral("patch"), Out("half.raw"), Out("again.vkp"),
                               QStringLiteral("--apply-vkp"), Out("first.vkp"), QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 1);
    EXPECT_TRUE(forced.err.contains(QStringLiteral("error: %1: The patch cannot be opened as edits: Image %2 ")
                                        .arg(QDir::toNativeSeparators(Out("first.vkp")), png)))
        << forced.err.toStdString();

    // Bytes outside the pictures: each place a warning line with its address, twenty of
    // them, then how many more.
    QByteArray outside = first;
    for (int k = 0; k < 22; ++k)
        outside += line(0x100 + 2 * k, raw[0x100 + 2 * k], static_cast<char>(raw[0x100 + 2 * k] ^ 0x5A));
    WriteFile(out, QStringLiteral("outside.vkp"), outside);
    const CliRun carried = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("carried.vkp"),
                                QStringLiteral("--apply-vkp"), Out("outside.vkp")});
    const CliRun inspected = Cli({QStringLiteral("inspect-vkp"), Path("demo_MAIN.raw"), Out("outside.vkp")});
    ASSERT_EQ(carried.exitCode, 0) << carried.err.toStdString();
    QString expected = QStringLiteral(
        "warning: This patch also changes 22 bytes outside the pictures; they are not part of the edits.\n");
    for (int k = 0; k < 20; ++k)
        expected += QStringLiteral("warning: 1 byte at %1\n").arg(QString::number(0x44140100 + 2 * k, 16).toUpper());
    expected += QStringLiteral("warning: and 2 more places\n");
    EXPECT_EQ(carried.err, expected);
    EXPECT_EQ(inspected.err, expected);
}

TEST_F(CliPatchTest, PacksAreMatchedAndReplacedAmongTheOtherEdits)
{
    // The first PNG and black-and-white pictures whose ids no other picture has.
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    const auto single = [&fw](TImageKind kind) {
        for (const demo::DemoPicture& p : fw.pictures)
            if (p.kind == kind
                && std::count_if(fw.pictures.begin(), fw.pictures.end(), [&p](const demo::DemoPicture& q) {
                       return q.id == p.id;
                   }) == 1)
                return p.id;
        return std::uint16_t(0);
    };
    const std::uint16_t png = single(TImageKind::ikPng);
    const std::uint16_t blackWhite = single(TImageKind::ikBlackWhite);
    QDir(out.path()).mkdir(QStringLiteral("pack"));
    const QByteArray small = ReadWholeFile(SmallPicture());
    WriteFile(out, QStringLiteral("pack/00%1.png").arg(png, 0, 16), small);
    WriteFile(out, QStringLiteral("pack/%1.PNG").arg(blackWhite, 4, 16, QLatin1Char('0')), small);
    WriteFile(out, QStringLiteral("pack/readme.txt"), "a theme");
    const QString pack = Out("pack");

    const CliRun match = Cli({QStringLiteral("match"), Path("demo_MAIN.raw"), pack, QStringLiteral("--json")});
    ASSERT_EQ(match.exitCode, 0) << match.err.toStdString();
    const QJsonObject review = QJsonDocument::fromJson(match.out.toUtf8()).object();
    const QJsonArray rows = review.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("name")).toString(), QString::number(png, 16).toUpper());
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("state")).toString(), QStringLiteral("will_replace"));
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("state")).toString(), QStringLiteral("kind_cannot_be_replaced"));
    EXPECT_EQ(rows[2].toObject().value(QStringLiteral("state")).toString(), QStringLiteral("not_matched"));
    EXPECT_EQ(review.value(QStringLiteral("totals")).toObject().value(QStringLiteral("files")).toInt(), 3);
    const CliRun table = Cli({QStringLiteral("match"), Path("demo_MAIN.raw"), pack});
    EXPECT_TRUE(table.out.endsWith(
        QStringLiteral("3 files: 1 will replace, 1 not matched, 1 of a kind that cannot be replaced\nFound by id: "
                       "2\nManifest: none\n")))
        << table.out.toStdString();

    // The edits of a command line are one set, whatever their order: a deletion named on it
    // stays, the folder's file of that picture skipped, and the patches are byte for byte
    // the same.
    const demo::DemoPicture& otherPicture = *std::find_if(fw.pictures.begin(), fw.pictures.end(), [&](const auto& p) {
        return p.kind == TImageKind::ikPng && p.id != png && p.sharesEntryWith < 0;
    });
    const std::uint16_t other = otherPicture.id;
    WriteFile(out, QStringLiteral("pack/%1.png").arg(other, 4, 16, QLatin1Char('0')),
              MakePicture(otherPicture.width, otherPicture.height, [](int x, int y) {
                  return 0xFF000000u | std::uint32_t(x * 40 + y);
              }).Save());
    const QString id = QString::number(png, 16);
    const QStringList deletion{QStringLiteral("--delete"), id};
    const QStringList folder{QStringLiteral("--replace-dir"), pack};
    QByteArray patches[2];
    for (const bool deletionFirst : {true, false}) {
        SCOPED_TRACE(deletionFirst);
        const QString name = deletionFirst ? QStringLiteral("first") : QStringLiteral("after");
        const CliRun patch
            = Cli(QStringList{QStringLiteral("patch"), Path("demo_MAIN.raw"),
                              out.filePath(name + QStringLiteral(".vkp")), QStringLiteral("--raw"),
                              QStringLiteral("--save-project"), out.filePath(name + QStringLiteral(".imt"))}
                  + (deletionFirst ? deletion + folder : folder + deletion));
        ASSERT_EQ(patch.exitCode, 0) << patch.err.toStdString();
        EXPECT_EQ(patch.out, QStringLiteral("Replaced 1 of 1 picture.\nFound by id: 1\n"));
        // Every file skipped, and why.
        EXPECT_EQ(patch.err,
                  QStringLiteral("warning: 00%1.png: skipped: --delete %1 edits the same picture\nwarning: %2: kind "
                                 "cannot be replaced\nwarning: readme.txt: not matched\n")
                      .arg(id, QStringLiteral("%1.PNG").arg(blackWhite, 4, 16, QLatin1Char('0'))));
        patches[deletionFirst ? 0 : 1] = ReadWholeFile(out.filePath(name + QStringLiteral(".vkp")));
        RecordingHost host;
        EditSession session(host);
        ASSERT_TRUE(LoadProject(session, out.filePath(name + QStringLiteral(".imt"))).changed);
        EXPECT_TRUE(session.WorkingImages()[std::size_t(session.FindImageByName(id))].Deleted());
        EXPECT_TRUE(
            session.WorkingImages()[std::size_t(session.FindImageByName(QString::number(other, 16)))].Changed());
    }
    EXPECT_FALSE(patches[0].isEmpty());
    EXPECT_EQ(patches[0], patches[1]);
}

TEST_F(CliPatchTest, AnExportedFolderAfterTwoDeletionsLeavesThemDeleted)
{
    const CliRun exported = Cli({QStringLiteral("export-all"), Path("demo_MAIN.raw"), Out("all")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QStringList deletions{QStringLiteral("--delete"), QStringLiteral("#37"), QStringLiteral("--delete"),
                                QStringLiteral("#41")};
    const CliRun deleted
        = Cli(QStringList{QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("deleted.vkp")} + deletions);
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    const CliRun reimported = Cli(QStringList{QStringLiteral("patch"), Path("demo_MAIN.raw"), Out("reimported.vkp")}
                                  + deletions + QStringList{QStringLiteral("--replace-dir"), Out("all")});
    ASSERT_EQ(reimported.exitCode, 0) << reimported.err.toStdString();
    EXPECT_TRUE(
        reimported.out.contains(QLatin1String("unchanged, left as they are; 2 of them deleted, which stay "
                                              "deleted.")))
        << reimported.out.toStdString();
    EXPECT_FALSE(reimported.err.contains(QLatin1String("--delete"))) << reimported.err.toStdString();
    EXPECT_EQ(ReadWholeFile(Out("reimported.vkp")), ReadWholeFile(Out("deleted.vkp")));
}

TEST_F(CliPatchTest, AFolderDoneInPartExitsWithThreeAndCountsTheFilesThatAreNoPartOfIt)
{
    // One file too big for any space, one that is taken, and many that name no picture.
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    std::vector<std::uint16_t> png;
    for (const demo::DemoPicture& p : fw.pictures)
        if (p.kind == TImageKind::ikPng && p.sharesEntryWith < 0
            && std::count_if(fw.pictures.begin(), fw.pictures.end(), [&p](const demo::DemoPicture& q) {
                   return q.id == p.id;
               }) == 1)
            png.push_back(p.id);
    ASSERT_GE(png.size(), 2u);
    QDir(out.path()).mkdir(QStringLiteral("part"));
    const QString folder = Out("part");
    std::uint32_t state = 7;
    WriteFile(out, QStringLiteral("part/%1.png").arg(png[0], 4, 16, QLatin1Char('0')),
              MakePicture(200, 200, [&state](int, int) { return state = state * 1664525u + 1013904223u; }).Save());
    WriteFile(out, QStringLiteral("part/%1.png").arg(png[1], 4, 16, QLatin1Char('0')), ReadWholeFile(SmallPicture()));
    QStringList noise;
    for (int k = 0; k < 12; ++k) {
        WriteFile(out, QStringLiteral("part/notes%1.txt").arg(k, 2, 10, QLatin1Char('0')), "x");
        noise.append(QStringLiteral("notes%1.txt: not matched").arg(k, 2, 10, QLatin1Char('0')));
    }
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged);
        QStringList args{
            QStringLiteral("patch"),   Path("demo_MAIN.raw"),           Out("part.vkp"), QStringLiteral("--raw"),
            QStringLiteral("--force"), QStringLiteral("--replace-dir"), folder};
        if (logged)
            args << QStringLiteral("--log") << Out("part.log");
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(Out("part.vkp")));
        // The refused picture named in full; the files that are no part of the pack counted,
        // with the file that lists them.
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("warning: Replaced 1 of 2 pictures.\nwarning: Found by id: 2\nwarning: Refused 1:\n")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral(": Image is too big, can't replace")));
        static const QRegularExpression counted(
            QStringLiteral("warning: 12 files of .* name no picture or are hidden; (the log )?(.*) lists them\n"));
        const QRegularExpressionMatch count = counted.match(run.err);
        ASSERT_TRUE(count.hasMatch()) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1String("notes00.txt")));
        const QString listing = QDir::fromNativeSeparators(count.captured(2));
        EXPECT_EQ(listing, logged ? Out("part.log") : listing);
        for (const QString& line : noise)
            EXPECT_TRUE(ReadWholeFile(listing).contains(line.toUtf8())) << line.toStdString();
        if (!logged)
            QFile::remove(listing);
    }
}

TEST_F(CliPatchTest, AFileOfAnotherSizeIsSaidWithBothSizesWhereverItIsMatchedOrReplaced)
{
    int index = -1;
    const demo::DemoPicture* picture = FirstPicture(TImageKind::ikPng, &index);
    const QString name = QString::number(picture->id, 16).toUpper();
    QDir(out.path()).mkdir(QStringLiteral("other"));
    const QString file
        = WriteFile(out, QStringLiteral("other/%1.png").arg(name),
                    MakePicture(48, 40, [](int x, int y) { return 0xFF204060u + std::uint32_t(x + y); }).Save());
    const QString detail
        = QStringLiteral("a 48 x 40 file onto a %1 x %2 picture").arg(picture->width).arg(picture->height);
    const QString warning = QStringLiteral(
                                "warning: Picture %1 was %2 x %3 pixels; the file makes it 48 x 40. The "
                                "phone shows the new size wherever the picture appears.\n")
                                .arg(name)
                                .arg(picture->width)
                                .arg(picture->height);

    const CliRun table = Cli({QStringLiteral("match"), Path("demo_MAIN.raw"), Out("other")});
    EXPECT_TRUE(table.out.contains(QStringLiteral("will replace: ") + detail + QLatin1Char('\n')))
        << table.out.toStdString();
    const CliRun json = Cli({QStringLiteral("match"), Path("demo_MAIN.raw"), Out("other"), QStringLiteral("--json")});
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("rows")).toArray();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("will replace: ") + detail);

    // Replaced alone and from a folder, under a deleted picture so that it places.
    const QStringList edit{QStringLiteral("patch"),    Path("demo_MAIN.raw"),     Out("other.vkp"),
                           QStringLiteral("--raw"),    QStringLiteral("--force"), QStringLiteral("--delete"),
                           First(TImageKind::ikPacked)};
    const CliRun single
        = Cli(edit + QStringList{QStringLiteral("--replace"), QStringLiteral("#%1=").arg(index) + file});
    EXPECT_EQ(single.exitCode, 0) << single.err.toStdString();
    EXPECT_EQ(single.err, warning);
    const CliRun batch = Cli(edit + QStringList{QStringLiteral("--replace-dir"), Out("other")});
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_TRUE(batch.err.contains(
        AsPipeText(QStringLiteral("warning: Warnings on 1 of them:\nwarning: %1.png \u2192 %1: ").arg(name)
                   + warning.mid(QStringLiteral("warning: ").size()))))
        << batch.err.toStdString();
}

} // namespace
} // namespace glyphsmith::test

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
