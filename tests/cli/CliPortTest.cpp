// The command line carrying work to the next version of a firmware: "port" and a pack's
// review of how each file found its picture.
#include "../Fixtures.h"
#include "../TestHost.h"
#include "CliRun.h"
#include "core/base/HexText.h"
#include "core/codec/PictureHash.h"
#include "core/editing/EditSession.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// The suite shares one folder and one in-memory next version, both made before its first test.
// `dir` holds what make-demo wrote plus next_MAIN.raw. `next` keeps the same firmware's `from`
// list, which the tests need to know where a picture went. Tests write their own files into the
// shared folder, so a new test must pick names that the others do not use: patch and port refuse
// an output that is already there.
class CliPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const CliRun made = Cli({QStringLiteral("make-demo"), dir->path()});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        next = new demo::NextVersion(demo::BuildNextVersion(demo::BuildDemoFirmware()));
        // The raw bytes go to disk because the program is a process of its own and reads files;
        // the tests apply patches to the copy in `next`.
        WriteFile(*dir, QStringLiteral("next_MAIN.raw"), next->firmware.raw);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        delete next;
    }
    static QString Path(const char* name) { return dir->filePath(QLatin1String(name)); }
    static QString Hex(int id) { return QString::number(id, 16).toUpper(); }

    // The next version's place of the demo's picture `i`, where it holds it once.
    static int PlaceOf(int i)
    {
        // `from[k]` is the demo picture standing at place k. With from = {4, 7, 7}, picture 4
        // gives place 0, picture 7 gives -1 because it is held twice, and picture 5 gives -1
        // because it is not held at all.
        const auto it = std::find(next->from.begin(), next->from.end(), i);
        return std::count(next->from.begin(), next->from.end(), i) == 1 ? int(it - next->from.begin()) : -1;
    }
    // PNG or packed pictures of the demo with entries of their own whose content no other
    // of the demo shows, at one place of the next version.
    static std::vector<int> HeldOnce()
    {
        // Works in two passes: how many pictures show a content is known once the whole table has
        // been hashed, so the choice cannot be made in the first loop.
        RecordingHost host;
        EditSession s(host);
        EXPECT_FALSE(s.OpenFirmware(Path("demo_MAIN.raw")).Refused());
        QHash<PictureHash, int> shown;
        std::vector<std::optional<PictureHash>> hashes;
        for (int i = 0; i < s.ImageCount(); ++i) {
            // A picture without a hash still takes its slot, so that `hashes[i]` stays the hash of
            // picture i in the second pass.
            hashes.push_back(ContentOfPicture(s.Firmware(), s.TableInfo().PicBase, s.OriginalImages(), i).hash);
            if (hashes.back())
                ++shown[*hashes.back()];
        }
        const demo::DemoFirmware fw = demo::BuildDemoFirmware();
        std::vector<int> once;
        for (int i = 0; i < s.ImageCount(); ++i) {
            const demo::DemoPicture& p = fw.pictures[std::size_t(i)];
            // An entry shared with another picture would change both when edited, and a content
            // shown twice would have no single place to go to. The hash is tested before it is
            // dereferenced, so the order of these conditions matters.
            if ((p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked) && p.sharesEntryWith < 0
                && p.width <= 32 && hashes[std::size_t(i)] && shown.value(*hashes[std::size_t(i)]) == 1
                && PlaceOf(i) >= 0)
                once.push_back(i);
        }
        return once;
    }

    static QTemporaryDir* dir;
    static demo::NextVersion* next;
};

QTemporaryDir* CliPortTest::dir = nullptr;
demo::NextVersion* CliPortTest::next = nullptr;

// Three edits are made: a replacement and a deletion of pictures held once, and a replacement of
// one held more than once. The first two have one place to go to, the third has several, hence two
// of three carried.
TEST_F(CliPortTest, APatchIsCarriedToTheNextVersionWithAReportOfEveryEdit)
{
    const std::vector<int> once = HeldOnce();
    ASSERT_GE(once.size(), 2u);
    const int twice = next->twice.at(0);
    const QString small
        = WriteFile(*dir, QStringLiteral("small.png"),
                    MakePicture(6, 6, [](int x, int) { return x < 3 ? 0xFF2040A0u : 0xFFA04020u; }).Save());
    const CliRun made = Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Path("theme.vkp"), QStringLiteral("--raw"),
                             QStringLiteral("--replace"), QStringLiteral("#%1=%2").arg(once[0]).arg(small),
                             QStringLiteral("--replace"), QStringLiteral("#%1=%2").arg(twice).arg(small),
                             QStringLiteral("--delete"), QStringLiteral("#%1").arg(once[1])});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // Carried in part: the report names each edit, and the one not carried exits with 3.
    const QStringList port{QStringLiteral("port"), Path("demo_MAIN.raw"), Path("theme.vkp"), Path("next_MAIN.raw")};
    const CliRun carried = Cli(port + QStringList{Path("ported.vkp")});
    ASSERT_EQ(carried.exitCode, 3) << carried.err.toStdString();
    const QStringList lines = carried.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines for the edits and one for the total.
    ASSERT_EQ(lines.size(), 4) << carried.out.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Carried 2 of 3 edits."));
    // The space after the number keeps "#1 " from matching the line of "#12 ".
    const auto lineOf = [&lines](int picture) {
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("#%1 ").arg(picture)))
                return line;
        return QString();
    };
    EXPECT_TRUE(lineOf(once[0]).contains(QStringLiteral("#%1 ").arg(PlaceOf(once[0]))));
    EXPECT_TRUE(lineOf(once[1]).contains(QStringLiteral("#%1 ").arg(PlaceOf(once[1]))));
    // The edit that is not carried must still name the places it could have gone to, so that the
    // user can choose between them.
    for (std::size_t k = 0; k < next->from.size(); ++k) {
        if (next->from[k] == twice) {
            EXPECT_TRUE(lineOf(twice).contains(QStringLiteral("#%1 ").arg(k))) << lineOf(twice).toStdString();
        }
    }

    // The patch is the next version's, verified, with its preview.
    const QByteArray patched = ApplyVkp(next->firmware.raw, ReadWholeFile(Path("ported.vkp")));
    ASSERT_FALSE(patched.isEmpty());
    EXPECT_TRUE(QFile::exists(Path("ported_preview.png")));
    const QStringList before = DecodedPictures(next->firmware.raw);
    const QStringList after = DecodedPictures(patched);
    // Compares two truths for each picture: it changed, and it is one of the two carried places. A
    // carried edit that is missing fails this as surely as a change somewhere else.
    for (int k = 0; k < before.size(); ++k)
        EXPECT_EQ(before[k] != after[k], k == PlaceOf(once[0]) || k == PlaceOf(once[1])) << k;

    // Without OUT.vkp the report alone; a patch written before is not written over.
    const CliRun reported = Cli(port + QStringList{QStringLiteral("--no-preview")});
    EXPECT_EQ(reported.exitCode, 3);
    EXPECT_EQ(reported.out, carried.out);
    // Exit code 1 and not 3: the run stops at the existing file, before a report is made.
    const CliRun refused = Cli(port + QStringList{Path("ported.vkp")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty()); // refused before any work
}

TEST_F(CliPortTest, APatchThatIsNoPatchOfItsFirmwareIsRefusedUnlessForced)
{
    const std::vector<int> once = HeldOnce();
    const QString small
        = WriteFile(*dir, QStringLiteral("one.png"), MakePicture(5, 5, [](int, int) { return 0xFF40A020u; }).Save());
    ASSERT_EQ(Cli({QStringLiteral("patch"), Path("demo_MAIN.raw"), Path("one.vkp"), QStringLiteral("--raw"),
                   QStringLiteral("--replace"), QStringLiteral("#%1=%2").arg(once.at(0)).arg(small)})
                  .exitCode,
              0);
    QByteArray patch = ReadWholeFile(Path("one.vkp"));
    // The first colon after the base line belongs to the first data line. A space follows it, so
    // colon + 2 is the first digit of the old bytes. A '0' becomes '1' and any other digit '0', so
    // the line is sure to differ from the firmware.
    const qsizetype colon = patch.indexOf(':', patch.indexOf("+44140000"));
    patch[colon + 2] = patch[colon + 2] == '0' ? '1' : '0';
    WriteFile(*dir, QStringLiteral("mismatched.vkp"), patch);
    WriteFile(*dir, QStringLiteral("empty.vkp"), "; nothing\r\n");

    // No case names an output, so a run leaves no patch that could stop the next one. A null
    // `error` means that standard error is not looked at.
    const struct {
        const char* patch;
        QStringList options;
        int exitCode;
        const char* error;
    } cases[] = {
        {"mismatched.vkp", {}, 1, "of its lines find other old bytes in"},
        {"mismatched.vkp", {QStringLiteral("--force")}, 0, nullptr},
        {"empty.vkp", {}, 1, "it holds no data lines"},
        {"missing.vkp", {}, 1, "missing.vkp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        const CliRun run
            = Cli(QStringList{QStringLiteral("port"), Path("demo_MAIN.raw"), Path(c.patch), Path("next_MAIN.raw")}
                  + c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (c.error) {
            EXPECT_TRUE(run.err.contains(QLatin1String(c.error))) << run.err.toStdString();
        }
    }
    // The firmware the patch was made for already patched: it holds the patch.
    const QByteArray patched = ApplyVkp(demo::BuildDemoFirmware().raw, ReadWholeFile(Path("one.vkp")));
    WriteFile(*dir, QStringLiteral("patched_MAIN.raw"), patched);
    const CliRun held = Cli({QStringLiteral("port"), Path("patched_MAIN.raw"), Path("one.vkp"), Path("next_MAIN.raw")});
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_TRUE(held.err.contains(QLatin1String("holds it already"))) << held.err.toStdString();
}

TEST_F(CliPortTest, AnExportWhoseManifestCannotBeWrittenFailsAfterThePictures)
{
    const QString pack = Path("unwritable");
    // A folder stands where the manifest should go, so opening that path for writing fails without
    // a change of permissions, which would not stop a privileged user.
    QDir().mkpath(QDir(pack).filePath(QStringLiteral("glyphsmith-pack.json")));
    const CliRun run = Cli({QStringLiteral("export-all"), Path("demo_MAIN.raw"), pack});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("error: %1: ")
            .arg(QDir::toNativeSeparators(QDir(pack).filePath(QStringLiteral("glyphsmith-pack.json"))))))
        << run.err.toStdString();
    // The full count of pictures shows that they are written before the manifest and are not taken
    // back when it fails.
    EXPECT_EQ(QDir(pack).entryList({QStringLiteral("*.png")}, QDir::Files).size(),
              static_cast<qsizetype>(demo::BuildDemoFirmware().pictures.size()));
}

// The pack comes from the demo and is matched against the next version, so places have moved and
// the contents recorded at export must find the pictures.
TEST_F(CliPortTest, MatchSaysHowEachFileFoundItsPictureOrWhyNot)
{
    const QString pack = Path("pack");
    ASSERT_EQ(Cli({QStringLiteral("export-all"), Path("demo_MAIN.raw"), pack}).exitCode, 0);
    const CliRun json = Cli({QStringLiteral("match"), Path("next_MAIN.raw"), pack, QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject review = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QJsonObject totals = review.value(QStringLiteral("totals")).toObject();
    const int pictures = static_cast<int>(demo::BuildDemoFirmware().pictures.size());
    EXPECT_EQ(review.value(QStringLiteral("manifest_files")).toInt(), pictures);
    EXPECT_GT(totals.value(QStringLiteral("found_by_content")).toInt(), 150);
    EXPECT_EQ(totals.value(QStringLiteral("found_by_name")).toInt(), 0);
    EXPECT_GE(totals.value(QStringLiteral("gone")).toInt(), 1);
    EXPECT_GE(totals.value(QStringLiteral("ambiguous")).toInt(), 1);
    for (const QJsonValue& value : review.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        const QString state = row.value(QStringLiteral("state")).toString();
        if (state == QLatin1String("ambiguous")) {
            EXPECT_GE(row.value(QStringLiteral("candidates")).toArray().size(), 2);
        }
        // A file with no picture, or with several to choose from, must not carry an index that a
        // script could take for an answer. A row that does have an index got it by content.
        if (state == QLatin1String("gone") || state == QLatin1String("ambiguous")) {
            EXPECT_TRUE(row.value(QStringLiteral("index")).isNull());
        } else if (!row.value(QStringLiteral("index")).isNull()) {
            EXPECT_EQ(row.value(QStringLiteral("found")).toString(), QStringLiteral("content"));
        }
    }
    // The table has its column, and the manifest is said.
    const CliRun table = Cli({QStringLiteral("match"), Path("next_MAIN.raw"), pack});
    EXPECT_TRUE(table.out.startsWith(QLatin1String("file"))) << table.out.left(200).toStdString();
    EXPECT_TRUE(table.out.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String("  found  ")));
    EXPECT_TRUE(table.out.contains(QStringLiteral("\nManifest: %1 files\n").arg(pictures)));
}

} // namespace
} // namespace glyphsmith::test
