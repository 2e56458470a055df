#pragma once

// What the demo firmwares share of their making: the random numbers they are drawn from, and
// the layout of a firmware around its image table.

#include "DemoFirmware.h"
#include "FirmwareWriter.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace glyphsmith::demo {

// Small, fast and the same on every platform, so every build makes the same demo.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed)
    {
    }
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    std::uint8_t NonZeroByte() { return static_cast<std::uint8_t>(1 + Below(255)); }

private:
    std::uint64_t state_;
};

// A PNG or packed entry of a picture in the colours it shows: the firmware keeps red and blue
// exchanged against them.
QByteArray ColourEntry(const PngPicture& shown, TImageKind kind);

// The distance from an image table of `count` pictures to its picture base.
std::int64_t PicBaseOffsetFor(int count);
// Where a firmware of `size` bytes holds its image table.
std::int64_t TableStartFor(std::int64_t size);

// Fills `raw` with code-like words around the image table and picture area, puts `area` at
// the picture base and writes the table of `pictures` (their ids and offsets) at
// `tableStart`. GlyphError when the table cannot hold them.
void LayOutImageTable(QByteArray& raw, std::int64_t tableStart, const QByteArray& area,
                      const std::vector<DemoPicture>& pictures, Random& random);

} // namespace glyphsmith::demo
