/*
 * Checks how new entries are put into free blocks. PlaceCandidates takes the first candidate as
 * the shared deleted entry, then the others from small to large, each into the smallest block that
 * holds it. It writes the offsets into the array, reorders it and logs to the host; on failure it
 * empties the array and reports what did not fit. DryPlaceCandidates works without a host and
 * carries on past failures. Hand-worked cases fix the exact numbers, and a random run compares the
 * result with a literal reference placement.
 */
#include "../Fixtures.h"
#include "../TestHost.h"
#include "core/editing/Placement.h"
#include "reference/LiteralPlacement.h"

#include <QHash>
#include <gtest/gtest.h>
#include <random>

namespace glyphsmith::test {
namespace {

// The length given includes the 12-byte header, so NewSize is 12 less. Candidates with the same
// origOffset count as copies of one entry and must be given the same length.
TfnImage Candidate(const QString& name, int entryLength, std::int32_t origOffset)
{
    TfnImage c;
    c.Name = name;
    c.NewData = QByteArray(entryLength, 'e');
    c.NewSize = entryLength - 12;
    c.OrigOffset = origOffset;
    c.Replaced = true;
    return c;
}

TEST(PlacementTest, MatchesTheLiteralPlacementOnInputsHeavyInEqualKeys)
{
    // A fixed seed makes each run produce the same inputs, so a round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(2020);
    for (int round = 0; round < 400; ++round) {
        const int candidates = 1 + static_cast<int>(random() % 40);
        const int blocks = 1 + static_cast<int>(random() % 40);
        // Pictures of one original entry hold one new entry, as the edits leave them.
        std::vector<int> lengthOfOrigin(static_cast<std::size_t>(candidates / 2 + 1));
        // Only five lengths are possible, 12 to 28 bytes in steps of 4, so many candidates tie
        // when sorted by size.
        for (int& length : lengthOfOrigin)
            length = 12 + 4 * static_cast<int>(random() % 5);
        TimArray c;
        for (int i = 0; i < candidates; ++i) {
            const auto origin = static_cast<std::int32_t>(random() % lengthOfOrigin.size());
            // The name records the input position, so comparing names afterwards compares how ties
            // were ordered, not just where entries went.
            c.push_back(Candidate(QString::number(i), lengthOfOrigin[static_cast<std::size_t>(origin)], origin));
        }
        TBlockArray b;
        // Blocks are 20 to 70 bytes long and start 1000 apart, so they tie often in length but
        // never touch or overlap.
        for (int i = 0; i < blocks; ++i)
            b.push_back({i * 1000, 20 + 10 * static_cast<std::int32_t>(random() % 6), i});

        // Each placement gets its own copy, because both rewrite the array they are given.
        TimArray literal = c;
        const bool literalOk = reference::LiteralPlace(literal, b);
        RecordingHost host;
        TimArray fast = c;
        const PlacementOutcome outcome = PlaceCandidates(fast, b, host);
        ASSERT_EQ(outcome.allPlaced, literalOk) << "round " << round;
        // When both fail there are no positions to compare; agreeing on the failure is all that is
        // asked.
        if (!literalOk)
            continue;
        ASSERT_EQ(fast.size(), literal.size());
        for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_EQ(fast[i].Name, literal[i].Name) << "round " << round << " position " << i;
            ASSERT_EQ(fast[i].Offset, literal[i].Offset)
                << "round " << round << " candidate " << fast[i].Name.toStdString();
        }
    }
}

TEST(PlacementTest, SharedDeletedEntryGoesFirstThenBestFit)
{
    // A 24-byte shared deleted entry, then entries of 112 and 312 bytes, into blocks of
    // 1000, 150 and 400.
    TimArray c{Candidate(QStringLiteral("DEL"), 24, 1), Candidate(QStringLiteral("BIG"), 312, 2),
               Candidate(QStringLiteral("SMALL"), 112, 3)};
    RecordingHost host;
    // DEL takes the block of 150, the smallest that fits, and leaves 150 - 24 - 1 = 125 bytes at
    // 5025. SMALL fits there and leaves 12; BIG goes to 9000 and leaves 87. With the untouched
    // 1000 that makes the logged total of 1099.
    const PlacementOutcome outcome = PlaceCandidates(c, {{0, 1000, 0}, {5000, 150, 0}, {9000, 400, 0}}, host);
    ASSERT_TRUE(outcome.allPlaced);
    EXPECT_EQ(outcome.firstOffset, 5000);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].Offset, 5000);
    EXPECT_EQ(c[1].Name, QStringLiteral("SMALL"));
    EXPECT_EQ(c[1].Offset, 5025);
    EXPECT_EQ(c[2].Offset, 9000);
    // The shared deleted entry gets no line of its own, and the logged lengths leave out the
    // header: 112 - 12 = 100 = 0x64.
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("Image: SMALL; offset: 0013A1; length: 000064"),
                                     QStringLiteral("Image: BIG; offset: 002328; length: 00012C"),
                                     QStringLiteral("3 free blocks left, total size: 1099"),
                                     QStringLiteral("------------------------- Ok -------------------------")}));
}

TEST(PlacementTest, AnExactFitLeavesABlockOfMinusOneThatStillCounts)
{
    TimArray c{Candidate(QStringLiteral("A"), 100, 1)};
    RecordingHost host;
    // One byte more than the entry is taken from a block, so 100 - 100 - 1 = -1. The block stays
    // in the list and lowers the total.
    ASSERT_TRUE(PlaceCandidates(c, {{0, 100, 0}}, host).allPlaced);
    EXPECT_EQ(host.log[0], QStringLiteral("1 free blocks left, total size: -1"));
}

TEST(PlacementTest, DuplicatesPointAtTheFirstPlacedCopy)
{
    // X1 and X2 have the same original offset, 7, so only X1 takes up space and X2 is given its
    // offset.
    TimArray c{Candidate(QStringLiteral("DEL"), 24, 9), Candidate(QStringLiteral("X1"), 50, 7),
               Candidate(QStringLiteral("X2"), 50, 7)};
    RecordingHost host;
    ASSERT_TRUE(PlaceCandidates(c, {{0, 100, 0}, {200, 100, 0}}, host).allPlaced);
    EXPECT_EQ(c[2].Offset, c[1].Offset);
    EXPECT_EQ(host.log[1], QStringLiteral("Image: X2 is a duplicate of X1, offset: %1").arg(Hex6(c[1].Offset)));
}

TEST(PlacementTest, NotEnoughSpaceFailsWithAnEmptyResultAndSaysWhatIsMissing)
{
    // The entry of an unchanged-size replacement is one byte longer than its own block.
    TimArray c{Candidate(QStringLiteral("A"), 312, 1)};
    RecordingHost host;
    const PlacementOutcome outcome = PlaceCandidates(c, {{0, 311, 0}}, host);
    EXPECT_FALSE(outcome.firstPlaced);
    EXPECT_TRUE(c.empty());
    ASSERT_EQ(outcome.unplaced.size(), 1u);
    EXPECT_EQ(outcome.unplaced[0].name, QStringLiteral("A"));
    EXPECT_EQ(outcome.unplaced[0].bytesShort, 1);
    EXPECT_EQ(host.log.last(), QStringLiteral("----------------------- Failed -----------------------"));

    // A later failure still reports where the first candidate went.
    TimArray two{Candidate(QStringLiteral("DEL"), 24, 1), Candidate(QStringLiteral("HUGE"), 900, 2)};
    // DEL fits at 40 and leaves 75 bytes, too few for 900. The offset of the first candidate is
    // still reported although the placement as a whole failed.
    const PlacementOutcome late = PlaceCandidates(two, {{40, 100, 0}}, host);
    EXPECT_TRUE(late.firstPlaced);
    EXPECT_FALSE(late.allPlaced);
    EXPECT_EQ(late.firstOffset, 40);
}

TEST(PlacementTest, TheDryRunPlacesAsThePlacementAndGoesOnPastEachFailure)
{
    // Blocks of 100 and 60; a shared deleted entry of 120 bytes, then entries of 30, 80 and 90.
    // The placement stops at once; the dry run leaves the first out and goes on: 30 takes the
    // block of 60, 80 the block of 100, and 90 finds 29 bytes at most.
    const TimArray candidates{Candidate(QStringLiteral("DEL"), 120, 1), Candidate(QStringLiteral("C90"), 90, 2),
                              Candidate(QStringLiteral("C30"), 30, 3), Candidate(QStringLiteral("C80"), 80, 4)};
    const TBlockArray blocks{{0, 100, 0}, {500, 60, 0}};
    RecordingHost host;
    // Both runs need the full list, and the real one empties its copy when it fails.
    TimArray placed = candidates;
    const PlacementOutcome real = PlaceCandidates(placed, blocks, host);
    EXPECT_TRUE(placed.empty());
    ASSERT_EQ(real.unplaced.size(), 1u);
    EXPECT_EQ(real.unplaced[0].name, QStringLiteral("DEL"));
    EXPECT_EQ(real.unplaced[0].bytesShort, 20);

    TimArray dry = candidates;
    const PlacementOutcome trial = DryPlaceCandidates(dry, blocks);
    EXPECT_FALSE(trial.allPlaced);
    ASSERT_EQ(trial.unplaced.size(), 2u);
    EXPECT_EQ(trial.unplaced[0].name, QStringLiteral("DEL"));
    // Measured against the largest block: 120 - 100 = 20.
    EXPECT_EQ(trial.unplaced[0].bytesShort, 20);
    EXPECT_EQ(trial.unplaced[1].name, QStringLiteral("C90"));
    // The block of 60 has 60 - 30 - 1 = 29 bytes left and the block of 100 has 19, so 90 lacks 90
    // - 29 = 61.
    EXPECT_EQ(trial.unplaced[1].bytesShort, 61);
    // The array is now in order of size, with C30 ahead of C80 although C90 came before both in
    // the input.
    EXPECT_EQ(dry[1].Name, QStringLiteral("C30"));
    EXPECT_EQ(dry[1].Offset, 500);
    EXPECT_EQ(dry[2].Offset, 0);
    // The single line comes from the real placement; the dry run logs nothing.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("----------------------- Failed -----------------------")});
}

TEST(PlacementTest, NestedEntriesAreReported)
{
    TimArray c{Candidate(QStringLiteral("OUTER"), 100, 1), Candidate(QStringLiteral("INNER"), 20, 2)};
    c[1].Offset = 0;
    RecordingHost host;
    // Two blocks at the same place: the inner entry lands inside the outer one.
    ASSERT_TRUE(PlaceCandidates(c, {{0, 100, 0}, {10, 30, 0}}, host).allPlaced);
    EXPECT_TRUE(host.log.contains(QStringLiteral("Image OUTER intersects with image INNER!")));
}

} // namespace
} // namespace glyphsmith::test
