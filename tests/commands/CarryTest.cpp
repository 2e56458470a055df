// Work made for one firmware carried to its next version by the pictures themselves: the next
// version holds the same pictures laid out again under other ids and without names, a few
// gone, a few new, a few PNG entries stored in other bytes and one picture twice. A pack
// exported and edited on the first, and a patch made for the first, become verified patches
// of the second; nothing is placed on a picture whose original differs.
#include "../SessionFixture.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/PictureHash.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PackManifest.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/PortPatch.h"
#include "core/commands/ReplaceCommand.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <numeric>

namespace glyphsmith::test {
namespace {

const demo::DemoFirmware& First()
{
    static const demo::DemoFirmware fw = demo::BuildDemoFirmware();
    return fw;
}

const demo::NextVersion& Next()
{
    static const demo::NextVersion next = demo::BuildNextVersion(First());
    return next;
}

// A drawing of its own for picture `k` of a theme: opaque, framed, in colours no demo picture
// has, and small in any entry.
PngPicture ThemePicture(int width, int height, int k)
{
    return MakePicture(width, height, [=](int x, int y) {
        const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        return frame ? 0xFF102030u : 0xFF000000u | std::uint32_t(k * 37 & 0xFF) << 8 | 0x3Cu;
    });
}

class CarryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingHost hostA, hostB;
    EditSession a{hostA}, b{hostB};

    void SetUp() override
    {
        for (EditSession* s : {&a, &b}) {
            s->Options.UseNames = true;
            s->Options.NamesFile = WriteFile(dir, QStringLiteral("IconsHash.xml"), First().namesXml);
            s->Options.ToolFolder = dir.path();
        }
        QDir(dir.path()).mkdir(QStringLiteral("first"));
        QDir(dir.path()).mkdir(QStringLiteral("next"));
        ASSERT_FALSE(a.OpenFirmware(WriteFile(dir, QStringLiteral("first/fw_MAIN.raw"), First().raw)).Refused());
        ASSERT_FALSE(b.OpenFirmware(WriteFile(dir, QStringLiteral("next/fw_MAIN.raw"), Next().firmware.raw)).Refused());
        ASSERT_TRUE(a.NamesMap());
        ASSERT_FALSE(b.NamesMap()); // the next version has no names table
    }

    // What picture `i` of a firmware shows, hashed once.
    std::optional<PictureHash> Content(EditSession& s, int i)
    {
        std::vector<std::optional<PictureHash>>& known = &s == &a ? contentA_ : contentB_;
        if (known.empty())
            for (int k = 0; k < s.ImageCount(); ++k)
                known.push_back(ContentOfPicture(s.Firmware(), s.TableInfo().PicBase, s.OriginalImages(), k).hash);
        return known.at(std::size_t(i));
    }
    // The pictures of the next version that are picture `i` of the first.
    static std::vector<int> PlacesOf(int i)
    {
        std::vector<int> places;
        for (std::size_t k = 0; k < Next().from.size(); ++k)
            if (Next().from[k] == i)
                places.push_back(static_cast<int>(k));
        return places;
    }
    // The entries of a firmware that show `hash`: the first picture of each.
    std::vector<int> EntriesShowing(EditSession& s, const std::optional<PictureHash>& hash)
    {
        std::vector<int> entries;
        QSet<std::int32_t> seen;
        for (int i = 0; i < s.ImageCount(); ++i)
            if (Content(s, i) == hash && !seen.contains(s.OriginalImages()[std::size_t(i)].OrigOffset)) {
                seen.insert(s.OriginalImages()[std::size_t(i)].OrigOffset);
                entries.push_back(i);
            }
        return entries;
    }
    // Small pictures of the first that can be replaced, with entries no other picture shares,
    // whose content each firmware holds in one entry: the next version at one place.
    std::vector<int> HeldOnce()
    {
        std::vector<int> once;
        for (int i = 0; i < a.ImageCount(); ++i) {
            const demo::DemoPicture& p = First().pictures[std::size_t(i)];
            const bool kind = p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked;
            if (kind && p.width <= 48 && p.height <= 48 && EntriesShowing(a, Content(a, i)) == std::vector<int>{i}
                && PlacesOf(i).size() == 1 && EntriesShowing(b, Content(a, i)) == PlacesOf(i))
                once.push_back(i);
        }
        return once;
    }
    QString Pack() const { return dir.filePath(QStringLiteral("pack")); }
    void ExportAll()
    {
        std::vector<int> all(std::size_t(a.ImageCount()));
        std::iota(all.begin(), all.end(), 0);
        const PackExportOutcome written = ExportPack(a, all, Pack(), true, true);
        ASSERT_TRUE(!written.Refused() && written.failures.isEmpty() && written.manifestFailure.isEmpty());
    }
    // The next version's verified patch applied: every picture as it then shows.
    std::vector<std::shared_ptr<const PngPicture>> PatchNext(const QString& name)
    {
        const PatchMade made = WritePatch(b, dir.filePath(name));
        EXPECT_FALSE(made.vkpFile.isEmpty()) << Said(made);
        if (made.vkpFile.isEmpty())
            return {};
        const QByteArray patched = ApplyVkp(Next().firmware.raw, ReadWholeFile(made.vkpFile));
        return ShownPictures(patched);
    }

private:
    std::vector<std::optional<PictureHash>> contentA_, contentB_;
};

TEST_F(CarryTest, TheNextVersionHoldsTheSamePicturesElsewhereUnderOtherIds)
{
    int moved = 0, sameId = 0, storedAnewDiffer = 0;
    for (std::size_t k = 0; k < Next().from.size(); ++k) {
        const int i = Next().from[k];
        if (i < 0)
            continue;
        EXPECT_EQ(Content(b, int(k)), Content(a, i)) << k;
        moved += First().pictures[std::size_t(i)].offset != Next().firmware.pictures[k].offset;
        sameId += First().pictures[std::size_t(i)].id == Next().firmware.pictures[k].id;
    }
    for (const int k : Next().storedAnew) {
        const int i = Next().from[std::size_t(k)];
        storedAnewDiffer += First().raw.mid(qsizetype(First().picBase + First().pictures[std::size_t(i)].offset),
                                            First().pictures[std::size_t(i)].dataSize + 12)
                            != Next().firmware.raw.mid(
                                qsizetype(Next().firmware.picBase + Next().firmware.pictures[std::size_t(k)].offset),
                                Next().firmware.pictures[std::size_t(k)].dataSize + 12);
    }
    EXPECT_GT(moved, a.ImageCount() * 9 / 10);
    EXPECT_LT(sameId, 5);
    EXPECT_GE(Next().gone.size(), 10u);
    EXPECT_GE(std::count(Next().from.begin(), Next().from.end(), -1), 10);
    EXPECT_GE(Next().storedAnew.size(), 3u);
    EXPECT_EQ(storedAnewDiffer, static_cast<int>(Next().storedAnew.size()));
    ASSERT_EQ(Next().twice.size(), 1u);
    EXPECT_EQ(PlacesOf(Next().twice[0]).size(), 2u);
}

TEST_F(CarryTest, AnEditedPackCarriedToTheNextVersionFindsItsPicturesByTheirOriginals)
{
    ExportAll();
    const PackFileNames names(a);
    std::vector<int> edited = HeldOnce();
    ASSERT_GE(edited.size(), 60u);
    edited.resize(30);
    QHash<QString, int> editedFile; // file -> picture of the first
    for (std::size_t k = 0; k < edited.size(); ++k) {
        const demo::DemoPicture& p = First().pictures[std::size_t(edited[k])];
        WriteFile(dir, QStringLiteral("pack/") + names.FileName(edited[k]),
                  ThemePicture(p.width, p.height, int(k)).Save());
        editedFile.insert(names.FileName(edited[k]), edited[k]);
    }
    QHash<QString, int> fileOf; // file -> the picture of the first it was written from
    for (int i = 0; i < a.ImageCount(); ++i)
        fileOf.insert(names.FileName(i), i);

    for (const bool manifest : {true, false}) {
        SCOPED_TRACE(manifest);
        if (!manifest)
            QFile::remove(QDir(Pack()).filePath(QLatin1String(kPackManifestName)));
        const PackReview review = MatchPack(b, Pack());
        for (const PackRow& row : review.rows) {
            const int from = fileOf.value(row.fileName, -1);
            ASSERT_GE(from, 0) << row.fileName.toStdString();
            SCOPED_TRACE(row.fileName.toStdString());
            const bool isEdited = editedFile.contains(row.fileName);
            if (isEdited && !manifest) {
                // Without the manifest an edited file shows nothing the firmware holds.
                EXPECT_NE(row.found, FoundBy::Content);
                continue;
            }
            const TImageKind kind = a.OriginalImages()[std::size_t(from)].Kind;
            if (kind == TImageKind::ikUnknown && !manifest) {
                // Its file is a blank that stands for it: it shows none of the firmware's pictures.
                EXPECT_NE(row.state, PackState::WillReplace);
                continue;
            }
            // Every other file finds what shows its original: once, twice, or not at all.
            const std::vector<int> showing = EntriesShowing(b, Content(a, from));
            if (showing.size() == 1) {
                EXPECT_EQ(row.found, FoundBy::Content);
                EXPECT_EQ(b.OriginalImages()[std::size_t(row.picture)].OrigOffset,
                          b.OriginalImages()[std::size_t(showing[0])].OrigOffset);
                EXPECT_EQ(row.state, KindRefusal(kind) ? PackState::KindCannotBeReplaced
                                     : isEdited        ? PackState::WillReplace
                                                       : PackState::Unchanged);
            } else if (showing.size() > 1) {
                EXPECT_EQ(row.state, PackState::Ambiguous);
                EXPECT_EQ(row.candidates, showing);
            } else if (manifest) {
                EXPECT_EQ(row.state, PackState::Gone);
            } else {
                EXPECT_NE(row.found, FoundBy::Content);
                EXPECT_NE(row.state, PackState::WillReplace);
            }
        }
        if (manifest) {
            EXPECT_EQ(review.Count(PackState::WillReplace), 30);
        }
    }

    // The manifest back: the batch replaces the thirty, and the verified patch shows them.
    ExportAll();
    for (std::size_t k = 0; k < edited.size(); ++k) {
        const demo::DemoPicture& p = First().pictures[std::size_t(edited[k])];
        WriteFile(dir, QStringLiteral("pack/") + names.FileName(edited[k]),
                  ThemePicture(p.width, p.height, int(k)).Save());
    }
    const PackReview review = MatchPack(b, Pack());
    const PackReplaceSummary summary = ReplaceFromPack(b, review);
    EXPECT_EQ(summary.replaced, 30) << summary.Text(b).toStdString();
    EXPECT_EQ(summary.foundBy[static_cast<int>(FoundBy::Content)], 30 + review.Count(PackState::Unchanged));
    EXPECT_EQ(summary.notFound.size(), std::size_t(review.Count(PackState::Gone) + review.Count(PackState::Ambiguous)));
    const auto shown = PatchNext(QStringLiteral("carried.vkp"));
    ASSERT_EQ(shown.size(), std::size_t(b.ImageCount()));
    for (std::size_t k = 0; k < edited.size(); ++k) {
        const demo::DemoPicture& p = First().pictures[std::size_t(edited[k])];
        EXPECT_EQ(shown[std::size_t(PlacesOf(edited[k]).front())]->Rgba(),
                  ThemePicture(p.width, p.height, int(k)).Rgba())
            << edited[k];
    }
    for (int i = 0; i < b.ImageCount(); ++i) {
        if (!b.IsChanged(i)) {
            EXPECT_EQ(HashOfPicture(*shown[std::size_t(i)]), HashOfPicture(*b.GetImagePicture(i))) << i;
        }
    }
}

TEST_F(CarryTest, AFileWhoseOriginalIsHeldTwiceReplacesNothingAndNamesBoth)
{
    const int twice = Next().twice.at(0);
    QDir().mkpath(Pack());
    const demo::DemoPicture& p = First().pictures[std::size_t(twice)];
    ASSERT_EQ(ExportPack(a, {twice}, Pack(), true, false).written, 1);
    WriteFile(dir, QStringLiteral("pack/") + PackFileNames(a).FileName(twice),
              ThemePicture(p.width, p.height, 1).Save());

    // On the first it is found where it came from.
    const PackReview home = MatchPack(a, Pack());
    ASSERT_EQ(home.rows.size(), 1u);
    EXPECT_EQ(home.rows[0].picture, twice);
    EXPECT_EQ(home.rows[0].found, FoundBy::Content);

    const PackReview review = MatchPack(b, Pack());
    ASSERT_EQ(review.rows.size(), 1u);
    EXPECT_EQ(review.rows[0].state, PackState::Ambiguous);
    EXPECT_EQ(review.rows[0].candidates, PlacesOf(twice));
    EXPECT_EQ(review.rows[0].picture, -1);
    const PackReplaceSummary summary = ReplaceFromPack(b, review);
    EXPECT_EQ(summary.planned, 0);
    ASSERT_EQ(summary.notFound.size(), 1u);
    EXPECT_EQ(summary.notFound[0].fileName, review.rows[0].fileName);
    ASSERT_TRUE(summary.said);
    EXPECT_EQ(summary.said->icon, MessageIcon::Warning);
    for (int i = 0; i < b.ImageCount(); ++i)
        EXPECT_FALSE(b.IsChanged(i));
}

TEST_F(CarryTest, APatchForTheFirstIsPortedToTheNextVersionAndNamesWhatWasNotCarried)
{
    const std::vector<int> once = HeldOnce();
    ASSERT_GE(once.size(), 12u);
    // Replaced and deleted pictures held once in each, and one of each kind of failure: a
    // picture gone, and the picture held twice.
    const std::vector<int> replaced{once[0], once[1], once[2], once[3]};
    const std::vector<int> deleted{once[4], once[5]};
    const int twice = Next().twice.at(0);
    int gone = -1;
    for (const int i : Next().gone) {
        const demo::DemoPicture& p = First().pictures[std::size_t(i)];
        if (gone < 0 && p.sharesEntryWith < 0 && (p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked)
            && EntriesShowing(b, Content(a, i)).empty())
            gone = i;
    }
    ASSERT_GE(gone, 0);
    a.Options.FixColors = false;
    for (const int i : std::vector<int>{replaced[0], replaced[1], replaced[2], replaced[3], gone, twice}) {
        const demo::DemoPicture& p = First().pictures[std::size_t(i)];
        const QString file
            = WriteFile(dir, QStringLiteral("r%1.png").arg(i), ThemePicture(p.width, p.height, i).Save());
        const Outcome replacedOne = ReplaceImage(a, i, file);
        ASSERT_TRUE(replacedOne.changed) << Said(replacedOne);
    }
    a.DeleteImages({{0, deleted[0]}, {1, deleted[1]}}, 2);
    const PatchMade made = WritePatch(a, dir.filePath(QStringLiteral("first.vkp")));
    ASSERT_FALSE(made.vkpFile.isEmpty());

    // Ported from a firmware of its own, as the command line opens it.
    RecordingHost fromHost;
    EditSession from(fromHost);
    from.Options = a.Options;
    ASSERT_FALSE(from.OpenFirmware(a.FirmwareFileName()).Refused());
    const PortOutcome outcome = PortPatch(from, ReadWholeFile(made.vkpFile), b);
    ASSERT_EQ(outcome.verdict, PortVerdict::Ported);
    QHash<int, const PortedEdit*> editOf;
    for (const PortedEdit& e : outcome.edits)
        editOf.insert(e.from.front(), &e);
    ASSERT_EQ(outcome.edits.size(), 8u);
    const auto state = [&](int i) { return editOf.contains(i) ? editOf.value(i)->state : PortState::Stopped; };
    for (const int i : {replaced[0], replaced[1], replaced[2], replaced[3], deleted[0], deleted[1]}) {
        EXPECT_EQ(state(i), PortState::Carried) << i;
        EXPECT_EQ(editOf.value(i)->to, PlacesOf(i)) << i;
    }
    EXPECT_EQ(state(gone), PortState::Gone);
    EXPECT_EQ(state(twice), PortState::Ambiguous);
    EXPECT_EQ(editOf.value(twice)->candidates, PlacesOf(twice));
    EXPECT_EQ(outcome.Carried(), 6);
    EXPECT_TRUE(outcome.DoneInPart());
    EXPECT_EQ(outcome.ReportLines(from, b).size(), 8); // one line for each edit

    // The verified patch of the next version shows what the first's showed.
    const auto shown = PatchNext(QStringLiteral("ported.vkp"));
    ASSERT_FALSE(shown.empty());
    for (const int i : replaced)
        EXPECT_EQ(shown[std::size_t(PlacesOf(i).front())]->Rgba(), a.GetNewImagePicture(i)->Rgba()) << i;
    for (const int i : deleted) {
        EXPECT_EQ(shown[std::size_t(PlacesOf(i).front())]->Width(), 1) << i;
        EXPECT_EQ(shown[std::size_t(PlacesOf(i).front())]->Alpha(0, 0), 0) << i;
    }
    for (const int k : PlacesOf(twice))
        EXPECT_EQ(HashOfPicture(*shown[std::size_t(k)]), *Content(a, twice));
}

TEST_F(CarryTest, AStopEndsThePortAndSaysWhatItLeftUndone)
{
    const std::vector<int> once = HeldOnce();
    ASSERT_GE(once.size(), 3u);
    a.Options.FixColors = false;
    for (int k = 0; k < 3; ++k) {
        const demo::DemoPicture& p = First().pictures[std::size_t(once[std::size_t(k)])];
        ASSERT_TRUE(
            ReplaceImage(a, once[std::size_t(k)],
                         WriteFile(dir, QStringLiteral("s%1.png").arg(k), ThemePicture(p.width, p.height, k).Save()))
                .changed);
    }
    const QByteArray patch = ReadWholeFile(WritePatch(a, dir.filePath(QStringLiteral("three.vkp"))).vkpFile);
    ASSERT_FALSE(patch.isEmpty());

    hostB.stopWhen = [this] { return hostB.steps.contains(QStringLiteral("Replacing from folder: 1 of 3")); };
    const PortOutcome outcome = PortPatch(a, patch, b);
    EXPECT_TRUE(outcome.stopped);
    ASSERT_EQ(outcome.edits.size(), 3u);
    EXPECT_EQ(outcome.Carried(), 1);
    EXPECT_EQ(std::count_if(outcome.edits.begin(), outcome.edits.end(),
                            [](const PortedEdit& e) { return e.state == PortState::Stopped; }),
              2);
    for (const PortedEdit& e : outcome.edits)
        EXPECT_EQ(b.IsChanged(e.to.front()), e.state == PortState::Carried);
}

TEST_F(CarryTest, ALinkIsCarriedWhereThePictureItLinksToIsFoundToo)
{
    // A patch that points pictures at the entries of others, as a hand-made one does.
    const std::vector<int> once = HeldOnce();
    ASSERT_GE(once.size(), 3u);
    int gone = -1;
    for (const int i : Next().gone)
        if (gone < 0 && First().pictures[std::size_t(i)].sharesEntryWith < 0
            && EntriesShowing(b, Content(a, i)).empty())
            gone = i;
    ASSERT_GE(gone, 0);
    QByteArray vkp = "+44140000\r\n";
    for (const auto& [picture, target] : {std::pair{once[0], once[1]}, std::pair{once[2], gone}}) {
        const std::int64_t slot = a.TableInfo().OffsetTable + 3 * std::int64_t(picture);
        const auto offset = static_cast<std::uint32_t>(a.OriginalImages()[std::size_t(target)].OrigOffset);
        const QByteArray now = QByteArray(reinterpret_cast<const char*>(a.Firmware().data() + slot), 3);
        const char after[] = {char(offset), char(offset >> 8), char(offset >> 16)};
        vkp += QStringLiteral("%1: %2 %3\r\n")
                   .arg(slot, 8, 16, QLatin1Char('0'))
                   .arg(QString::fromLatin1(now.toHex()), QString::fromLatin1(QByteArray(after, 3).toHex()))
                   .toUpper()
                   .toLatin1();
    }
    const PortOutcome outcome = PortPatch(a, vkp, b);
    ASSERT_EQ(outcome.verdict, PortVerdict::Ported);
    ASSERT_EQ(outcome.edits.size(), 2u);
    EXPECT_EQ(outcome.edits[0].kind, PatchEditKind::Linked);
    EXPECT_EQ(outcome.edits[0].state, PortState::Carried);
    EXPECT_EQ(outcome.edits[0].to, PlacesOf(once[0]));
    EXPECT_EQ(outcome.edits[0].toLinkTarget, PlacesOf(once[1]).front());
    EXPECT_EQ(outcome.edits[1].state, PortState::LinkTargetGone);
    const auto shown = PatchNext(QStringLiteral("linked.vkp"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(HashOfPicture(*shown[std::size_t(PlacesOf(once[0]).front())]), *Content(a, once[1]));
    EXPECT_EQ(HashOfPicture(*shown[std::size_t(PlacesOf(once[2]).front())]), *Content(a, once[2]));
}

TEST_F(CarryTest, APatchIsPortedOnlyWhereItIsAPatchOfItsFirmware)
{
    const int i = HeldOnce().at(0);
    a.Options.FixColors = false;
    const demo::DemoPicture& p = First().pictures[std::size_t(i)];
    ASSERT_TRUE(
        ReplaceImage(a, i, WriteFile(dir, QStringLiteral("r.png"), ThemePicture(p.width, p.height, 3).Save())).changed);
    const QByteArray patch = ReadWholeFile(WritePatch(a, dir.filePath(QStringLiteral("first.vkp"))).vkpFile);
    ASSERT_FALSE(patch.isEmpty());
    const QByteArray patched = ApplyVkp(First().raw, patch);
    // A line whose old byte is not the firmware's.
    QByteArray mismatched = patch;
    const qsizetype line = mismatched.indexOf("\r\n0") + 2;
    const qsizetype colon = mismatched.indexOf(':', line);
    mismatched[colon + 2] = mismatched[colon + 2] == '0' ? '1' : '0';

    RecordingHost patchedHost;
    EditSession onPatched(patchedHost);
    ASSERT_FALSE(onPatched.OpenFirmware(WriteFile(dir, QStringLiteral("patched_MAIN.raw"), patched)).Refused());
    const struct {
        const char* what;
        EditSession* from;
        QByteArray patch;
        PortChoices choices;
        PortVerdict verdict;
    } cases[] = {
        {"no data lines", &a, patch.left(patch.indexOf("+44140000")), {}, PortVerdict::NoDataLines},
        {"held already", &onPatched, patch, {}, PortVerdict::AlreadyHeld},
        {"old bytes differ", &a, mismatched, {}, PortVerdict::DoesNotMatch},
        {"old bytes differ, gone on", &a, mismatched, {true}, PortVerdict::Ported},
        {"as made", &a, patch, {}, PortVerdict::Ported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b.DiscardEdits();
        const PortOutcome outcome = PortPatch(*c.from, c.patch, b, c.choices);
        EXPECT_EQ(outcome.verdict, c.verdict);
        EXPECT_EQ(b.IsChanged(PlacesOf(i).front()), c.verdict == PortVerdict::Ported);
        EXPECT_EQ(outcome.mismatchedLines > 0, QByteArray(c.what).startsWith("old bytes"));
    }
    // The port is one step: undone, the next version is as it was.
    ASSERT_TRUE(b.Undo());
    EXPECT_FALSE(b.IsChanged(PlacesOf(i).front()));
}

} // namespace
} // namespace glyphsmith::test
