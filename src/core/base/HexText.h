#pragma once

// Numbers in hexadecimal as the program shows and writes them: ids, positions and offsets.

#include <QString>
#include <cstdint>

namespace glyphsmith {

// Uppercase hexadecimal with exactly `digits` digits (leading zeros kept; wider values
// keep all their digits).
QString Hex(std::uint64_t value, int digits);
// Positions in the firmware buffer: 8 digits. Offsets from the picture base: 6 digits.
inline QString Hex8(std::int64_t value) { return Hex(static_cast<std::uint32_t>(value), 8); }
inline QString Hex6(std::int64_t value) { return Hex(static_cast<std::uint32_t>(value), 6); }

} // namespace glyphsmith
