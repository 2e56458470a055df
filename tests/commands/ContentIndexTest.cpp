// Finding a picture by what its original shows: where several entries show it, what the
// picture was (its place and id, its readable name, its id) tells which, or nothing does.
#include "../SessionFixture.h"
#include "core/commands/ContentIndex.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

class ContentIndexTest : public ::testing::Test, public SessionFixture { };

TEST_F(ContentIndexTest, WhatThePictureWasTellsApartTheEntriesThatShowItsOriginal)
{
    // Pictures 0 to 3 show one picture in three entries (1 and 2 share theirs); 4 another.
    const QByteArray same = PngEntry(MakePicture(3, 3, [](int x, int) { return 0xFF0000FFu + x; }).Save());
    const QByteArray other = PngEntry(MakePicture(3, 3, [](int, int) { return 0xFF00FF00u; }).Save());
    Open(
        BuildTableFirmware({same, same, same, other}, {{0x1000, 0}, {0x2000, 1}, {0x3000, 1}, {0x1000, 2}, {0x4000, 3}})
            .bytes);
    session.Options.UseNames = true;
    session.SetNamesMap(TNamesMap{{QStringLiteral("2000"), QStringLiteral("CAMERA_ICN")}});
    const ContentIndex index(session);
    const std::vector<int> showing = index.Showing(*index.Of(0).hash);
    ASSERT_EQ(showing, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(index.Showing(*index.Of(4).hash), std::vector<int>{4});

    const struct {
        const char* what;
        PictureIdentity identity;
        int picture;
        std::vector<int> candidates;
    } cases[] = {
        {"place and id", {3, QStringLiteral("1000"), {}}, 3, {}},
        {"id of two entries, at no place of them", {9, QStringLiteral("1000"), {}}, -1, {0, 3}},
        {"id of one, in any letter case", {-1, QStringLiteral("3000"), {}}, 2, {}},
        {"readable name", {-1, {}, QStringLiteral("camera_icn")}, 1, {}},
        {"readable name before id", {-1, QStringLiteral("1000"), QStringLiteral("CAMERA_ICN")}, 1, {}},
        {"nothing", {}, -1, {0, 1, 3}},
        {"an id none has", {0, QStringLiteral("5000"), QStringLiteral("NONE")}, -1, {0, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ContentFind find = index.Pick(showing, c.identity);
        EXPECT_EQ(find.picture, c.picture);
        EXPECT_EQ(find.candidates, c.candidates);
    }
    // One entry is found whatever the identity: the picture of its id where it has one.
    EXPECT_EQ(index.Pick({1, 2}, {}).picture, 1);
    EXPECT_EQ(index.Pick({1, 2}, {-1, QStringLiteral("3000"), {}}).picture, 2);
    EXPECT_TRUE(index.Pick({}, {}).Gone());
}

} // namespace
} // namespace glyphsmith::test
