// "Reduce colors to fit" on one picture: the search on the quality, the loss measured on what
// the entry shows, and the real pngquant reaching the lowest quality asked.
#include "Fixtures.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/Fitting.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

struct SearchCase {
    const char* what;
    int floor;
    std::int64_t target;
    std::function<std::optional<QualityProbe>(int)> curve;
    std::optional<int> found;
    std::vector<int> asked; // the qualities the search runs the tool at, in order
};

// An entry that grows by 100 bytes a quality point, the palette full at `full`.
std::function<std::optional<QualityProbe>(int)> Rising(int full = 100)
{
    return [full](int q) {
        const int reached = std::min(q, full);
        return std::optional<QualityProbe>(QualityProbe{1000 + 100 * reached, reached});
    };
}

TEST(SearchQualityTest, FindsTheHighestQualityThatReachesTheTargetInAFewRuns)
{
    const std::vector<SearchCase> cases{
        {"the best quality fits: one run", 0, 20000, Rising(), 100, {100}},
        {"halved down to the target", 0, 6000, Rising(), 50, {100, 0, 50}},
        {"to the quality point", 0, 7777, Rising(), 67, {100, 0, 50, 75, 62, 68, 65, 66, 67}},
        // Above the quality a full palette reached every run gives that palette: none is asked.
        {"a full palette", 0, 9000, Rising(88), 80, {100, 0, 44, 66, 77, 83, 80}},
        {"within 2% of the target is near enough", 0, 6100, Rising(), 50, {100, 0, 50}},
        {"not even the floor reaches it", 60, 6000, Rising(), std::nullopt, {100, 60}},
        {"the floor is the only quality that reaches it", 60, 7000, Rising(), 60, {100, 60}},
        {"the floor itself is 100", 100, 6000, Rising(), std::nullopt, {100}},
        {"the tool cannot keep the floor",
         30,
         6000,
         [](int q) {
             return std::optional<QualityProbe>(QualityProbe{kNoReduction, q});
         },
         std::nullopt,
         {100, 30}},
        {"a tool that fails ends the search",
         0,
         7777,
         [](int q) { return q == 50 ? std::nullopt : Rising()(q); },
         std::nullopt,
         {100, 0, 50}},
        // Sizes that do not fall with the quality: what is found still reaches the target.
        {"an entry larger at a lower quality",
         0,
         6000,
         [](int q) {
             return std::optional<QualityProbe>(QualityProbe{q == 50 ? 9000 : 1000 + 100 * q, q});
         },
         49,
         {100, 0, 50, 25, 37, 43, 46, 48, 49}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> asked;
        const std::optional<int> found = SearchQuality(c.floor, c.target, [&](int q) {
            asked.push_back(q);
            return c.curve(q);
        });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(asked, c.asked);
        if (found) {
            EXPECT_LE(c.curve(*found)->size, c.target);
        }
    }
}

TEST(PictureLossTest, ColoursCountAsFarAsTheyAreSeenAndTheAlphaCountsAsItIs)
{
    // Two pixels; the second stays the same.
    const auto two = [](std::uint32_t first) {
        return MakePicture(2, 1, [first](int x, int) { return x == 0 ? first : 0xFF336699u; });
    };
    struct Case {
        const char* what;
        std::uint32_t source, shown; // the first pixel, 0xAABBGGRR
        double loss;
    };
    const Case cases[]{
        {"the same", 0xFF102030u, 0xFF102030u, 0},
        {"opaque red off by 80", 0xFF000000u | 200, 0xFF000000u | 120, std::sqrt(80.0 * 80 / 8)},
        {"half seen, off by 100", 0x80000000u | 200, 0x80000000u | 100, std::sqrt(std::pow(100 * 128 / 255.0, 2) / 8)},
        {"not seen at all", 0x00FFFFFFu, 0x00000000u, 0},
        {"made transparent", 0xFF000000u, 0x00000000u, std::sqrt(255.0 * 255 / 8)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PictureLoss(two(c.source), two(c.shown)), c.loss, 1e-9) << c.what;
}

// A photograph's worth of colours: smooth shades crossed by a fine grain. With a full palette
// it keeps quality 90; it takes 2 colours at quality 0.
PngPicture Photo(int w, int h)
{
    return MakePicture(w, h, [](int x, int y) {
        const auto grain = (std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u) >> 30;
        const std::uint32_t r = 60 + std::uint32_t(x) + grain;
        const std::uint32_t g = 80 + std::uint32_t(y);
        const auto b = std::uint32_t(150 + 60 * std::sin((x + y) * 0.04));
        return 0xFF000000u | b << 16 | g << 8 | r;
    });
}

TEST(FitToSizeTest, TheLowestQualityIsReachedAndKeptWithTheLossOfWhatTheEntryShows)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    const QByteArray source = Photo(96, 96).Save();
    ToolReport report;
    PictureTools tools(PictureToolPaths::Find({}), report);
    TempPngFolder temp;
    // The space takes the photo only reduced to quality 15 or so, far below the old ladder's
    // last range (0-50).
    QTemporaryDir dir;
    const QString low = WriteFile(dir, QStringLiteral("low.png"), source);
    ASSERT_TRUE(tools.ReduceColors(low, {0, 15}));
    const std::int64_t target = QFile(low).size();
    for (const TImageKind kind : {TImageKind::ikPng, TImageKind::ikPacked}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::int64_t space = kind == TImageKind::ikPng ? target : EntryData(kind, ReadWholeFile(low)).size();
        const FitRequest fit{kind, std::nullopt, space, 0};
        const FitOutcome reached = FitToSize(fit, source, source, true, tools, report, temp);
        ASSERT_TRUE(reached.bytes) << report.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(reached.fellShort);
        EXPECT_LE(EntryData(kind, *reached.bytes).size(), space);
        ASSERT_TRUE(reached.fit);
        EXPECT_LT(reached.fit->quality, 50);
        // The loss is that of the picture the entry shows, against the source.
        const PngPicture shown = PngPicture::Load(AsBytes(*reached.bytes), PngPicture::Transparency::Expand);
        EXPECT_NEAR(reached.fit->Loss(), PictureLoss(PngPicture::Load(AsBytes(source)), shown), 1e-6);
        EXPECT_GT(reached.fit->Loss(), 0);

        // A floor above what the space takes is kept: the smallest reduction is what it reached.
        const FitOutcome kept = FitToSize({kind, std::nullopt, space, 60}, source, source, true, tools, report, temp);
        EXPECT_TRUE(kept.fellShort);
        ASSERT_TRUE(kept.smallestSize);
        EXPECT_GT(*kept.smallestSize, space);
    }
    EXPECT_TRUE(report.failures.empty());
}

TEST(FitToSizeTest, APictureCostsAFewRunsOfTheTool)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    GLYPHSMITH_SKIP_STAND_IN_TOOLS();
    // pngquant with every run noted.
    QTemporaryDir dir;
    PictureToolPaths paths = PictureToolPaths::Find({});
    const QString runs = dir.filePath(QStringLiteral("runs"));
    const QString counting = dir.filePath(QStringLiteral("pngquant"));
    WriteStandInTool(counting, "echo run >> '" + runs.toUtf8() + "'\nexec '" + paths.pngquant.toUtf8() + "' \"$@\"\n");
    paths.pngquant = counting;
    ToolReport report;
    PictureTools tools(paths, report);
    TempPngFolder temp;
    const QByteArray source = Photo(96, 96).Save();
    const std::int64_t lossless = EntryData(TImageKind::ikPng, source).size();
    for (const int floor : {0, 60}) {
        QFile::remove(runs);
        const FitOutcome fitted = FitToSize({TImageKind::ikPng, std::nullopt, lossless / 4, floor}, source, source,
                                            true, tools, report, temp);
        EXPECT_TRUE(fitted.bytes || fitted.fellShort);
        const auto count = ReadWholeFile(runs).count("run");
        // The best quality and the floor, then a few halvings (a ladder of ranges ran 11 times).
        EXPECT_GE(count, 2) << floor;
        EXPECT_LE(count, 9) << floor;
    }
}

} // namespace
} // namespace glyphsmith::test
