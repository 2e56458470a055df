#pragma once

// Numbers in hexadecimal as the program shows, writes and reads them: ids, positions and
// offsets.

#include <QString>
#include <cstdint>

namespace glyphsmith {

// Uppercase hexadecimal with exactly `digits` digits (leading zeros kept; wider values
// keep all their digits).
QString Hex(std::uint64_t value, int digits);
// Positions in the firmware buffer: 8 digits. Offsets from the picture base: 6 digits.
inline QString Hex8(std::int64_t value) { return Hex(static_cast<std::uint32_t>(value), 8); }
inline QString Hex6(std::int64_t value) { return Hex(static_cast<std::uint32_t>(value), 6); }

// A hexadecimal digit's value (ASCII digits only, either case), or -1.
inline int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace glyphsmith
