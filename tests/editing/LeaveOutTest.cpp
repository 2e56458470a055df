// Choosing what a set of edits gives up so that the rest places: the fewest edits, then the
// fewest bytes of new entries, each with the bytes it lacks.
#include "../SessionFixture.h"
#include "core/editing/LeaveOut.h"
#include "core/editing/SpaceCheck.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

class LeaveOutTest : public ::testing::Test, public SessionFixture {
protected:
    // Pictures: 0 packed with 400 data bytes, deleted; 1, 2 and 3 packed with 100 each; the
    // black-and-white entries between them keep every block apart. Free: the deleted
    // picture's 411 bytes, less its empty entry, and the entries of the replaced ones.
    void SetUp() override
    {
        const QByteArray apart = BlackWhiteEntry(8, 1, QByteArray(1, '\0'));
        Open(BuildTableFirmware({HeadedEntry(4, 4, 0x5A, StoredZlibStream(400)), apart,
                                 HeadedEntry(4, 4, 0x5A, StoredZlibStream(100)), apart,
                                 HeadedEntry(4, 4, 0x5A, StoredZlibStream(100)), apart,
                                 HeadedEntry(4, 4, 0x5A, StoredZlibStream(100))},
                                {{0x1000, 0}, {0x1001, 2}, {0x1002, 4}, {0x1003, 6}, {0x7000, 1}})
                 .bytes);
        session.DeleteImages({{0, 0}}, 1);
        before = session.WorkingImages();
    }

    // The edits with pictures 1, 2 and 3 replaced by new entries of so many data bytes.
    TimArray Replaced(const std::vector<int>& data) const
    {
        TimArray working = session.WorkingImages();
        for (std::size_t k = 0; k < data.size(); ++k) {
            TfnImage& w = working[k + 1];
            w.State = PictureState::Replaced;
            w.NewSize = data[k];
            w.NewData = QByteArray(data[k] + 12, '\x5A');
        }
        return working;
    }

    std::optional<std::vector<LeftOutEdit>> Choose(const std::vector<int>& data, std::size_t most = std::size_t(-1))
    {
        const TimArray working = Replaced(data);
        return ChooseLeftOut(
            session, {working, session.GlobalDeletedIndex(), before, session.GlobalDeletedIndex(), {1, 2, 3}}, most);
    }

    TimArray before;
};

TEST_F(LeaveOutTest, TheFewestEditsThenTheFewestBytesAreLeftOutEachWithWhatItLacks)
{
    // Each of 1, 2 and 3 either fits its own entry (up to 99 bytes) or must go into the
    // deleted picture's block with whatever else goes there.
    const struct {
        const char* name;
        std::vector<int> data;
        std::vector<int> leftOut;
        std::vector<std::int64_t> bytesShort;
    } cases[] = {
        {"all place", {300, 60, 60}, {}, {}},
        // 2 and 3 do not fit their own entries and not both fit the deleted one's block.
        {"one of two, the fewer bytes", {60, 250, 300}, {2}, {250 - 99}},
        // Giving up 1 places the others; giving up 2 and 3 would too, with fewer bytes. Put
        // back, 1 would find 133 bytes where 2 and 3 leave them, the empty entry elsewhere.
        {"one before two", {300, 120, 120}, {1}, {300 - 133}},
        // None fits its entry, and only one fits the deleted one's block.
        {"two", {200, 250, 300}, {1, 2}, {200 - 99, 250 - 99}},
        // Only giving up 3, more than all the space, places the others; giving up 1 or 2 frees
        // less than keeping it, so what frees the most comes last in table order. Put back, 3
        // would find the deleted one's block less the empty entry: 399 bytes.
        {"the last that frees the most", {60, 60, 900}, {3}, {900 - 399}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<LeftOutEdit>> chosen = Choose(c.data);
        ASSERT_TRUE(chosen.has_value());
        std::vector<int> pictures;
        std::vector<std::int64_t> lacking;
        for (const LeftOutEdit& e : *chosen) {
            pictures.push_back(e.picture);
            lacking.push_back(e.bytesShort);
        }
        EXPECT_EQ(pictures, c.leftOut);
        EXPECT_EQ(lacking, c.bytesShort);
        // What is kept places.
        TimArray kept = Replaced(c.data);
        for (const int p : pictures)
            kept[std::size_t(p)] = before[std::size_t(p)];
        EXPECT_TRUE(CheckSpaceOf(session, kept, session.GlobalDeletedIndex()).Places());
    }
    // Bounded to one edit, the case that needs two has no choice.
    EXPECT_FALSE(Choose({200, 250, 300}, 1).has_value());
}

TEST_F(LeaveOutTest, WhatTheOtherEditsLackNoGivingUpMends)
{
    // Picture 1's edit is not among those that may be given up, and alone it does not place.
    const TimArray working = Replaced({500, 60, 60});
    EXPECT_FALSE(
        ChooseLeftOut(session, {working, session.GlobalDeletedIndex(), before, session.GlobalDeletedIndex(), {2, 3}})
            .has_value());
}

} // namespace
} // namespace glyphsmith::test
