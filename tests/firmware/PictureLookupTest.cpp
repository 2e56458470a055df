/*
 * Checks how PictureLookup turns id text into numbers and finds pictures by id or by readable
 * name, with results as indexes in table order.
 */
#include "core/firmware/PictureLookup.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

TEST(PictureLookupTest, IdsReadInAnyCaseWithAnyLeadingZeros)
{
    // Leading zeros do not count against the length, but a value over 32 bits, such as
    // "1FFFFFFFF", gives no id, and neither do a prefix, a sign or a space.
    const std::vector<std::pair<const char*, std::optional<std::uint32_t>>> cases{
        {"1A2B", 0x1A2B},  {"1a2b", 0x1A2B}, {"0001a2b", 0x1A2B}, {"0", 0},   {"000", 0},    {"FFFFFFFF", ~0u},
        {"1FFFFFFFF", {}}, {"", {}},         {"0x1A", {}},        {"-1", {}}, {"1A 2B", {}}, {"G1", {}},
        {"\u0661", {}}, // an Arabic-Indic digit one
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(PictureLookup::IdValue(QString::fromUtf8(text)), value) << text;
}

TEST(PictureLookupTest, FindsEveryPictureOfAnIdOrReadableNameInTableOrder)
{
    const QStringList images{QStringLiteral("42"), QStringLiteral("1A2B"), QStringLiteral("42"),
                             QStringLiteral("FFFF")};
    const TNamesMap names{{QStringLiteral("0042"), QStringLiteral("Camera")},
                          {QStringLiteral("FFFF"), QStringLiteral("camera")}};

    const PictureLookup lookup(images, &names);
    EXPECT_EQ(lookup.WithId(0x42), (std::vector<int>{0, 2}));
    EXPECT_EQ(lookup.FirstWithId(QStringLiteral("0042")), 0);
    EXPECT_EQ(lookup.FirstWithId(QStringLiteral("1a2b")), 1);
    EXPECT_EQ(lookup.FirstWithId(QStringLiteral("43")), -1);
    // The key "0042" reaches pictures 0 and 2, both listed as "42", and "FFFF" reaches 3; case is
    // ignored.
    EXPECT_EQ(lookup.WithReadableName(QStringLiteral("CAMERA")), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(PictureLookup(images, nullptr).WithReadableName(QStringLiteral("Camera")).empty());
}

} // namespace
} // namespace glyphsmith::test
