// The least size of a new entry is a true lower bound: never above what the picture tools
// really make, whatever the picture, or a replacement would be refused that fits.
#include "../Fixtures.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/LeastEntrySize.h"
#include "core/codec/Replacement.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

TEST(LeastEntrySizeTest, NoPreparationMakesAnEntrySmallerThanTheBound)
{
    std::uint32_t seed = 7;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const struct {
        const char* what;
        PngPicture picture;
    } pictures[] = {
        {"one colour", MakePicture(64, 64, [](int, int) { return 0xFF3060C0u; })},
        {"two colours", MakePicture(64, 64, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; })},
        {"sixteen colours",
         MakePicture(64, 64, [](int x, int y) { return 0xFF000000u | std::uint32_t((x ^ y) & 15) * 0x111111u; })},
        {"grey levels",
         MakePicture(64, 64, [](int x, int y) { return 0xFF000000u | std::uint32_t((x * 4 + y) & 255) * 0x010101u; })},
        {"a photo", MakePicture(64, 64, [&](int, int) { return 0xFF000000u | noise(); })},
        {"see-through",
         MakePicture(48, 48, [](int x, int y) { return std::uint32_t(x * 5) << 24 | std::uint32_t(y * 5) << 8; })},
        {"see-through grey", MakePicture(48, 48, [](int x, int) { return std::uint32_t(x * 5) << 24 | 0x404040u; })},
    };
    const QTemporaryDir dir;
    const PictureToolPaths tools = PictureToolPaths::Find(dir.path()); // the system's own tools
    for (const auto& [what, picture] : pictures) {
        const QString file = WriteFile(dir, QStringLiteral("p.png"), picture.Save());
        for (const TImageKind kind : {TImageKind::ikPng, TImageKind::ikPacked}) {
            // Reduced colours leave an opaque picture a bound of a bit a pixel; one with
            // transparency keeps its alpha channel, and its bound, when reduced.
            for (const bool fit : {false, true}) {
                if (fit && !picture.HasTransparentPixels())
                    continue;
                ReplacementRequest request{file, kind, kind, true, tools, {}, {}};
                if (fit) // a target no reduction reaches, in a few quality ranges
                    request.fit = FitRequest{kind, std::nullopt, 1, 85};
                const PreparedReplacement prepared = PrepareReplacement(request);
                ASSERT_FALSE(prepared.failure) << what << ": " << prepared.failure->toStdString();
                const std::int64_t made = EntryData(kind, prepared.bytes).size();
                EXPECT_LE(LeastEntryDataBytes(picture, kind, fit), made)
                    << what << (kind == TImageKind::ikPng ? " as PNG" : " packed") << (fit ? ", fitted" : "");
            }
        }
    }
}

TEST(LeastEntrySizeTest, APhotoIsBoundedByItsPixelsAndASmallPaletteByItsColours)
{
    std::uint32_t seed = 3;
    const PngPicture photo = MakePicture(2000, 1000, [&seed](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return 0xFF000000u | (seed >> 8);
    });
    // Three bytes a pixel, a fifth of the way down the rows: what a phone's entry of a few
    // kilobytes could never hold.
    EXPECT_GT(LeastEntryDataBytes(photo, TImageKind::ikPng, false), 5000);
    EXPECT_GT(LeastEntryDataBytes(photo, TImageKind::ikPacked, true), 7500);
    // Colours that may be reduced leave it one bit a pixel.
    EXPECT_LT(LeastEntryDataBytes(photo, TImageKind::ikPng, true), 400);
}

} // namespace
} // namespace glyphsmith::test
