// "Reduce colors to fit": a replacement too big for its entry reduced to a palette until it
// fits, on the demo firmware; and nothing changed where the option is off or not needed.
#include "../GrainedPicture.h"
#include "../SessionFixture.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/PictureProcessing.h"
#include "core/commands/IconPack.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/SpaceCheck.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// The mean difference of two pictures of one size over every colour channel, 0-255, each
// weighted by its alpha: a transparent pixel's colour is not seen.
double MeanColourDifference(const PngPicture& a, const PngPicture& b)
{
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < 4; ++c) {
                const auto seen = [x, y, c](const PngPicture& p) {
                    const std::uint8_t* px = p.Row(y) + 4 * x;
                    return c == 3 ? double(px[3]) : double(px[c]) * px[3] / 255.0;
                };
                sum += std::abs(seen(a) - seen(b));
            }
    return sum / (4.0 * a.Width() * a.Height());
}

class FitTest : public ::testing::Test, public SessionFixture {
protected:
    void SetUp() override
    {
        GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
        Open(FittingDemo().raw, QStringLiteral("demo_MAIN.raw"));
        session.Options.MinFitQuality = 60;
    }

    static int Largest(TImageKind kind, int other = -1) { return LargestDemoPicture(FittingDemo(), kind, other); }
    QString GrainedFile(int i)
    {
        return PngFile(Grained(FittingDemo().pictures[std::size_t(i)]), QStringLiteral("grained%1.png").arg(i));
    }

    // A folder of grained files for the two largest PNG pictures, which do not place unreduced.
    QString TwoLargestPack(int png, int other)
    {
        const QString pack = dir.filePath(QStringLiteral("pack"));
        QDir().mkpath(pack);
        for (int i : {png, other})
            QFile::copy(GrainedFile(i), pack + QLatin1Char('/') + Original(i).Name + QStringLiteral(".png"));
        return pack;
    }

    QByteArray Patch(const char* name)
    {
        const PatchMade result = WritePatch(session, dir.filePath(QLatin1String(name)));
        EXPECT_FALSE(result.vkpFile.isEmpty()) << Said(result);
        return ReadWholeFile(result.vkpFile);
    }
};


TEST_F(FitTest, ARefusedReplacementFitsWithReducedColoursAndThePatchShowsIt)
{
    // A PNG entry. (The demo's packed entries are too tight for any reduced picture.)
    {
        const int picture = Largest(TImageKind::ikPng);
        ASSERT_GE(picture, 0);
        const QString file = GrainedFile(picture);

        // Taken as it is, it does not fit the free space; reduced, it does.
        session.Options.FitColors = false;
        const Outcome asItIs = ReplaceImage(session, picture, file);
        ASSERT_TRUE(asItIs.changed);
        ASSERT_FALSE(asItIs.notices.empty());
        EXPECT_EQ(asItIs.notices.back().kind, NoticeKind::DoesNotPlace);
        EXPECT_TRUE(asItIs.notices.back().text.startsWith(Original(picture).Name
                                                          + QLatin1String(" does not fit the free space: ")))
            << Said(asItIs);

        session.Options.FitColors = true;
        const ReadyReplacement ready = PrepareImageReplacement(session, picture, file);
        ASSERT_TRUE(ready.ReducedToFit());
        const FitPreview preview = FitPreviewOf(session, picture, ready.prepared);
        const Outcome reduced = ApplyImageReplacement(session, picture, ready.prepared);
        ASSERT_TRUE(reduced.changed) << Said(reduced);
        const TfnImage& fitted = Working(picture);
        ASSERT_TRUE(fitted.Fit.has_value());
        EXPECT_LE(fitted.Fit->colors, 256);
        EXPECT_GE(fitted.Fit->quality, 60);
        EXPECT_LE(fitted.NewData.size() - 12, Original(picture).Size);
        const QString said
            = Original(picture).Name
              + QStringLiteral(": reduced to %1 colors, quality %2").arg(fitted.Fit->colors).arg(fitted.Fit->quality);
        EXPECT_EQ(preview.picture + QLatin1String(": ") + preview.description, said);
        ASSERT_EQ(reduced.notices.size(), 1u) << Said(reduced);
        EXPECT_EQ(reduced.notices[0].kind, NoticeKind::ReducedToFit);
        EXPECT_EQ(reduced.notices[0].text, said);
        EXPECT_EQ(fitted.NewData.at(12 + 25), 3); // the entry's PNG stream keeps the palette

        // The patch passes its check, and the patched firmware shows the picture within the
        // quality chosen: quality 60 and better keeps the mean difference under 6 of 255.
        const QByteArray patched = ApplyVkp(FittingDemo().raw, Patch("fit.vkp"));
        ASSERT_FALSE(patched.isEmpty());
        const ImageTableResult table = ReadImageTable(AsBytes(patched));
        TimArray records = RecordsOf(table.images);
        const auto shown = GetImagePicture(AsBytes(patched), table.info.PicBase, records, picture);
        const PngPicture source = PngPicture::Load(AsBytes(ReadWholeFile(file)));
        ASSERT_EQ(shown->Width(), source.Width());
        EXPECT_LT(MeanColourDifference(*shown, source), 6.0);
    }
}

TEST_F(FitTest, TheUserMayDeclineTheFittedPicture)
{
    session.Options.FitColors = true;
    const int picture = Largest(TImageKind::ikPng);
    ASSERT_TRUE(PrepareImageReplacement(session, picture, GrainedFile(picture)).ReducedToFit());
    const Outcome declined = ReplaceImage(session, picture, GrainedFile(picture), false);
    EXPECT_FALSE(declined.changed);
    EXPECT_FALSE(declined.Refused());
    EXPECT_FALSE(session.IsChanged(picture));
    EXPECT_TRUE(declined.notices.empty()) << Said(declined);
}

TEST_F(FitTest, BelowTheLowestQualityThePictureIsTakenWithWhatItLacksAndTheSmallestSizeReached)
{
    session.Options.FitColors = true;
    session.Options.MinFitQuality = 100;
    const int picture = Largest(TImageKind::ikPng);
    const Outcome replaced = ReplaceImage(session, picture, GrainedFile(picture));
    EXPECT_TRUE(replaced.changed);
    ASSERT_TRUE(replaced.Says(NoticeKind::DoesNotPlace));
    const QString text = replaced.notices.back().text;
    EXPECT_TRUE(text.startsWith(Original(picture).Name + QLatin1String(" does not fit the free space: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("\n\rSmallest size with reduced colors: "))) << text.toStdString();
    EXPECT_TRUE(!FreeSpace().places);
}

TEST_F(FitTest, WhatFittingDidIsKeptByUndoAndRedoAndGoneWithADelete)
{
    session.Options.FitColors = true;
    const int picture = Largest(TImageKind::ikPng);
    ASSERT_TRUE(ReplaceImage(session, picture, GrainedFile(picture)).changed);
    const std::optional<ColorFit> fit = Working(picture).Fit;
    ASSERT_TRUE(fit.has_value());
    ASSERT_TRUE(session.Undo());
    EXPECT_FALSE(session.ShownImages()[std::size_t(picture)].Fit.has_value());
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(Working(picture).Fit, fit);
    session.DeleteImages({{0, picture}}, 1);
    EXPECT_FALSE(Working(picture).Fit.has_value());
}

TEST_F(FitTest, WithTheOptionOffOrNotNeededPatchesAreByteIdentical)
{
    // Under the shared deleted picture every size is accepted: nothing is reduced.
    const auto edit = [this] {
        session.DiscardEdits();
        const QString small
            = PngFile(MakePicture(6, 5, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 40 + y); }),
                      QStringLiteral("small.png"));
        session.DeleteImages({{0, Largest(TImageKind::ikPacked)}}, 1);
        for (int picture : {Largest(TImageKind::ikPng), Largest(TImageKind::ikPacked, Largest(TImageKind::ikPacked))})
            EXPECT_TRUE(ReplaceImage(session, picture, small).changed);
        for (int i = 0; i < session.ImageCount(); ++i)
            EXPECT_FALSE(Working(i).Fit.has_value()) << i;
    };
    session.Options.FitColors = false;
    edit();
    const QByteArray off = Patch("off.vkp");
    session.Options.FitColors = true;
    edit();
    EXPECT_EQ(Patch("on.vkp"), off);
}

TEST_F(FitTest, APackIsReducedAsOneSetUntilItPlaces)
{
    session.Options.FitColors = true;
    const int png = Largest(TImageKind::ikPng);
    const int packed = Largest(TImageKind::ikPng, png);
    const QString pack = TwoLargestPack(png, packed);
    const PackReview review = MatchPack(session, pack);
    ASSERT_EQ(review.Count(PackState::WillReplace), 2);
    // The review's budget: the files' bytes against the free bytes (none yet), and what
    // reducing can save at most: each file too big brought down to its entry's size.
    const PackBudget budget = EstimatePackBudget(session, review);
    std::int64_t files = 0, saving = 0;
    for (int i : {png, packed}) {
        const std::int64_t bytes
            = QFileInfo(pack + QLatin1Char('/') + Original(i).Name + QStringLiteral(".png")).size();
        files += bytes;
        saving += std::max<std::int64_t>(0, bytes - Original(i).Size);
    }
    EXPECT_EQ(budget.newBytes, files);
    EXPECT_EQ(budget.freeBytes, 0);
    ASSERT_TRUE(budget.fitSaving.has_value());
    EXPECT_EQ(*budget.fitSaving, saving);
    EXPECT_GT(saving, 0);
    EXPECT_EQ(budget.Text(),
              QStringLiteral("New data: about %1 bytes; free: 0 bytes\nReducing colors to fit saves up to %2 bytes")
                  .arg(files)
                  .arg(saving));
    // Both taken, as a set: reduced as far as the space asks, and the patch places them.
    const PackReplaceSummary summary = ReplaceFromPack(session, review);
    EXPECT_EQ(summary.replaced, 2) << summary.Text(session).toStdString();
    EXPECT_TRUE(summary.leftOut.empty());
    EXPECT_EQ(summary.reduced.size(), 1u); // the other fits as it is
    EXPECT_TRUE(CheckSpace(session).Places());
    EXPECT_FALSE(Patch("pack.vkp").isEmpty());
}

TEST_F(FitTest, AFileOfALaterFolderIsTheOneFittedWhereAnEarlierFolderReplacedTheSamePicture)
{
    session.Options.FitColors = true;
    const int png = Largest(TImageKind::ikPng);
    const int other = Largest(TImageKind::ikPng, png);
    const QString first = TwoLargestPack(png, other);
    // The later folder's file for the same picture: the grained picture with its colours
    // turned over, as large and as far from the first file as a picture gets.
    PngPicture later = Grained(FittingDemo().pictures[std::size_t(png)]);
    for (int y = 0; y < later.Height(); ++y)
        for (int x = 0; x < later.Width() * 4; ++x)
            if (x % 4 != 3)
                later.Row(y)[x] = std::uint8_t(255 - later.Row(y)[x]);
    const QString second = dir.filePath(QStringLiteral("later"));
    QDir().mkpath(second);
    QFile file(second + QLatin1Char('/') + Original(png).Name + QStringLiteral(".png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(later.Save());
    file.close();

    PackBatch batch(session);
    batch.Replace(MatchPack(session, first));
    batch.Replace(MatchPack(session, second));
    const PackReplaceSummary summary = batch.Finish(10);
    ASSERT_FALSE(summary.reduced.empty()) << summary.Text(session).toStdString();
    // The picture shows the later file, reduced, in the verified patch.
    const auto shown = ShownPictures(ApplyVkp(FittingDemo().raw, Patch("later.vkp")));
    ASSERT_EQ(shown.size(), std::size_t(session.ImageCount()));
    const PngPicture earlier = PngPicture::Load(AsBytes(ReadWholeFile(GrainedFile(png))));
    EXPECT_LT(MeanColourDifference(*shown[std::size_t(png)], later),
              MeanColourDifference(*shown[std::size_t(png)], earlier));
}

TEST_F(FitTest, AStopWhileTheSetIsFittedReducesNothingAndLeavesOutWhatDoesNotPlace)
{
    session.Options.FitColors = true;
    const int png = Largest(TImageKind::ikPng);
    const int other = Largest(TImageKind::ikPng, png);
    const QString pack = TwoLargestPack(png, other);
    // Stopped once the first picture's reductions are measured.
    host.stopWhen = [this] {
        return !host.steps.isEmpty() && host.steps.back().startsWith(QStringLiteral("Reducing colors to fit: 1 of"));
    };
    const PackReplaceSummary summary = ReplaceFromPack(session, MatchPack(session, pack));
    EXPECT_TRUE(summary.stopped);
    EXPECT_TRUE(summary.reduced.empty());
    for (int i : {png, other})
        EXPECT_FALSE(Working(i).Fit.has_value()) << i;
    // Unreduced, the two do not place together: one is left out, and the summary says so.
    EXPECT_EQ(summary.replaced, 1);
    EXPECT_EQ(summary.leftOut.size(), 1u);
    EXPECT_TRUE(CheckSpace(session).Places());
    ASSERT_TRUE(summary.said);
    EXPECT_TRUE(summary.said->text.startsWith(QStringLiteral("Stopped after 2 of 2 pictures; 1 replaced.")))
        << summary.said->text.toStdString();
}

TEST(FitPackedTest, APackedEntryIsFittedThroughAPaletteAndStoredAsRgbaAgain)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    // Four flat colours with a grain of one step: lossless the grain costs most of the
    // packed data; reduced to a few colours it packs to far less.
    const auto grained = [](int x, int y) {
        const std::uint32_t base = (x < 12) == (y < 12) ? 0xFF2060A0u : 0xFFE0A040u;
        return base + ((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u) >> 31) * 0x010101u;
    };
    const PngPicture picture = MakePicture(24, 24, grained);
    const auto lossless = static_cast<int>(PackPicture(picture).size());
    const int limit = lossless / 2;
    SessionFixture f;
    f.Open(BuildTableFirmware({HeadedEntry(24, 24, 0x5A, StoredZlibStream(limit))}, {{0x1000, 0}}).bytes);
    f.session.Options.FitColors = true;
    f.session.Options.MinFitQuality = 60;
    const QString file = f.PngFile(picture);

    const Outcome replaced = ReplaceImage(f.session, 0, file);
    ASSERT_TRUE(replaced.changed) << Said(replaced);
    const TfnImage& fitted = f.Working(0);
    ASSERT_TRUE(fitted.Fit.has_value());
    EXPECT_LE(fitted.Fit->colors, 16);
    EXPECT_LE(fitted.NewData.size() - 12, limit);
    EXPECT_EQ(fitted.Kind, TImageKind::ikPacked);
    // The packed entry decodes to the picture within the quality chosen.
    const auto shown = f.session.GetNewImagePicture(0);
    ASSERT_EQ(shown->Width(), 24);
    EXPECT_LT(MeanColourDifference(*shown, picture), 2.0);
}

} // namespace
} // namespace glyphsmith::test
