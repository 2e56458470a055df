#pragma once

// The three ways the program names a place in the firmware, each a type of its own so that
// one is never taken for another:
// - PictureOffset: from the picture base (PicBase), as the offset table stores it (at most
//   24 bits); shown with 6 hexadecimal digits.
// - BufferPosition: from the first byte of the loaded firmware (the file position of a RAW
//   dump); shown with 8 digits.
// - PhoneAddress: where that byte lies in the phone's memory, the image base on; shown with
//   8 digits.
// FirmwareLayout converts between them; a conversion that can leave its range is checked.

#include "../base/HexText.h"
#include "ByteReader.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <variant>

namespace glyphsmith {

struct PictureOffset {
    std::int64_t value = 0;

    // The largest offset the offset table can hold.
    static constexpr std::int64_t kMax = 0xFFFFFF;

    QString Text() const { return Hex6(value); }
    auto operator<=>(const PictureOffset&) const = default;
};

struct BufferPosition {
    std::int64_t value = 0;

    QString Text() const { return Hex8(value); }
    auto operator<=>(const BufferPosition&) const = default;
};

struct PhoneAddress {
    std::int64_t value = 0;

    QString Text() const { return Hex8(value); }
    auto operator<=>(const PhoneAddress&) const = default;
};

// Where the firmware lies in the phone's memory and where its picture area starts.
struct FirmwareLayout {
    std::int64_t picBase = 0;    // the picture area's start, a buffer position
    std::int64_t size = 0;       // the firmware's bytes
    std::uint32_t imageBase = 0; // the phone address of the firmware's first byte

    // Exact in 64 bits; whether the place lies inside the firmware is Contains' question.
    BufferPosition PositionOf(PictureOffset offset) const { return BufferPosition{picBase + offset.value}; }
    PhoneAddress AddressOf(BufferPosition position) const { return PhoneAddress{imageBase + position.value}; }
    PhoneAddress AddressOf(PictureOffset offset) const { return AddressOf(PositionOf(offset)); }

    // Checked: nothing for a place the offset table cannot name (before the picture base
    // or beyond 24 bits from it), or an address outside the firmware.
    std::optional<PictureOffset> OffsetOf(BufferPosition position) const;
    std::optional<BufferPosition> PositionOf(PhoneAddress address) const;
    std::optional<PictureOffset> OffsetOf(PhoneAddress address) const;

    // The `length` bytes from `position` lie inside the firmware.
    bool Contains(BufferPosition position, std::int64_t length = 1) const
    {
        return position.value >= 0 && length >= 0 && position.value <= size && length <= size - position.value;
    }

    // A number typed for a place: at or above the image base it is a phone address, below
    // it an offset from the picture base. Neither is checked against the firmware yet.
    std::variant<PictureOffset, PhoneAddress> Typed(std::uint32_t number) const;
};

} // namespace glyphsmith
