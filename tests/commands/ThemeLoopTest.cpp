// The loop a theme author runs: every picture exported as a pack, a few files edited, the
// folder replaced, the patch made, applied and read back. Unchanged files are no edits,
// every accepted edit places, and fitting aims at the free space, with and without
// deletions, in single replacements and in batches.
#include "../GrainedPicture.h"
#include "../SessionFixture.h"
#include "PeerReader.h"
#include "core/codec/EntryDecoder.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/SpaceCheck.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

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
        const std::optional<PackExportResult> written = ExportPack(session, all, pack, session.Options.FixColors);
        ASSERT_TRUE(written);
        ASSERT_TRUE(written->failures.isEmpty());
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
    // array when no patch was written.
    std::vector<std::shared_ptr<const PngPicture>> PatchAndApply(const QString& name)
    {
        host.saveAnswers = {dir.filePath(name)};
        const MakePatchResult result = MakeVkpPatch(session);
        if (result.vkpFile.isEmpty())
            return {};
        EXPECT_TRUE(result.verifyError.isEmpty());
        const QByteArray vkp = ReadWholeFile(result.vkpFile);
        const QByteArray patched = ApplyVkp(FittingDemo().raw, vkp);
        EXPECT_FALSE(patched.isEmpty());
#ifndef Q_OS_WIN // the peer is a node package of the build machine (tests/peer)
        const QList<QJsonObject> peer = ReadWithPeer({vkp});
        EXPECT_TRUE(peer.size() == 1 && ApplyAsThePeerReads(FittingDemo().raw, peer[0]) == patched);
#endif
        ImageTableResult table = ReadImageTable(AsBytes(patched));
        std::vector<std::shared_ptr<const PngPicture>> shown;
        for (int i = 0; i < static_cast<int>(table.images.size()); ++i)
            shown.push_back(GetImagePicture(AsBytes(patched), table.info.PicBase, table.images, i));
        return shown;
    }
    // The first pictures of `kind` with an entry of their own that no other picture shares.
    static std::vector<int> Alone(TImageKind kind, std::size_t count)
    {
        std::vector<bool> shared(FittingDemo().pictures.size(), false);
        for (const demo::DemoPicture& p : FittingDemo().pictures)
            if (p.sharesEntryWith >= 0)
                shared[static_cast<std::size_t>(p.sharesEntryWith)] = true;
        std::vector<int> found;
        for (std::size_t i = 0; i < FittingDemo().pictures.size() && found.size() < count; ++i)
            if (FittingDemo().pictures[i].kind == kind && FittingDemo().pictures[i].sharesEntryWith < 0 && !shared[i])
                found.push_back(static_cast<int>(i));
        return found;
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

    QString pack;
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
        host.messages.clear();
        const PackReplaceSummary none = ReplaceFromPack(session, unchanged);
        EXPECT_EQ(none.replaced, 0);
        EXPECT_EQ(none.unchanged, unchanged.Count(PackState::Unchanged));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text,
                  QStringLiteral("Replaced 0 of 0 pictures.\n\r%1 unchanged, left as they are.").arg(none.unchanged));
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
        session.ClearFirmware();
        // Under a deleted picture any size is taken, but the space is what it was.
        if (withDeletion)
            session.DeleteImages({{0, SmallestPacked()}}, 1);
        host.messages.clear();
        ASSERT_TRUE(ReplaceImage(session, picture, file)) << host.LastMessageText().toStdString();
        EXPECT_TRUE(session.WorkingImages[std::size_t(picture)].Fit.has_value());
        EXPECT_TRUE(CheckSpace(session).Places());
        EXPECT_TRUE(host.messages.empty()) << host.LastMessageText().toStdString();
        EXPECT_FALSE(host.freeSpaceRed);
        const auto shown = PatchAndApply(QStringLiteral("single.vkp"));
        ASSERT_FALSE(shown.empty()) << host.LastMessageText().toStdString();
        EXPECT_EQ(shown[std::size_t(picture)]->Width(), FittingDemo().pictures[std::size_t(picture)].width);
    }

    // Without fitting, under the deleted picture, the file is taken with a warning; the patch
    // then names the picture that does not place and the bytes it lacks.
    session.Options.FitColors = false;
    session.ClearFirmware();
    session.DeleteImages({{0, SmallestPacked()}}, 1);
    host.messages.clear();
    ASSERT_TRUE(ReplaceImage(session, picture, file));
    const SpaceVerdict verdict = CheckSpace(session);
    ASSERT_FALSE(verdict.Places());
    EXPECT_EQ(host.LastMessageText(), QStringLiteral("The new image fits its entry but not the free space: %1 bytes "
                                                     "short. Delete an image or reduce colors.")
                                          .arg(verdict.BytesShort()));
    EXPECT_TRUE(host.freeSpaceRed);
    EXPECT_TRUE(PatchAndApply(QStringLiteral("short.vkp")).empty());
    EXPECT_EQ(host.LastMessageText(),
              QStringLiteral("There is no enough free space to replace all images.\r\nEither cancel some of the "
                             "replacements, or delete one or more images to get free space.\r\n%1 does not place: "
                             "%2 bytes short.")
                  .arg(session.PictureLabel(picture))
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
            session.ClearFirmware();
            session.Options.FitColors = fit;
            if (withDeletion)
                session.DeleteImages({{0, SmallestPacked()}}, 1);
            host.messages.clear();
            return ReplaceFromPack(session, MatchPack(session, pack));
        };
        // Without fitting: refused by the size rule, or (under the deleted picture) taken and
        // named as not placing.
        const PackReplaceSummary plain = run(false);
        EXPECT_GT(plain.refusals.size() + plain.unplaced.size(), 0u);
        if (withDeletion) {
            EXPECT_FALSE(plain.unplaced.empty());
            EXPECT_TRUE(host.messages.back().text.contains(
                QStringLiteral("The new image fits its entry but not the free space: %1 bytes short.")
                    .arg(plain.bytesShort)));
        }
        // With fitting every picture is taken, those too big reduced, and the patch places them all.
        const PackReplaceSummary fitted = run(true);
        EXPECT_EQ(fitted.replaced, int(pictures.size())) << host.LastMessageText().toStdString();
        EXPECT_TRUE(fitted.unplaced.empty()) << host.LastMessageText().toStdString();
        EXPECT_TRUE(CheckSpace(session).Places());
        // The summary names every picture reduced, whether for its entry or for the space, and how far.
        const auto reducedCount = std::count_if(pictures.begin(), pictures.end(), [this](int i) {
            return session.WorkingImages[std::size_t(i)].Fit.has_value();
        });
        EXPECT_GT(reducedCount, 0);
        ASSERT_EQ(fitted.reduced.size(), std::size_t(reducedCount));
        for (const PackProblem& r : fitted.reduced)
            EXPECT_EQ(r.reason, FitGainDescription(*session.WorkingImages[std::size_t(r.picture)].Fit));
        const auto shown = PatchAndApply(QStringLiteral("batch.vkp"));
        ASSERT_FALSE(shown.empty()) << host.LastMessageText().toStdString();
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
            session.ClearFirmware();
            if (withDeletion)
                session.DeleteImages({{0, SmallestPacked()}}, 1);
            session.Options.MinFitQuality = lowest;
            host.messages.clear();
        };
        // A photograph places only below the default lowest quality, far below it.
        start(kDefaultMinFitQuality);
        ReplaceImage(session, pictures[0], single);
        EXPECT_FALSE(session.IsChanged(pictures[0]) && CheckSpace(session).Places());
        start(0);
        ASSERT_TRUE(ReplaceImage(session, pictures[0], single)) << host.LastMessageText().toStdString();
        const std::optional<ColorFit> fit = session.WorkingImages[std::size_t(pictures[0])].Fit;
        ASSERT_TRUE(fit.has_value());
        EXPECT_LT(fit->quality, 50) << fit->colors;
        ASSERT_TRUE(CheckSpace(session).Places());
        EXPECT_FALSE(PatchAndApply(QStringLiteral("single.vkp")).empty()) << host.LastMessageText().toStdString();

        // The folder of photographs: every one placed, reduced as far as the set asks.
        start(0);
        const PackReplaceSummary batch = ReplaceFromPack(session, MatchPack(session, pack));
        EXPECT_EQ(batch.replaced, int(pictures.size())) << host.LastMessageText().toStdString();
        EXPECT_TRUE(CheckSpace(session).Places());
        EXPECT_FALSE(batch.reduced.empty());
        EXPECT_FALSE(PatchAndApply(QStringLiteral("batch.vkp")).empty()) << host.LastMessageText().toStdString();
    }
}

} // namespace
} // namespace glyphsmith::test
