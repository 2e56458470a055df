/*
 * Checks the bookkeeping of free space: tidying a list of blocks, the sort whose order of equal
 * keys matters, and the texts that report the result. NormalizeFreeBlocks works in place on offset
 * and length pairs, while the statistics and log functions only turn a given list into text.
 */
#include "../Fixtures.h"
#include "core/editing/FreeBlocks.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

struct Normalization {
    const char* what;
    TBlockArray in;
    TBlockArray out;
};

TEST(FreeBlocksTest, NormalizationSortsDropsDuplicatesAndMergesNeighboursOneByteApart)
{
    // In the chain each gap is measured from the block just before: 0x2000 + 99 + 1 = 0x2064 and
    // 0x2064 + 9 + 1 = 0x206E. Measuring from the merged length, 108, would end at 0x206C and miss
    // the third block.
    const std::vector<Normalization> cases{
        {"shared entry freed twice", {{0x1000, 211}, {0x1000, 211}}, {{0x1000, 211}}},
        // Entries of 12 + Size bytes that follow each other: the block covers all but the last byte.
        {"two neighbours", {{0x1138, 300 + 11}, {0x1000, 300 + 11}}, {{0x1000, 622}}},
        {"a chain of three", {{0x2000, 99}, {0x2064, 9}, {0x206E, 20}}, {{0x2000, 128}}},
        {"no byte between stays apart", {{0x100, 0x20}, {0x120, 8}}, {{0x100, 0x20}, {0x120, 8}}},
        {"unsorted, apart", {{0x500, 4}, {0x100, 4}, {0x300, 4}}, {{0x100, 4}, {0x300, 4}, {0x500, 4}}},
    };
    for (const Normalization& c : cases) {
        TBlockArray blocks = c.in;
        NormalizeFreeBlocks(blocks);
        EXPECT_EQ(blocks, c.out) << c.what;
    }
}

// A stable sort would give "xyab", so replacing this one with a library sort changes the order of
// equal keys.
TEST(FreeBlocksTest, TheExchangeSortLeavesEqualKeysInItsOwnOrder)
{
    // Keys 3a 1 3b 2: pass 0 takes 1 (3a goes to its place), pass 1 takes 2 (3a moves on).
    std::vector<std::pair<int, char>> items{{3, 'a'}, {1, 'x'}, {3, 'b'}, {2, 'y'}};
    ExchangeSort(items, 0, [](const auto& p) { return p.first; });
    std::string order;
    for (const auto& p : items)
        order += p.second;
    EXPECT_EQ(order, "xyba");
}

TEST(FreeBlocksTest, StatisticsSayTheFreeSpaceItsBlocksAndWhatWaits)
{
    EXPECT_EQ(FreeSpaceStatistics({{0, 500, 0}}, 0, 0),
              QStringLiteral("Free space: 500 bytes in 1 block\n\rLargest block: 500 bytes; Smallest block: "
                             "500 bytes\n\rNeed to replace: 0 images consuming 0 bytes"));
    EXPECT_TRUE(
        FreeSpaceStatistics({{0, 550, 0}, {1000, 350, 0}}, 1, 1000)
            .endsWith(QLatin1String("Smallest block: 350 bytes\n\rNeed to replace: 1 image consuming 1000 bytes")));
    EXPECT_TRUE(FreeSpaceStatistics({}, 0, 0).isEmpty());
}

TEST(FreeBlocksTest, LogListsBlocksWithSixDigitOffsets)
{
    // The end is exclusive: 0xABCD + 16 = 0xABDD.
    EXPECT_EQ(FreeSpaceLogLines({{0x00ABCD, 16, 0}}),
              (QStringList{QStringLiteral("----------- Free blocks sorted by offset -------------"),
                           QStringLiteral("Block 1: offset=00ABCD, end=00ABDD, length=16 bytes"),
                           QStringLiteral("Total size: 16 bytes in 1 blocks"), QString(54, QLatin1Char('-'))}));
    // Without blocks the heading, the total and the closing dashes remain.
    EXPECT_EQ(FreeSpaceLogLines({}).size(), 3);
}

} // namespace
} // namespace glyphsmith::test
