#include "Positions.h"

namespace glyphsmith {

std::optional<PictureOffset> FirmwareLayout::OffsetOf(BufferPosition position) const
{
    const std::int64_t offset = position.value - picBase;
    if (offset < 0 || offset > PictureOffset::kMax)
        return std::nullopt;
    return PictureOffset{offset};
}

std::optional<BufferPosition> FirmwareLayout::PositionOf(PhoneAddress address) const
{
    const BufferPosition position{address.value - imageBase};
    if (!Contains(position))
        return std::nullopt;
    return position;
}

std::optional<PictureOffset> FirmwareLayout::OffsetOf(PhoneAddress address) const
{
    const std::optional<BufferPosition> position = PositionOf(address);
    return position ? OffsetOf(*position) : std::nullopt;
}

std::variant<PictureOffset, PhoneAddress> FirmwareLayout::Typed(std::uint32_t number) const
{
    if (number >= imageBase)
        return PhoneAddress{number};
    return PictureOffset{number};
}

} // namespace glyphsmith
