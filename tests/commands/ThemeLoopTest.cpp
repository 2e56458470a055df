// The loop a theme author runs: every picture exported as a pack, a few files edited, the
// folder replaced, the patch made, applied and read back. Unchanged files are no edits,
// every accepted edit places, and fitting aims at the free space, with and without
// deletions, in single replacements and in batches.
#include "../DemoPictures.h"
#include "../GrainedPicture.h"
#include "../SessionFixture.h"
#include "PeerReader.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/PictureProcessing.h"
#include "core/commands/IconPack.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/SpaceCheck.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <numeric>

namespace glyphsmith::test {
namespace {

class ThemeLoopTest : public ::testing::Test, public SessionFixture {
protected:
    void SetUp() override
    {
        session.Options.UseNames = true;
        session.Options.NamesFile = WriteFile(dir, QStringLiteral("IconsHash.xml"), FittingDemo().namesXml);
        Open(FittingDemo().raw, QStringLiteral("demo_MAIN.raw"));
        session.Options.MinFitQuality = kDefaultMinFitQuality;
        pack = dir.filePath(QStringLiteral("pack"));
    }

    // Every picture as a pack, as "Save all images..." writes it.
    void ExportAll()
    {
        std::vector<int> all(static_cast<std::size_t>(session.ImageCount()));
        std::iota(all.begin(), all.end(), 0);
        const PackExportOutcome written = ExportPack(session, all, pack, session.Options.FixColors, false);
        ASSERT_FALSE(written.Refused());
        ASSERT_TRUE(written.failures.isEmpty());
    }
    // Writes `picture` over the pack's file of picture `index`.
    void Edit(int index, const PngPicture& picture)
    {
        QFile file(QDir(pack).filePath(PackFileNames(session).FileName(index)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(picture.Save());
    }
    // The patch made, verified, applied to the firmware (by the peer parser too, which must
    // make the same bytes of it) and read back: each picture's decoded picture, or an empty
    // array when no patch was written (lastPatch says why).
    std::vector<std::shared_ptr<const PngPicture>> PatchAndApply(const QString& name)
    {
        lastPatch = WritePatch(session, dir.filePath(name));
        if (lastPatch.vkpFile.isEmpty())
            return {};
        const QByteArray vkp = ReadWholeFile(lastPatch.vkpFile);
        const QByteArray patched = ApplyVkp(FittingDemo().raw, vkp);
        EXPECT_FALSE(patched.isEmpty());
#ifndef Q_OS_WIN // the peer is a node package of the build machine (tests/peer)
        const QList<QJsonObject> peer = ReadWithPeer({vkp});
        EXPECT_TRUE(peer.size() == 1 && ApplyAsThePeerReads(FittingDemo().raw, peer[0]) == patched);
#endif
        return ShownPictures(patched);
    }
    // The first pictures of `kind` with an entry of their own that no other picture shares.
    static std::vector<int> Alone(TImageKind kind, std::size_t count)
    {
        return DemoPictures(FittingDemo(), kind, EntryUse::Alone, count);
    }
    // A small flat picture of the size of picture `index`: it fits any entry.
    static PngPicture Flat(int index, std::uint32_t colour)
    {
        const demo::DemoPicture& p = FittingDemo().pictures[static_cast<std::size_t>(index)];
        return MakePicture(p.width, p.height, [colour](int, int) { return colour; });
    }
    // The packed picture with the smallest entry of its own: deleted, it frees next to nothing.
    static int SmallestPacked()
    {
        std::vector<int> packed = Alone(TImageKind::ikPacked, 1000);
        return *std::min_element(packed.begin(), packed.end(), [](int a, int b) {
            return FittingDemo().pictures[std::size_t(a)].dataSize < FittingDemo().pictures[std::size_t(b)].dataSize;
        });
    }
    // The largest PNG pictures with entries of their own, their grained copies in the pack:
    // lossless they no longer fit, with reduced colours they do.
    std::vector<int> GrainedPack(std::size_t count)
    {
        std::vector<int> pictures = Alone(TImageKind::ikPng, 1000);
        const auto area = [](int i) {
            return FittingDemo().pictures[std::size_t(i)].width * FittingDemo().pictures[std::size_t(i)].height;
        };
        std::sort(pictures.begin(), pictures.end(), [&area](int a, int b) { return area(a) > area(b); });
        pictures.resize(count);
        QDir().mkpath(pack);
        for (const int i : pictures)
            WriteFile(dir, QStringLiteral("pack/") + PackFileNames(session).FileName(i),
                      Grained(FittingDemo().pictures[std::size_t(i)]).Save());
        return pictures;
    }

    // A photograph of picture `index`'s size: smooth shades crossed by a grain, thousands of
    // colours, which only a low quality brings near the size of the demo's drawing.
    static PngPicture Photo(int index, std::uint32_t seed = 0)
    {
        const demo::DemoPicture& p = FittingDemo().pictures[std::size_t(index)];
        return MakePicture(p.width, p.height, [seed](int x, int y) {
            const auto grain = ((std::uint32_t(x) + seed) * 2654435761u ^ std::uint32_t(y) * 2246822519u) >> 29;
            const auto r = std::uint32_t(60 + x + grain) & 0xFF;
            const auto g = std::uint32_t(80 + y + seed * 13) & 0xFF;
            const auto b = std::uint32_t(150 + 60 * std::sin((x + y) * 0.04 + seed)) & 0xFF;
            return 0xFF000000u | b << 16 | g << 8 | r;
        });
    }
    // The PNG stream of `picture` made exactly `length` bytes long by a text chunk: with the
    // colour fix off, a PNG entry's new data is the file byte for byte.
    static QByteArray PngOfLength(const PngPicture& picture, qsizetype length)
    {
        const QByteArray png = picture.Save();
        const qsizetype text = length - png.size() - 12 - 8; // the chunk's frame and keyword
        EXPECT_GE(text, 0);
        const QByteArray data = QByteArrayLiteral("Comment") + '\0' + QByteArray(std::max<qsizetype>(0, text), 'x');
        QByteArray chunk = Be32(static_cast<std::uint32_t>(data.size())) + "tEXt" + data;
        chunk += Be32(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), static_cast<uInt>(chunk.size() - 4))));
        return png.left(png.size() - 12) + chunk + png.right(12);
    }
    static QByteArray Be32(std::uint32_t v)
    {
        const char bytes[]
            = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
        return QByteArray(bytes, 4);
    }
    // A picture as a patched firmware shows it, against the file it was replaced with: with
    // the colour fix off the file is taken in the firmware's channel order.
    void ExpectShown(const std::vector<std::shared_ptr<const PngPicture>>& shown, int picture, const PngPicture& file)
    {
        ASSERT_FALSE(shown.empty()) << Said(lastPatch);
        EXPECT_EQ(shown[std::size_t(picture)]->Rgba(), (session.Options.FixColors ? file : FixPngColors(file)).Rgba())
            << picture;
    }

    QString pack;
    PatchMade lastPatch; // what the last PatchAndApply made or said
};


TEST_F(ThemeLoopTest, AnUnchangedExportComesBackAsNoEditsAndThreeEditedFilesAsThreeReplacements)
{
    // With the colour fix on, as export and replacement mirror each other for every kind.
    session.Options.FixColors = true;
    {
        ExportAll();

        // Nothing edited: every picture that can be replaced is unchanged, and nothing runs.
        const PackReview unchanged = MatchPack(session, pack);
        EXPECT_EQ(unchanged.Count(PackState::WillReplace), 0) << unchanged.TotalsText().toStdString();
        EXPECT_EQ(unchanged.Count(PackState::NotMatched), 0);
        EXPECT_EQ(unchanged.Count(PackState::Unchanged) + unchanged.Count(PackState::KindCannotBeReplaced),
                  session.ImageCount());
        const PackReplaceSummary none = ReplaceFromPack(session, unchanged);
        EXPECT_EQ(none.replaced, 0);
        EXPECT_EQ(none.unchanged, unchanged.Count(PackState::Unchanged));
        ASSERT_TRUE(none.said);
        EXPECT_EQ(none.said->text,
                  QStringLiteral("Replaced 0 of 0 pictures.\n\rFound by content: %1\n\r%1 unchanged, left as they are.")
                      .arg(none.unchanged));
        EXPECT_FALSE(session.HasUnsavedEdits());

        // Three files edited: exactly three replacements, and the patch places and shows them.
        const std::vector<int> edited{Alone(TImageKind::ikPng, 1)[0], Alone(TImageKind::ikPacked, 2)[0],
                                      Alone(TImageKind::ikPacked, 2)[1]};
        for (std::size_t k = 0; k < edited.size(); ++k)
            Edit(edited[k], Flat(edited[k], 0xFF102030u + std::uint32_t(k) * 0x30));
        const PackReview review = MatchPack(session, pack);
        EXPECT_EQ(review.Count(PackState::WillReplace), 3);
        const PackReplaceSummary three = ReplaceFromPack(session, review);
        EXPECT_EQ(three.replaced, 3);
        EXPECT_TRUE(three.unplaced.empty());
        const auto shown = PatchAndApply(QStringLiteral("three.vkp"));
        ASSERT_EQ(shown.size(), std::size_t(session.ImageCount()));
        for (std::size_t k = 0; k < edited.size(); ++k)
            EXPECT_EQ(shown[std::size_t(edited[k])]->Rgba(),
                      Flat(edited[k], 0xFF102030u + std::uint32_t(k) * 0x30).Rgba())
                << edited[k];
        // And once replaced, the same folder is unchanged again.
        EXPECT_EQ(MatchPack(session, pack).Count(PackState::WillReplace), 0);
    }
}

TEST_F(ThemeLoopTest, FittingReducesSinglePicturesToTheSpaceThatPlacesWithAndWithoutDeletions)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    session.Options.FixColors = true;
    session.Options.FitColors = true;
    const int picture = GrainedPack(1)[0];
    const QString file = QDir(pack).filePath(PackFileNames(session).FileName(picture));
    for (const bool withDeletion : {false, true}) {
        SCOPED_TRACE(withDeletion);
        session.DiscardEdits();
        // Under a deleted picture any size is taken, but the space is what it was.
        if (withDeletion)
            session.DeleteImages({{0, SmallestPacked()}}, 1);
        const Outcome replaced = ReplaceImage(session, picture, file);
        ASSERT_TRUE(replaced.changed) << Said(replaced);
        EXPECT_TRUE(session.WorkingImages()[std::size_t(picture)].Fit.has_value());
        EXPECT_TRUE(CheckSpace(session).Places());
        for (const Notice& n : replaced.notices) // what was done is said, and nothing else
            EXPECT_EQ(n.kind, NoticeKind::ReducedToFit) << n.text.toStdString();
        EXPECT_FALSE(!FreeSpace().places);
        const auto shown = PatchAndApply(QStringLiteral("single.vkp"));
        ASSERT_FALSE(shown.empty()) << Said(lastPatch);
        EXPECT_EQ(shown[std::size_t(picture)]->Width(), FittingDemo().pictures[std::size_t(picture)].width);
    }

    // Without fitting the file is taken with a warning that names what it lacks and the edit
    // whose giving up would help; the patch then names it and writes nothing.
    session.Options.FitColors = false;
    session.DiscardEdits();
    session.DeleteImages({{0, SmallestPacked()}}, 1);
    const Outcome replaced = ReplaceImage(session, picture, file);
    ASSERT_TRUE(replaced.changed);
    const SpaceVerdict verdict = CheckSpace(session);
    ASSERT_EQ(verdict.unplaced.size(), 1u);
    const QString label = session.PictureLabel(picture);
    ASSERT_TRUE(replaced.Says(NoticeKind::DoesNotPlace));
    EXPECT_EQ(replaced.notices.back().text,
              QStringLiteral("%1 does not fit the free space: %2 bytes short.\n\rDelete an "
                             "image, reduce colors, or give up the replacement of %1.")
                  .arg(label)
                  .arg(verdict.BytesShort()));
    EXPECT_TRUE(!FreeSpace().places);
    EXPECT_TRUE(PatchAndApply(QStringLiteral("short.vkp")).empty());
    ASSERT_TRUE(lastPatch.Refused(NoticeKind::NotEnoughSpace));
    EXPECT_EQ(lastPatch.refusal->text,
              QStringLiteral("There is no enough free space to replace all images.\r\nEither cancel some of the "
                             "replacements, or delete one or more images to get free space.\r\n%1 does not fit the "
                             "free space: %2 bytes short.\r\nGiving up the replacement of %1 places the others.")
                  .arg(label)
                  .arg(verdict.unplaced[0].bytesShort));
}

TEST_F(ThemeLoopTest, ABatchReducesItsLargestPicturesUntilTheEditsPlace)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    session.Options.FixColors = true;
    const std::vector<int> pictures = GrainedPack(6);
    for (const bool withDeletion : {false, true}) {
        SCOPED_TRACE(withDeletion);
        const auto run = [&](bool fit) {
            session.DiscardEdits();
            session.Options.FitColors = fit;
            if (withDeletion)
                session.DeleteImages({{0, SmallestPacked()}}, 1);
            return ReplaceFromPack(session, MatchPack(session, pack));
        };
        // Without fitting: what does not place is left out, each with what it lacks, and the
        // rest places.
        const PackReplaceSummary plain = run(false);
        EXPECT_TRUE(plain.refusals.empty());
        EXPECT_TRUE(plain.unplaced.empty());
        ASSERT_FALSE(plain.leftOut.empty());
        EXPECT_EQ(plain.replaced, int(pictures.size() - plain.leftOut.size()));
        EXPECT_TRUE(plain.DoneInPart());
        ASSERT_TRUE(plain.said);
        EXPECT_TRUE(plain.said->text.contains(plain.leftOut[0].fileName + QStringLiteral(" \u2192 ")
                                              + session.PictureLabel(plain.leftOut[0].picture)
                                              + QStringLiteral(": does not fit the free space: ")));
        EXPECT_TRUE(CheckSpace(session).Places());
        // With fitting every picture is taken, those too big reduced, and the patch places them all.
        const PackReplaceSummary fitted = run(true);
        EXPECT_EQ(fitted.replaced, int(pictures.size())) << fitted.Text(session).toStdString();
        EXPECT_TRUE(fitted.unplaced.empty()) << fitted.Text(session).toStdString();
        EXPECT_TRUE(CheckSpace(session).Places());
        // The summary names every picture reduced, whether for its entry or for the space, and how far.
        const auto reducedCount = std::count_if(pictures.begin(), pictures.end(), [this](int i) {
            return session.WorkingImages()[std::size_t(i)].Fit.has_value();
        });
        EXPECT_GT(reducedCount, 0);
        ASSERT_EQ(fitted.reduced.size(), std::size_t(reducedCount));
        for (const PackProblem& r : fitted.reduced)
            EXPECT_EQ(r.reason, FitGainDescription(*session.WorkingImages()[std::size_t(r.picture)].Fit));
        const auto shown = PatchAndApply(QStringLiteral("batch.vkp"));
        ASSERT_FALSE(shown.empty()) << Said(lastPatch);
    }
}

TEST_F(ThemeLoopTest, FittingDownToQualityZeroPlacesSinglesAndBatchesInPatchesThePeerApplies)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    session.Options.FixColors = true;
    session.Options.FitColors = true;
    const std::vector<int> pictures = GrainedPack(4);
    for (const int i : pictures)
        Edit(i, Photo(i, std::uint32_t(i)));
    const QString single = QDir(pack).filePath(PackFileNames(session).FileName(pictures[0]));
    for (const bool withDeletion : {false, true}) {
        SCOPED_TRACE(withDeletion);
        const auto start = [&](int lowest) {
            session.DiscardEdits();
            if (withDeletion)
                session.DeleteImages({{0, SmallestPacked()}}, 1);
            session.Options.MinFitQuality = lowest;
        };
        // A photograph places only below the default lowest quality, far below it.
        start(kDefaultMinFitQuality);
        ReplaceImage(session, pictures[0], single);
        EXPECT_FALSE(session.IsChanged(pictures[0]) && CheckSpace(session).Places());
        start(0);
        const Outcome replaced = ReplaceImage(session, pictures[0], single);
        ASSERT_TRUE(replaced.changed) << Said(replaced);
        const std::optional<ColorFit> fit = session.WorkingImages()[std::size_t(pictures[0])].Fit;
        ASSERT_TRUE(fit.has_value());
        EXPECT_LT(fit->quality, 50) << fit->colors;
        ASSERT_TRUE(CheckSpace(session).Places());
        EXPECT_FALSE(PatchAndApply(QStringLiteral("single.vkp")).empty()) << Said(lastPatch);

        // The folder of photographs: every one placed, reduced as far as the set asks.
        start(0);
        const PackReplaceSummary batch = ReplaceFromPack(session, MatchPack(session, pack));
        EXPECT_EQ(batch.replaced, int(pictures.size())) << batch.Text(session).toStdString();
        EXPECT_TRUE(CheckSpace(session).Places());
        EXPECT_FALSE(batch.reduced.empty());
        EXPECT_FALSE(PatchAndApply(QStringLiteral("batch.vkp")).empty()) << Said(lastPatch);
        // Fitted again, the folder gives the same patch byte for byte, whatever order the
        // workers ended in: the patch another build of the program is compared with.
        if (withDeletion) {
            start(0);
            ReplaceFromPack(session, MatchPack(session, pack));
            EXPECT_FALSE(PatchAndApply(QStringLiteral("again.vkp")).empty());
            const QByteArray first = ReadWholeFile(dir.filePath(QStringLiteral("batch.vkp")));
            EXPECT_FALSE(first.isEmpty());
            EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("again.vkp"))), first);
        }
    }
}

TEST_F(ThemeLoopTest, AThemeWithoutDeletionsMovesSizesBetweenEntries)
{
    // The PNG picture with the largest entry of its own gets a tiny picture, and the one
    // with the smallest a picture far larger than its entry, which goes where the large one
    // was. No picture is deleted.
    session.Options.FixColors = false;
    std::vector<int> png = Alone(TImageKind::ikPng, 1000);
    std::sort(png.begin(), png.end(), [](int a, int b) {
        return FittingDemo().pictures[std::size_t(a)].dataSize < FittingDemo().pictures[std::size_t(b)].dataSize;
    });
    const int small = png.front();
    const int large = png.back();
    const std::int32_t smallSize = FittingDemo().pictures[std::size_t(small)].dataSize;
    const std::int32_t largeSize = FittingDemo().pictures[std::size_t(large)].dataSize;
    const qsizetype grown = smallSize + (largeSize - smallSize) / 2;
    ASSERT_GT(grown, smallSize);
    QDir().mkpath(pack);
    const PngPicture tiny = Flat(large, 0xFF204080u);
    const PngPicture big = Flat(small, 0xFF80A040u);
    WriteFile(dir, QStringLiteral("pack/") + PackFileNames(session).FileName(large), tiny.Save());
    WriteFile(dir, QStringLiteral("pack/") + PackFileNames(session).FileName(small), PngOfLength(big, grown));

    const PackReview review = MatchPack(session, pack);
    ASSERT_EQ(review.Count(PackState::WillReplace), 2);
    const PackBudget budget = EstimatePackBudget(session, review);
    ASSERT_TRUE(budget.estimate.Places()) << budget.Text().toStdString();
    const PackReplaceSummary summary = ReplaceFromPack(session, review);
    EXPECT_EQ(summary.replaced, 2) << summary.Text(session).toStdString();
    EXPECT_FALSE(summary.DoneInPart());
    EXPECT_EQ(session.WorkingImages()[std::size_t(small)].NewSize, grown);
    EXPECT_FALSE(!FreeSpace().places);
    const auto shown = PatchAndApply(QStringLiteral("moved.vkp"));
    ExpectShown(shown, small, big);
    ExpectShown(shown, large, tiny);
}

TEST_F(ThemeLoopTest, AnExportedFolderReimportedAfterTwoDeletionsKeepsThemDeleted)
{
    session.Options.FixColors = true;
    ExportAll();
    const std::vector<int> deleted{Alone(TImageKind::ikPacked, 2)[0], Alone(TImageKind::ikPng, 2)[1]};
    session.DeleteImages({{0, deleted[0]}, {1, deleted[1]}}, 2);

    // The files of the deleted pictures are the firmware's own pictures: unchanged, and the
    // pictures stay deleted.
    const PackReview review = MatchPack(session, pack);
    EXPECT_EQ(review.Count(PackState::WillReplace), 0);
    EXPECT_EQ(review.StaysDeleted(), 2);
    for (const PackRow& row : review.rows)
        if (row.picture == deleted[0] || row.picture == deleted[1]) {
            EXPECT_EQ(row.Text(), QStringLiteral("unchanged: stays deleted"));
        }
    const PackReplaceSummary summary = ReplaceFromPack(session, review);
    EXPECT_EQ(summary.replaced, 0);
    ASSERT_TRUE(summary.said);
    EXPECT_EQ(summary.said->text,
              QStringLiteral("Replaced 0 of 0 pictures.\n\rFound by content: %1\n\r%1 unchanged, left as they are; 2 "
                             "of them deleted, which "
                             "stay deleted.")
                  .arg(summary.unchanged));
    for (const int i : deleted)
        EXPECT_TRUE(session.WorkingImages()[std::size_t(i)].Deleted()) << i;

    // The patch shows the empty picture for both and every other picture as it was.
    const auto shown = PatchAndApply(QStringLiteral("deleted.vkp"));
    ASSERT_EQ(shown.size(), std::size_t(session.ImageCount()));
    for (const int i : deleted)
        EXPECT_EQ(shown[std::size_t(i)]->Width(), 1) << i;
    const int kept = Alone(TImageKind::ikPng, 3)[2];
    EXPECT_EQ(shown[std::size_t(kept)]->Rgba(), session.GetImagePicture(kept)->Rgba());
}

TEST_F(ThemeLoopTest, AFileTooBigForAnySpaceIsRefusedAndTheRestIsPatched)
{
    session.Options.FixColors = false;
    const std::vector<int> pictures = Alone(TImageKind::ikPng, 3);
    QDir().mkpath(pack);
    for (const int i : {pictures[0], pictures[1]})
        WriteFile(dir, QStringLiteral("pack/") + PackFileNames(session).FileName(i), Flat(i, 0xFF3050F0u).Save());
    // Larger than every span the entries could give together.
    const qsizetype huge = session.MostDataAnyEntryTakes() + 1;
    WriteFile(dir, QStringLiteral("pack/") + PackFileNames(session).FileName(pictures[2]),
              PngOfLength(Flat(pictures[2], 0xFF000000u), huge));

    const PackReplaceSummary summary = ReplaceFromPack(session, MatchPack(session, pack));
    EXPECT_EQ(summary.replaced, 2);
    ASSERT_EQ(summary.refusals.size(), 1u);
    EXPECT_EQ(summary.refusals[0].picture, pictures[2]);
    EXPECT_EQ(
        summary.refusals[0].reason,
        QStringLiteral("Image is too big, can't replace Image size: %1 Allowed size: %2").arg(huge).arg(huge - 1));
    EXPECT_TRUE(summary.DoneInPart());
    EXPECT_FALSE(session.IsChanged(pictures[2]));
    const auto shown = PatchAndApply(QStringLiteral("rest.vkp"));
    for (const int i : {pictures[0], pictures[1]})
        ExpectShown(shown, i, Flat(i, 0xFF3050F0u));
}

TEST_F(ThemeLoopTest, TheFreeSpaceLineCountsTheSameEditsAlikeHoweverTheyWereMade)
{
    // A batch that replaces two pictures of one entry and two of their own, after a deletion;
    // then the same edits loaded from its project and opened from its patch.
    session.Options.FixColors = false;
    int shared = -1;
    for (std::size_t i = 0; i < FittingDemo().pictures.size() && shared < 0; ++i)
        if (FittingDemo().pictures[i].sharesEntryWith >= 0 && KindOf(FittingDemo().pictures[i].kind).replaceable)
            shared = static_cast<int>(i);
    ASSERT_GE(shared, 0);
    const std::vector<int> alone = Alone(TImageKind::ikPng, 2);
    session.DeleteImages({{0, SmallestPacked()}}, 1);
    QDir().mkpath(pack);
    for (const int i : {shared, alone[0], alone[1]})
        WriteFile(dir, QStringLiteral("pack/") + PackFileNames(session).FileName(i), Flat(i, 0xFF6040A0u).Save());
    ASSERT_EQ(ReplaceFromPack(session, MatchPack(session, pack)).replaced, 3);
    const QString line = FreeSpace().text.split(QStringLiteral("\n\r")).value(2);
    EXPECT_EQ(line, QStringLiteral("Need to replace: 3 images consuming %1 bytes").arg(session.NeedBytes()));

    const QString project = dir.filePath(QStringLiteral("counted.imt"));
    SaveProject(session, project);
    const PatchMade patch = WritePatch(session, dir.filePath(QStringLiteral("counted.vkp")));
    ASSERT_FALSE(patch.vkpFile.isEmpty()) << Said(patch);
    for (const bool fromProject : {true, false}) {
        SCOPED_TRACE(fromProject);
        SessionFixture other;
        other.session.Options = session.Options;
        other.session.OpenFirmware(session.FirmwareFileName());
        ASSERT_TRUE(fromProject ? LoadProject(other.session, project).changed
                                : OpenPatch(other.session, patch.vkpFile).changed);
        EXPECT_EQ(FreeSpaceLineOf(other.session).text.split(QStringLiteral("\n\r")).value(2), line);
    }
}

} // namespace
} // namespace glyphsmith::test
