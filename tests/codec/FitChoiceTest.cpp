// "Reduce colors to fit" over a set: which pictures are reduced, and how far, for the least
// loss to the eye; first on options given, then on pictures reduced by the real tool.
#include "Fixtures.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/FitChoice.h"
#include "core/codec/Fitting.h"

#include <cmath>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// Space as a number of bytes the set must keep within.
SetSpaceCheck Within(std::int64_t room, int* asked = nullptr)
{
    return [room, asked](const std::vector<std::int64_t>& bytes) {
        if (asked)
            ++*asked;
        std::int64_t total = 0;
        for (const std::int64_t b : bytes)
            total += b;
        return std::max<std::int64_t>(0, total - room);
    };
}

// Space as blocks, each picture taking one block of its own, the largest the smallest that
// holds it: placing is not a sum of bytes.
SetSpaceCheck Blocks(std::vector<std::int64_t> blocks)
{
    return [blocks](std::vector<std::int64_t> bytes) {
        std::sort(bytes.rbegin(), bytes.rend());
        std::vector<std::int64_t> left = blocks;
        std::int64_t lacking = 0;
        for (const std::int64_t b : bytes) {
            auto best = left.end();
            for (auto it = left.begin(); it != left.end(); ++it)
                if (*it >= b && (best == left.end() || *it < *best))
                    best = it;
            if (best == left.end())
                lacking += b;
            else
                left.erase(best);
        }
        return lacking;
    };
}

// A photograph loses little for the bytes it gives; an icon of fine lines breaks up.
const FitCandidate kPhoto{10000, {{-1, 5000, 0}, {90, 3000, 0.5}, {70, 2000, 1.0}}};
const FitCandidate kIcon{1000, {{-1, 6000, 0}, {90, 3000, 20}, {70, 2000, 40}}};

TEST(FitChoiceTest, TheBytesAreFreedWhereTheyCostTheEyeLeast)
{
    struct Case {
        const char* what;
        std::vector<FitCandidate> set;
        SetSpaceCheck check;
        std::vector<std::size_t> option;
        bool places;
    };
    // A transparent icon whose 90 costs it less than the photo's first step, for the bytes.
    const FitCandidate transparentIcon{1000, {{-1, 2500, 0}, {90, 1500, 1.0}, {70, 1200, 30}}};
    // An option that saves less than another at a greater loss is never taken.
    const FitCandidate beaten{10000, {{-1, 5000, 0}, {95, 4500, 2.0}, {90, 3000, 0.5}}};
    const std::vector<Case> cases{
        {"it places as it is", {kPhoto, kIcon}, Within(11000), {0, 0}, true},
        // The icon is the larger: reducing the largest first would break it up.
        {"the photo gives the bytes, the icon stays", {kPhoto, kIcon}, Within(9000), {1, 0}, true},
        {"as far as needed", {kPhoto, kIcon}, Within(8000), {2, 0}, true},
        {"the least loss of two", {kPhoto, kIcon}, Within(5000), {2, 1}, true},
        // The worst loss first: the photo's half point rather than the transparent icon's whole
        // one, though that would cost fewer pixels.
        {"the least worst loss", {kPhoto, kIcon, transparentIcon}, Within(12500), {1, 0, 0}, true},
        // Within the least worst loss, the least over the set.
        {"the transparent icon within the bound", {kPhoto, kIcon, transparentIcon}, Within(10500), {1, 0, 1}, true},
        {"a beaten option", {beaten}, Within(4600), {2}, true},
        {"every smallest and still short", {kPhoto, kIcon}, Within(1000), {2, 2}, false},
        // The photo's cheap steps do not make room for the icon, which needs a block of its
        // own: the icon is reduced, and the photo's steps are taken back.
        {"a reduction that did not help is taken back", {kPhoto, kIcon}, Blocks({5500, 3100}), {0, 1}, true},
        {"nothing to choose from", {}, Within(0), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FitChoice choice = ChooseLeastLoss(c.set, c.check);
        EXPECT_EQ(choice.option, c.option);
        EXPECT_EQ(choice.places, c.places);
    }
}

TEST(FitChoiceTest, TheSpaceIsAskedOnceTheReductionsSavedWhatItLacked)
{
    // Ten photographs, each giving 1000 bytes a step: 4000 lacking takes four steps, asked
    // about once they saved it.
    std::vector<FitCandidate> set(10, FitCandidate{100, {{-1, 3000, 0}, {90, 2000, 1}, {70, 1000, 2}}});
    int asked = 0;
    const FitChoice choice = ChooseLeastLoss(set, Within(26000, &asked));
    EXPECT_TRUE(choice.places);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < set.size(); ++i)
        total += set[i].options[choice.option[i]].bytes;
    EXPECT_EQ(total, 26000);
    EXPECT_DOUBLE_EQ(WeightedLoss(set, choice.option), 4 * 100.0);
    // The bounds on the worst loss halved, then the steps and each of them tried back once.
    EXPECT_LE(asked, 12);
}

// Pictures as the phone's themes have them, reduced by the real tool.
PngPicture SmoothPhoto(int w, int h)
{
    return MakePicture(w, h, [](int x, int y) {
        const auto grain = (std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u) >> 30;
        return 0xFF000000u | std::uint32_t(150 + 60 * std::sin((x + y) * 0.04)) << 16 | (80u + std::uint32_t(y)) << 8
               | (60u + std::uint32_t(x) + grain);
    });
}
PngPicture LinedIcon(int side, bool transparent)
{
    return MakePicture(side, side, [side, transparent](int x, int y) {
        const double d = std::hypot(x - side / 2.0, y - side / 2.0);
        const auto ring = std::uint32_t(std::clamp(255.0 * std::abs(std::sin(d * 0.9)), 0.0, 255.0));
        const std::uint32_t alpha = transparent ? std::uint32_t(std::clamp(255.0 - d * 14, 0.0, 255.0)) : 255u;
        return alpha << 24 | (ring / 2) << 16 | (255 - ring) << 8 | ring;
    });
}

TEST(FitChoiceTest, OnRealPicturesTheChoiceLosesLessThanReducingTheLargestFirst)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", "pngcrush");
    ToolReport report;
    PictureTools tools(PictureToolPaths::Find({}), report);
    TempPngFolder temp;
    const std::vector<PngPicture> pictures{SmoothPhoto(96, 96), LinedIcon(40, false), LinedIcon(40, true)};
    std::vector<FitCandidate> set;
    for (const PngPicture& picture : pictures) {
        const QByteArray png = picture.Save();
        FitCandidate c{std::int64_t(picture.Width()) * picture.Height(), {{-1, png.size(), 0}}};
        for (const FitOption& o : MeasureReductions({TImageKind::ikPng, std::nullopt, 0, 0}, png, OptionQualities(0),
                                                    false, tools, report, temp))
            c.options.push_back(o);
        ASSERT_GT(c.options.size(), 2u);
        set.push_back(c);
    }
    ASSERT_TRUE(report.failures.empty());
    std::int64_t asIs = 0;
    for (const FitCandidate& c : set)
        asIs += c.options[0].bytes;
    // A third of what the set holds must go.
    const std::int64_t room = asIs - asIs / 3;
    const FitChoice choice = ChooseLeastLoss(set, Within(room));
    ASSERT_TRUE(choice.places);

    // The largest first, each as far as the set asks (as the batch reduced before).
    std::vector<std::size_t> largest(set.size(), 0);
    std::vector<std::size_t> order{0, 1, 2};
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return set[a].options[0].bytes > set[b].options[0].bytes; });
    const auto total = [&](const std::vector<std::size_t>& option) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < set.size(); ++i)
            sum += set[i].options[option[i]].bytes;
        return sum;
    };
    for (const std::size_t i : order)
        for (std::size_t k = 1; k < set[i].options.size() && total(largest) > room; ++k)
            largest[i] = k;
    ASSERT_LE(total(largest), room);
    // The icons of few colours lose nothing at a full palette; the largest reduced first goes on
    // down to where its lines break up.
    EXPECT_LT(WeightedLoss(set, choice.option), WeightedLoss(set, largest));
    EXPECT_LE(total(choice.option), room);
}

} // namespace
} // namespace glyphsmith::test
