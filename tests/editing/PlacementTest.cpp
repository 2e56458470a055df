#include "../Fixtures.h"
#include "../TestHost.h"
#include "core/base/HexText.h"
#include "core/editing/Placement.h"
#include "reference/LiteralPlacement.h"

#include <QHash>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace glyphsmith::test {
namespace {

TfnImage Candidate(const QString& name, int entryLength, std::int32_t origOffset)
{
    TfnImage c;
    c.Name = name;
    c.NewData = QByteArray(entryLength, 'e');
    c.NewSize = entryLength - 12;
    c.OrigOffset = origOffset;
    c.State = PictureState::Replaced;
    return c;
}

// Why the placed candidates break the rules of a placement, or empty: each entry lies inside
// one block, and no entry covers another's bytes or the byte after it.
std::string Invalid(const TimArray& placed, const TBlockArray& blocks)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> taken; // [start, end including the byte after)
    QHash<std::int32_t, QByteArray> placedOfEntry;
    for (const TfnImage& c : placed) {
        const std::int64_t start = c.Offset;
        const std::int64_t end = start + c.NewData.size();
        if (std::none_of(blocks.begin(), blocks.end(), [&](const TFreeBlock& b) {
                return b.Offset <= start && end <= std::int64_t(b.Offset) + b.Length;
            }))
            return c.Name.toStdString() + " lies outside every block";
        if (placedOfEntry.contains(c.Offset) && placedOfEntry.value(c.Offset) == c.NewData)
            continue; // a duplicate points at its first
        placedOfEntry.insert(c.Offset, c.NewData);
        taken.emplace_back(start, end + 1);
    }
    std::sort(taken.begin(), taken.end());
    for (std::size_t k = 1; k < taken.size(); ++k)
        if (taken[k].first < taken[k - 1].second)
            return "two entries overlap at " + std::to_string(taken[k].first);
    return {};
}

// Whether some placement exists, by trying every way of sharing the blocks out: each block
// takes entries whose (length + 1) add up to at most its Length + 1.
bool AnyPlacement(const TimArray& candidates, const TBlockArray& blocks)
{
    std::vector<std::int64_t> room;
    for (const TFreeBlock& b : blocks)
        room.push_back(std::int64_t(b.Length) + 1);
    std::function<bool(std::size_t)> place = [&](std::size_t c) {
        if (c == candidates.size())
            return true;
        for (std::int64_t& r : room) {
            const std::int64_t need = candidates[c].NewData.size() + 1;
            if (r < need)
                continue;
            r -= need;
            if (place(c + 1))
                return true;
            r += need;
        }
        return false;
    };
    return place(0);
}

TEST(PlacementTest, BestFitIsKeptWhereverItPlacesAndEverySetThatFitsIsPlaced)
{
    std::mt19937 random(2020);
    int furtherPlaced = 0;
    for (int round = 0; round < 400; ++round) {
        const int candidates = 1 + static_cast<int>(random() % 40);
        const int blocks = 1 + static_cast<int>(random() % 40);
        // Pictures of one original entry hold one new entry, as the edits leave them.
        std::vector<int> lengthOfOrigin(static_cast<std::size_t>(candidates / 2 + 1));
        for (int& length : lengthOfOrigin)
            length = 12 + 4 * static_cast<int>(random() % 5);
        TimArray c;
        for (int i = 0; i < candidates; ++i) {
            const auto origin = static_cast<std::int32_t>(random() % lengthOfOrigin.size());
            c.push_back(Candidate(QString::number(i), lengthOfOrigin[static_cast<std::size_t>(origin)], origin));
        }
        TBlockArray b;
        for (int i = 0; i < blocks; ++i)
            b.push_back({i * 1000, 20 + 10 * static_cast<std::int32_t>(random() % 6), i});

        TimArray literal = c;
        const bool literalOk = reference::LiteralPlace(literal, b);
        RecordingHost host;
        TimArray fast = c;
        const PlacementOutcome outcome = PlaceCandidates(fast, b, host);
        if (!literalOk) {
            // Where best fit leaves some entry out, what the search places is a placement.
            if (outcome.allPlaced) {
                ++furtherPlaced;
                ASSERT_NE(outcome.method, PlacementMethod::BestFit);
                ASSERT_EQ(Invalid(fast, b), "") << "round " << round;
            }
            continue;
        }
        ASSERT_TRUE(outcome.allPlaced) << "round " << round;
        ASSERT_EQ(outcome.method, PlacementMethod::BestFit);
        ASSERT_EQ(fast.size(), literal.size());
        for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_EQ(fast[i].Name, literal[i].Name) << "round " << round << " position " << i;
            ASSERT_EQ(fast[i].Offset, literal[i].Offset)
                << "round " << round << " candidate " << fast[i].Name.toStdString();
        }
    }
    EXPECT_GT(furtherPlaced, 0);

    // Small sets, each picture with an entry of its own: placed exactly when some placement
    // exists.
    for (int round = 0; round < 3000; ++round) {
        TimArray c;
        for (int i = 0, n = 2 + static_cast<int>(random() % 5); i < n; ++i)
            c.push_back(Candidate(QString::number(i), 12 + static_cast<int>(random() % 30), i));
        TBlockArray b;
        for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i)
            b.push_back({i * 1000, 12 + static_cast<std::int32_t>(random() % 60), 0});
        TimArray placed = c;
        const PlacementOutcome outcome = DryPlaceCandidates(placed, b);
        ASSERT_EQ(outcome.allPlaced, AnyPlacement(c, b)) << "round " << round;
        if (outcome.allPlaced) {
            ASSERT_EQ(Invalid(placed, b), "") << "round " << round;
        }
    }
}

TEST(PlacementTest, WhereBestFitLeavesAnEntryOutTheSearchesGoOnUntilOnePlacesThemAll)
{
    // Entries of (length, own offset), the first one candidate 0; the blocks their entries
    // left. Best fit fails on each; the method named is the first that places.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::int32_t>> entries;
        TBlockArray blocks;
        PlacementMethod method;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"largest first",
         {{13, 0}, {26, 21}, {13, 42}, {37, 88}},
         {{0, 15, 0}, {21, 60, 0}, {88, 35, 0}},
         PlacementMethod::LargestFirst,
         "largest first"},
        {"own entries",
         {{42, 0}, {28, 39}, {26, 74}, {21, 97}},
         {{0, 67, 0}, {74, 56, 0}},
         PlacementMethod::OwnEntries,
         "each in its own entry first"},
        {"exact search",
         {{26, 0}, {33, 40}, {38, 70}, {43, 104}, {25, 146}},
         {{0, 68, 0}, {70, 74, 0}, {146, 33, 0}},
         PlacementMethod::ExactSearch,
         "by an exact search"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        TimArray c;
        for (std::size_t i = 0; i < t.entries.size(); ++i)
            c.push_back(Candidate(QString::number(i), t.entries[i].first, t.entries[i].second));
        TimArray literal = c;
        ASSERT_FALSE(reference::LiteralPlace(literal, t.blocks));
        RecordingHost host;
        TimArray placed = c;
        const PlacementOutcome outcome = PlaceCandidates(placed, t.blocks, host);
        ASSERT_TRUE(outcome.allPlaced);
        EXPECT_EQ(outcome.method, t.method);
        EXPECT_EQ(Invalid(placed, t.blocks), "");
        EXPECT_EQ(outcome.firstOffset, placed[0].Offset);
        EXPECT_EQ(host.log.first(),
                  QStringLiteral("Best fit leaves images without a block; placed %1").arg(QLatin1String(t.logged)));
        EXPECT_EQ(host.log.last(), QStringLiteral("------------------------- Ok -------------------------"));
    }
}

TEST(PlacementTest, EntriesAsLongAsTheDataTheyReplaceHaveNoPlaceInTheirOwnSpans)
{
    // Every picture of a row replaced by a file stored byte for byte: each entry is Size + 12
    // bytes and needs the byte after it, while its span holds Size + 11, and the merged row
    // gives one byte more. No placement exists: the row lacks two bytes for each entry but one.
    TimArray c;
    TBlockArray blocks{{0, 0, 0}};
    std::int32_t offset = 0;
    for (const int size : {300, 120, 80}) {
        c.push_back(Candidate(QString::number(size), size + 12, offset));
        blocks[0].Length += size + 11;
        offset += size + 12;
    }
    EXPECT_FALSE(AnyPlacement(c, blocks));
    TimArray placed = c;
    const PlacementOutcome outcome = DryPlaceCandidates(placed, blocks);
    EXPECT_FALSE(outcome.allPlaced);
    ASSERT_EQ(outcome.unplaced.size(), 1u);
    EXPECT_EQ(outcome.unplaced[0].bytesShort, 5);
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

TEST(PlacementTest, WithoutAPlacementEveryEntryLeftOutIsNamedWithWhatItLacks)
{
    // Blocks of 100 and 60; a shared deleted entry of 120 bytes, then entries of 30, 80 and 90.
    // Best fit leaves out the first and the 90 (61 bytes short); largest first leaves out fewer
    // bytes: the first, and the 80, which finds 60 at most.
    const TimArray candidates{Candidate(QStringLiteral("DEL"), 120, 1), Candidate(QStringLiteral("C90"), 90, 2),
                              Candidate(QStringLiteral("C30"), 30, 3), Candidate(QStringLiteral("C80"), 80, 4)};
    const TBlockArray blocks{{0, 100, 0}, {500, 60, 0}};
    const auto named = [](const PlacementOutcome& outcome) {
        QStringList lines;
        for (const UnplacedCandidate& u : outcome.unplaced)
            lines.append(QStringLiteral("%1 %2").arg(u.name).arg(u.bytesShort));
        return lines;
    };
    RecordingHost host;
    TimArray placed = candidates;
    const PlacementOutcome real = PlaceCandidates(placed, blocks, host);
    EXPECT_TRUE(placed.empty());
    EXPECT_FALSE(real.firstPlaced);
    EXPECT_EQ(named(real), (QStringList{QStringLiteral("DEL 20"), QStringLiteral("C80 20")}));
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("Image: DEL does not fit the free space: 20 bytes short"),
                                     QStringLiteral("Image: C80 does not fit the free space: 20 bytes short"),
                                     QStringLiteral("----------------------- Failed -----------------------")}));

    // The dry run finds the same, silently, and keeps the candidates.
    TimArray dry = candidates;
    const PlacementOutcome trial = DryPlaceCandidates(dry, blocks);
    EXPECT_FALSE(trial.allPlaced);
    EXPECT_EQ(named(trial), named(real));
    EXPECT_EQ(dry.size(), candidates.size());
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
