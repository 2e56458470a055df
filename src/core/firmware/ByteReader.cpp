#include "ByteReader.h"

#include "../base/Error.h"

namespace glyphsmith {

namespace {

void Require(Bytes data, std::int64_t pos, std::int64_t len)
{
    if (!Fits(data, pos, len))
        throw GlyphError(QStringLiteral("Read of %1 bytes at %2 lies outside the data (%3 bytes)")
                             .arg(len)
                             .arg(pos)
                             .arg(static_cast<qint64>(data.size())));
}

} // namespace

std::uint8_t ReadByte(Bytes data, std::int64_t pos)
{
    Require(data, pos, 1);
    return data[static_cast<std::size_t>(pos)];
}

std::uint16_t ReadLe16(Bytes data, std::int64_t pos)
{
    Require(data, pos, 2);
    const auto* p = data.data() + pos;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadLe24(Bytes data, std::int64_t pos)
{
    Require(data, pos, 3);
    const auto* p = data.data() + pos;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}

std::uint32_t ReadLe32(Bytes data, std::int64_t pos)
{
    Require(data, pos, 4);
    const auto* p = data.data() + pos;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

} // namespace glyphsmith
