// A theme carried from one firmware to another whose pictures share readable names but show
// other drawings: pictures replaced in one demo firmware, exported as a pack, the pack
// replaced in a second demo firmware of another layout by the files' names, as the user
// chooses where the originals are gone, and the second's patch applied: its pictures show
// the first's replacements.
#include "../SessionFixture.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/PictureHash.h"
#include "core/commands/Export.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <gtest/gtest.h>

#include <numeric>

namespace glyphsmith::test {
namespace {

// Two colours side by side: small in every kind of entry, and told apart by its colours.
PngPicture Theme(int k)
{
    const std::uint32_t left = 0xFF000000u | std::uint32_t(k * 40 + 20) << 8;
    const std::uint32_t right = 0x80000000u | std::uint32_t(200 - k * 20);
    return MakePicture(10, 8, [=](int x, int) { return x < 5 ? left : right; });
}

bool Replaceable(TImageKind kind) { return kind == TImageKind::ikPng || kind == TImageKind::ikPacked; }

TEST(PackRoundTripTest, AThemeMovesToAnotherFirmwareThroughAPack)
{
    QTemporaryDir dir;
    const demo::DemoFirmware first = demo::BuildDemoFirmware({140, 2 * 1024 * 1024, 11, 5});
    const demo::DemoFirmware second = demo::BuildDemoFirmware({120, 2 * 1024 * 1024, 12, 5});
    ASSERT_NE(first.raw.mid(static_cast<qsizetype>(first.tableStart), 4096),
              second.raw.mid(static_cast<qsizetype>(second.tableStart), 4096));
    for (const auto& [folder, fw] : {std::pair{"first", &first}, std::pair{"second", &second}}) {
        QDir(dir.path()).mkdir(QLatin1String(folder));
        WriteFile(dir, QLatin1String(folder) + QStringLiteral("/demo_MAIN.raw"), fw->raw);
        WriteFile(dir, QLatin1String(folder) + QStringLiteral("/IconsHash.xml"), fw->namesXml);
    }
    const auto open = [&dir](EditSession& s, const char* folder) {
        s.Options.UseNames = true;
        s.Options.NamesFile = dir.filePath(QLatin1String(folder) + QStringLiteral("/IconsHash.xml"));
        s.Options.ToolFolder = dir.path();
        s.OpenFirmware(dir.filePath(QLatin1String(folder) + QStringLiteral("/demo_MAIN.raw")));
        ASSERT_GT(s.ImageCount(), 0);
    };
    RecordingHost firstHost, secondHost;
    EditSession a(firstHost), b(secondHost);
    open(a, "first");
    open(b, "second");

    // Pictures named alike in both, of kinds that can be replaced, each name once; the
    // theme replaces eight of them in the first firmware.
    const auto unique = [](const demo::DemoFirmware& fw, const QString& name) {
        int found = -1;
        for (std::size_t i = 0; i < fw.pictures.size(); ++i)
            if (fw.pictures[i].readableName == name) {
                if (found >= 0)
                    return -1;
                found = static_cast<int>(i);
            }
        return found;
    };
    std::vector<std::pair<int, int>> themed; // picture in the first, picture in the second
    for (std::size_t i = 0; i < first.pictures.size() && themed.size() < 8; ++i) {
        const QString& name = first.pictures[i].readableName;
        const int from = name.isEmpty() ? -1 : unique(first, name);
        const int to = name.isEmpty() ? -1 : unique(second, name);
        if (from >= 0 && to >= 0 && Replaceable(first.pictures[i].kind)
            && Replaceable(second.pictures[static_cast<std::size_t>(to)].kind) && first.pictures[i].sharesEntryWith < 0
            && second.pictures[static_cast<std::size_t>(to)].sharesEntryWith < 0)
            themed.emplace_back(from, to);
    }
    ASSERT_EQ(themed.size(), 8u);
    int kindsDiffer = 0;
    for (std::size_t k = 0; k < themed.size(); ++k) {
        const auto [from, to] = themed[k];
        const Outcome replaced
            = ReplaceImage(a, from, WriteFile(dir, QStringLiteral("theme%1.png").arg(k), Theme(int(k)).Save()));
        ASSERT_TRUE(replaced.changed) << Said(replaced);
        kindsDiffer += first.pictures[std::size_t(from)].kind != second.pictures[std::size_t(to)].kind;
    }
    EXPECT_GT(kindsDiffer, 0); // a PNG entry's picture goes into a packed one, or the other way

    // The replaced pictures as a pack.
    std::vector<int> replaced;
    for (int i = 0; i < a.ImageCount(); ++i)
        if (a.WorkingImages()[std::size_t(i)].HasNewEntry())
            replaced.push_back(i);
    const QString pack = dir.filePath(QStringLiteral("pack"));
    ASSERT_EQ(ExportPack(a, replaced, pack, a.Options.FixColors, false).written, int(replaced.size()));

    // The originals are gone from the second: without the user's choice nothing is replaced.
    const PackReview gone = MatchPack(b, pack);
    EXPECT_EQ(gone.Count(PackState::WillReplace), 0);
    EXPECT_EQ(gone.Count(PackState::Gone), static_cast<int>(gone.rows.size()));

    // Into the second by the files' names, and its patch.
    const PackReview review = MatchPack(b, pack, {true});
    // (Pictures sharing a themed picture's entry in the first came along, under their names.)
    ASSERT_GE(review.Count(PackState::WillReplace), 8);
    const PackReplaceSummary summary = ReplaceFromPack(b, review);
    ASSERT_EQ(summary.replaced, review.Count(PackState::WillReplace)) << summary.Text(b).toStdString();
    const PatchMade patch = WritePatch(b, dir.filePath(QStringLiteral("theme.vkp")));
    ASSERT_FALSE(patch.vkpFile.isEmpty()) << Said(patch);

    const QByteArray patched = ApplyVkp(second.raw, ReadWholeFile(patch.vkpFile));
    const ImageTableResult table = ReadImageTable(AsBytes(patched));
    TimArray records = RecordsOf(table.images);
    for (const auto& [from, to] : themed) {
        const auto shown = GetImagePicture(AsBytes(patched), table.info.PicBase, records, to);
        const auto theme = a.GetNewImagePicture(from);
        EXPECT_EQ(shown->Width(), 10) << to;
        EXPECT_EQ(shown->Rgba(), theme->Rgba()) << second.pictures[std::size_t(to)].readableName.toStdString();
    }
}

TEST(PackRoundTripTest, DemosOfOneNamesSeedNameEveryPlaceAlikeAndAPackCarriesOverFileForFile)
{
    // Everything but the names seed differs: drawings, kinds, sizes, the number of pictures.
    QTemporaryDir dir;
    const demo::DemoOptions from{320, 6 * 1024 * 1024, 2020, 7};
    const demo::DemoFirmware a = demo::BuildDemoFirmware(from);
    const auto open = [&dir](EditSession& s, const demo::DemoFirmware& fw, const QString& folder) {
        QDir(dir.path()).mkdir(folder);
        s.Options.UseNames = true;
        s.Options.NamesFile = WriteFile(dir, folder + QStringLiteral("/IconsHash.xml"), fw.namesXml);
        s.OpenFirmware(WriteFile(dir, folder + QStringLiteral("/demo_MAIN.raw"), fw.raw));
        ASSERT_TRUE(s.NamesMap());
    };
    RecordingHost hostA;
    EditSession sessionA(hostA);
    open(sessionA, a, QStringLiteral("a"));
    std::vector<int> all(a.pictures.size());
    std::iota(all.begin(), all.end(), 0);
    const QString pack = dir.filePath(QStringLiteral("pack"));
    ASSERT_EQ(ExportPack(sessionA, all, pack, true, false).written, int(all.size()));

    for (const demo::DemoOptions& options :
         {demo::DemoOptions{320, 4 * 1024 * 1024, 11, 7}, demo::DemoOptions{200, 2 * 1024 * 1024, 12, 7},
          demo::DemoOptions{400, 8 * 1024 * 1024, 13, 7}}) {
        SCOPED_TRACE(options.seed);
        const demo::DemoFirmware b = demo::BuildDemoFirmware(options);
        ASSERT_NE(b.raw.mid(static_cast<qsizetype>(b.picBase), 4096),
                  a.raw.mid(static_cast<qsizetype>(a.picBase), 4096));
        RecordingHost hostB;
        EditSession sessionB(hostB);
        open(sessionB, b, QString::number(options.seed));
        // The program reads the same readable names at the same places.
        const int places = std::min(sessionA.ImageCount(), sessionB.ImageCount());
        int differ = 0;
        for (int i = 0; i < places; ++i)
            differ += sessionA.ReadableName(sessionA.OriginalImages()[std::size_t(i)].Name)
                      != sessionB.ReadableName(sessionB.OriginalImages()[std::size_t(i)].Name);
        EXPECT_EQ(differ, 0);

        const PackFileNames names(sessionA);
        const auto id = [&sessionB](int i) { return sessionB.OriginalImages()[std::size_t(i)].Name; };
        const auto content = [](EditSession& s, int i) {
            return ContentOfPicture(s.Firmware(), s.TableInfo().PicBase, s.OriginalImages(), i).hash;
        };
        const auto writtenFrom = [&](const PackRow& row) {
            return static_cast<int>(
                std::find_if(all.begin(), all.end(), [&](int i) { return names.FileName(i) == row.fileName; })
                - all.begin());
        };
        // The drawings differ: by content, no file finds a picture that shows another than its
        // original, and the rest are gone or ambiguous.
        for (const PackRow& row : MatchPack(sessionB, pack).rows) {
            EXPECT_TRUE(row.picture < 0
                        || (row.found == FoundBy::Content
                            && content(sessionA, writtenFrom(row)) == content(sessionB, row.picture)))
                << row.fileName.toStdString();
            EXPECT_TRUE(row.picture >= 0 || row.NotFound()) << row.fileName.toStdString();
        }
        // With the user's choice, every file of the first's pack finds the picture that shows
        // its original (the demo draws a few pictures alike), or else names the picture at its
        // own place in the second; past the first's last picture, also the second's pictures of
        // the same name and id (a file replaces every picture it names); past the second's
        // last, nothing.
        int wrong = 0, notMatched = 0;
        for (const PackRow& row : MatchPack(sessionB, pack, {true}).rows) {
            const int place = writtenFrom(row);
            if (row.picture < 0)
                notMatched += place < places && row.state != PackState::Ambiguous ? 1 : 0;
            else if (row.found == FoundBy::Content)
                wrong += content(sessionA, place) != content(sessionB, row.picture) ? 1 : 0;
            else if (row.picture != place)
                wrong += place >= places || row.picture < places || id(row.picture) != id(place) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(notMatched, 0);
    }
}

} // namespace
} // namespace glyphsmith::test
