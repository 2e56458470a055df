#pragma once

#include "demo/DemoFirmware.h"

#include <algorithm>

namespace glyphsmith::test {

// A demo whose pictures are large enough that grained copies of the largest need fitting,
// and the program's copy of it, built at the first call.
inline const demo::DemoOptions kFittingDemoOptions{160, 2 * 1024 * 1024, 7, 7};
inline const demo::DemoFirmware& FittingDemo()
{
    static const demo::DemoFirmware demo = demo::BuildDemoFirmware(kFittingDemoOptions);
    return demo;
}

// A demo picture, made opaque, as a scan or a lossy copy gives it back: every colour off by
// a little grain. Lossless it no longer fits its entry; reduced to a palette it fits and
// looks the same.
inline PngPicture Grained(const demo::DemoPicture& p)
{
    PngPicture picture = demo::DrawDemoPicture(p.artSeed, p.width, p.height, false);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width() * 4; ++x) {
            if (x % 4 == 3) {
                picture.Row(y)[x] = 255;
                continue;
            }
            const int grain = int((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u) >> 31);
            picture.Row(y)[x] = std::uint8_t(std::clamp(int(picture.Row(y)[x]) + grain, 0, 255));
        }
    return picture;
}

// The largest picture of a demo of `kind` with an entry of its own, but for `other`.
inline int LargestDemoPicture(const demo::DemoFirmware& demo, TImageKind kind, int other = -1)
{
    int best = -1;
    for (int i = 0; i < int(demo.pictures.size()); ++i) {
        const demo::DemoPicture& p = demo.pictures[std::size_t(i)];
        const auto area
            = [&demo](int k) { return demo.pictures[std::size_t(k)].width * demo.pictures[std::size_t(k)].height; };
        if (p.kind == kind && p.sharesEntryWith < 0 && i != other && (best < 0 || area(i) > area(best)))
            best = i;
    }
    return best;
}

} // namespace glyphsmith::test
