// glyphsmith-cli run as a program, as scripts use it.
#include "../Fixtures.h"
#include "demo/DemoFirmware.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun Cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(CLI_PATH), args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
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
    const CliRun raw = Cli({QStringLiteral("list"), Path("demo_MAIN.raw"), QStringLiteral("--names"), names, QStringLiteral("--json")});
    const CliRun mbn = Cli({QStringLiteral("list"), Path("demo_MAIN.mbn"), QStringLiteral("--names"), names, QStringLiteral("--json")});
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
              (QStringList{QStringLiteral("error"), QStringLiteral("height"), QStringLiteral("index"), QStringLiteral("kind"),
                           QStringLiteral("name"), QStringLiteral("offset"), QStringLiteral("readable"),
                           QStringLiteral("size"), QStringLiteral("width")}));
}

TEST_F(CliTest, InfoReportsTheTableAndTheNamesTable)
{
    const CliRun run = Cli({QStringLiteral("info"), Path("demo_MAIN.raw"), QStringLiteral("--names"), Path("IconsHash.xml"),
                         QStringLiteral("--json")});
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
    const CliRun noNames = Cli({QStringLiteral("info"), Path("demo_MAIN.raw"), QStringLiteral("--names"), unknown,
                                QStringLiteral("--json")});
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
    const CliRun run = Cli({QStringLiteral("export-all"), Path("demo_MAIN.raw"), folder, QStringLiteral("--names"), hostile});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(files.size(), static_cast<qsizetype>(demo::BuildDemoFirmware().pictures.size()));
    EXPECT_TRUE(files.filter(QStringLiteral("_.._.._escape_")).size() > 100);
    EXPECT_FALSE(QDir(out.filePath(QStringLiteral("escape"))).exists());
    EXPECT_FALSE(QDir(dir->filePath(QStringLiteral("escape"))).exists());
}

TEST_F(CliTest, FailuresPrintOneErrorLineAndUsageErrorsExitWithTwo)
{
    const struct {
        QStringList args;
        int exitCode;
        QString error;
    } cases[] = {
        {{QStringLiteral("list"), Path("missing.raw")}, 1, QStringLiteral("error: Failed to open RAW file\n")},
        {{QStringLiteral("export"), Path("demo_MAIN.raw"), QStringLiteral("#99999"), Path("x.png")}, 1, QString()},
        {{QStringLiteral("list")}, 2, QString()},
        {{QStringLiteral("frobnicate")}, 2, QString()},
        {{QStringLiteral("list"), Path("demo_MAIN.raw"), QStringLiteral("--bogus")}, 2, QString()},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith(QLatin1String("error: "))) << run.err.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(run.err, c.error);
        }
    }
}

} // namespace
} // namespace glyphsmith::test

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
