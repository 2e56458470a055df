// The names of a pack's files: safe on every file system, and read back by matching as
// exactly the pictures they were written for, whatever the names file holds.
#include "../SessionFixture.h"
#include "core/commands/Export.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PackManifest.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace glyphsmith::test {
namespace {

TEST(PackNamesTest, NamesStayInsideTheFolderOnEveryFileSystem)
{
    const struct {
        const char* text;
        const char* safe;
    } cases[] = {
        {"DESKTOP_ICN_1", "DESKTOP_ICN_1"},
        {"Иконка рабочего стола", "Иконка рабочего стола"},
        {"../../escape/x", "_.__._escape_x"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"tab\there\nline", "tab_here_line"},
        {"bidi\u202Eexe.png", "bidi_exe.png"},
        {".hidden", "_hidden"},
        {"..", "__"},
        {"ends with dot.", "ends with dot_"},
        {"ends with blank ", "ends with blank_"},
        {"con", "_con"},
        {"LPT1.txt", "_LPT1.txt"},
        {"nul .txt", "_nul .txt"},
        {"COM\u00B9", "_COM\u00B9"},
        {"CONOUT$", "_CONOUT$"},
        {"CONSOLE", "CONSOLE"},
        {"", "_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(QString::fromUtf8(c.text)), QString::fromUtf8(c.safe)) << c.text;
    const QString longName = SafeFileName(QString(400, QChar(0x0416)));
    EXPECT_LE(longName.toUtf8().size(), 150);
    EXPECT_EQ(longName, QString(75, QChar(0x0416)));
}

TEST(PackNamesTest, ThreadsThatMadeNamesSafeEndCleanly)
{
    // As the workers of a pack do: each thread matches the names' expressions and ends. On
    // Windows a thread that matched one with JIT crashed as it ended.
    for (int round = 0; round < 8; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t)
            threads.emplace_back(
                [t] { EXPECT_EQ(SafeFileName(QStringLiteral("CON.%1").arg(t)), QStringLiteral("_CON.%1").arg(t)); });
        for (std::thread& thread : threads)
            thread.join();
    }
}

// Readable names that fight the file system and each other: blanks, separators, device
// names, names too long for a file (two alike in their first 150 bytes), the same name
// many times and in other letter case, a name that is another picture's id, and names
// that are what another picture's file would be called.
QStringList HostileNames(const demo::DemoFirmware& fw)
{
    const QString someId = QStringLiteral("%1").arg(fw.pictures[5].id, 4, 16, QLatin1Char('0')).toUpper();
    return {QStringLiteral("two words"),
            QStringLiteral(" leading blank"),
            QStringLiteral("trailing blank "),
            QStringLiteral("trailing dot."),
            QStringLiteral("a/b"),
            QStringLiteral("a_b"),
            QStringLiteral("..\\up"),
            QStringLiteral("CON"),
            QStringLiteral("nul.txt"),
            QStringLiteral("lpt\u00B2"),
            QStringLiteral(".hidden"),
            QString(200, QLatin1Char('N')),
            QString(200, QLatin1Char('N')) + QStringLiteral("2"),
            QString(200, QChar(0x0416)),
            QStringLiteral("DUP"),
            QStringLiteral("DUP"),
            QStringLiteral("dup"),
            QStringLiteral("DUP_") + someId,
            someId,
            QStringLiteral("<&>\"'"),
            QStringLiteral("icon.png")};
}

// The demo's names file with most of its names made hostile.
QByteArray HostileNamesFile(const demo::DemoFirmware& fw)
{
    const QStringList hostile = HostileNames(fw);
    QString xml = QString::fromUtf8(fw.namesXml);
    static const QRegularExpression known(QStringLiteral("KnownID=\"[^\"]*\" Hash="));
    QString out;
    qsizetype from = 0;
    int k = 0;
    for (auto it = known.globalMatch(xml); it.hasNext(); ++k) {
        const QRegularExpressionMatch m = it.next();
        out += xml.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        // Every third name is left as it was.
        out += k % 3 == 0 ? m.captured()
                          : QStringLiteral("KnownID=\"%1\" Hash=").arg(hostile[k % hostile.size()].toHtmlEscaped());
    }
    out += xml.mid(from);
    return out.toUtf8();
}

class PackFileNamesTest : public ::testing::Test, public SessionFixture {
protected:
    // Opens the demo `fw`, with `namesFile` when it is given.
    void OpenDemo(const demo::DemoFirmware& fw, const QByteArray& namesFile = {})
    {
        session.Options.UseNames = !namesFile.isEmpty();
        if (session.Options.UseNames)
            session.Options.NamesFile = WriteFile(dir, QStringLiteral("IconsHash.xml"), namesFile);
        Open(fw.raw, QStringLiteral("demo_MAIN.raw"));
        ASSERT_EQ(session.NamesMap().has_value(), session.Options.UseNames);
    }

    // Every picture exported into a pack, and the pack matched again, with its manifest and
    // without: each file names the picture it was written for, and that alone.
    void ExpectThePackComesBack()
    {
        std::vector<int> all(static_cast<std::size_t>(session.ImageCount()));
        std::iota(all.begin(), all.end(), 0);
        const QString pack = dir.filePath(QStringLiteral("pack"));
        const PackExportOutcome written = ExportPack(session, all, pack, true, false);
        ASSERT_FALSE(written.Refused());
        ASSERT_EQ(written.written, session.ImageCount()) << written.failures.join(QLatin1Char('\n')).toStdString();
        const QString manifest = QDir(pack).filePath(QLatin1String(kPackManifestName));
        ASSERT_EQ(QDir(pack).entryList(QDir::Files | QDir::Hidden).size(), session.ImageCount() + 1);
        ASSERT_TRUE(QFileInfo::exists(manifest));

        const PackFileNames names(session);
        QHash<QString, int> writtenFor;
        for (const int i : all)
            writtenFor.insert(names.FileName(i), i);
        for (const bool withManifest : {true, false}) {
            SCOPED_TRACE(withManifest);
            if (!withManifest)
                QFile::remove(manifest);
            const PackReview review = MatchPack(session, pack);
            EXPECT_EQ(review.manifestFiles >= 0, withManifest);
            EXPECT_EQ(review.Count(PackState::NotMatched), 0);
            EXPECT_EQ(review.FileCount(), session.ImageCount());
            ASSERT_EQ(review.rows.size(), all.size());
            for (const PackRow& row : review.rows)
                EXPECT_EQ(row.picture, writtenFor.value(row.fileName, -2)) << row.fileName.toStdString();
        }
        QDir(pack).removeRecursively();
    }
};

TEST_F(PackFileNamesTest, AnExportedDemoIsMatchedFileForPicture)
{
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    for (const bool names : {true, false}) {
        SCOPED_TRACE(names);
        OpenDemo(fw, names ? fw.namesXml : QByteArray());
        ExpectThePackComesBack();
    }
}

TEST_F(PackFileNamesTest, HostileNamesComeBackAsTheirPictures)
{
    const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    OpenDemo(fw, HostileNamesFile(fw));
    // The names file took: clashes, long names and names made safe are all there.
    const PackFileNames names(session);
    int withId = 0, cut = 0, changed = 0;
    for (int i = 0; i < session.ImageCount(); ++i) {
        const QString file = names.FileName(i);
        const QString readable = session.ReadableName(session.OriginalImages()[std::size_t(i)].Name);
        withId += file.contains(QLatin1Char('_') + session.OriginalImages()[std::size_t(i)].Name);
        cut += readable.toUtf8().size() > 150;
        changed += !readable.isEmpty() && file != readable + QStringLiteral(".png");
        EXPECT_LE(file.toUtf8().size(), 180) << file.toStdString();
    }
    EXPECT_GT(withId, 20);
    EXPECT_GT(cut, 10);
    EXPECT_GT(changed, 100);
    ExpectThePackComesBack();
}

TEST_F(PackFileNamesTest, ThreeThousandPicturesComeBack)
{
    const demo::DemoFirmware fw = demo::BuildDemoFirmware({3000, 16 * 1024 * 1024, 2020, 0});
    OpenDemo(fw, fw.namesXml);
    ExpectThePackComesBack();
}

} // namespace
} // namespace glyphsmith::test
