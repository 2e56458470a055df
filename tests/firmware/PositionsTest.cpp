#include "../Fixtures.h"
#include "core/firmware/Positions.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// A RAW dump of 16 MiB + 1 KiB at its usual phone address, the picture area 1 MiB in.
constexpr FirmwareLayout kLayout{0x100000, 0x1000400, 0x44140000};

TEST(PositionsTest, ThePlacesOfOneByteConvertIntoEachOther)
{
    const PictureOffset offset{0x1234};
    const BufferPosition position = kLayout.PositionOf(offset);
    const PhoneAddress address = kLayout.AddressOf(position);
    EXPECT_EQ(position, BufferPosition{0x101234});
    EXPECT_EQ(address, PhoneAddress{0x44241234});
    EXPECT_EQ(kLayout.AddressOf(offset), address);
    EXPECT_EQ(kLayout.PositionOf(address), position);
    EXPECT_EQ(kLayout.OffsetOf(position), offset);
    EXPECT_EQ(kLayout.OffsetOf(address), offset);
    // As the program shows them: 6 digits from the picture base, 8 for the others.
    EXPECT_EQ(offset.Text(), QStringLiteral("001234"));
    EXPECT_EQ(position.Text(), QStringLiteral("00101234"));
    EXPECT_EQ(address.Text(), QStringLiteral("44241234"));
}

TEST(PositionsTest, CheckedConversionsRefuseWhatLiesOutside)
{
    // The offset table holds 24 bits from the picture base, and nothing before it.
    EXPECT_FALSE(kLayout.OffsetOf(BufferPosition{0xFFFFF}));
    EXPECT_EQ(kLayout.OffsetOf(BufferPosition{0x100000}), PictureOffset{0});
    EXPECT_EQ(kLayout.OffsetOf(BufferPosition{0x10FFFFF}), PictureOffset{PictureOffset::kMax});
    EXPECT_FALSE(kLayout.OffsetOf(BufferPosition{0x1100000}));
    // Addresses name bytes of the firmware only.
    EXPECT_FALSE(kLayout.PositionOf(PhoneAddress{0x4413FFFF}));
    EXPECT_EQ(kLayout.PositionOf(PhoneAddress{0x44140000}), BufferPosition{0});
    EXPECT_EQ(kLayout.PositionOf(PhoneAddress{0x451403FF}), BufferPosition{0x10003FF});
    EXPECT_FALSE(kLayout.PositionOf(PhoneAddress{0x45140400}));
    EXPECT_FALSE(kLayout.OffsetOf(PhoneAddress{0x45140400}));
    // Inside the firmware, as many bytes as asked for.
    EXPECT_TRUE(kLayout.Contains(BufferPosition{0x10003FF}));
    EXPECT_TRUE(kLayout.Contains(BufferPosition{0x1000400}, 0));
    EXPECT_FALSE(kLayout.Contains(BufferPosition{0x1000400}));
    EXPECT_FALSE(kLayout.Contains(BufferPosition{0x1000000}, 0x401));
    EXPECT_FALSE(kLayout.Contains(BufferPosition{-1}));
    EXPECT_FALSE(kLayout.Contains(BufferPosition{0}, -1));
}

TEST(PositionsTest, ATypedNumberAtOrAboveTheImageBaseIsAnAddress)
{
    using Typed = std::variant<PictureOffset, PhoneAddress>;
    EXPECT_EQ(kLayout.Typed(0x1234), (Typed{PictureOffset{0x1234}}));
    EXPECT_EQ(kLayout.Typed(0x4413FFFF), (Typed{PictureOffset{0x4413FFFF}}));
    EXPECT_EQ(kLayout.Typed(0x44140000), (Typed{PhoneAddress{0x44140000}}));
    EXPECT_EQ(kLayout.Typed(0xFFFFFFFF), (Typed{PhoneAddress{0xFFFFFFFF}}));
}

} // namespace
} // namespace glyphsmith::test
