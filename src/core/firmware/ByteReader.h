#pragma once

#include <cstdint>
#include <span>

namespace glyphsmith {

using Bytes = std::span<const std::uint8_t>;

// True when the len bytes at pos lie inside data. Written so that no sum can overflow.
inline bool Fits(Bytes data, std::int64_t pos, std::int64_t len)
{
    const auto size = static_cast<std::int64_t>(data.size());
    return pos >= 0 && len >= 0 && pos <= size && len <= size - pos;
}

// Little-endian readers. Each checks its bytes and throws GlyphError for a position
// outside the data, so a reader never touches memory it does not own.
std::uint8_t ReadByte(Bytes data, std::int64_t pos);
std::uint16_t ReadLe16(Bytes data, std::int64_t pos);
std::uint32_t ReadLe24(Bytes data, std::int64_t pos);
std::uint32_t ReadLe32(Bytes data, std::int64_t pos);

} // namespace glyphsmith
