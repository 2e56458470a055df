// Placing the new entries of a large edit into the free blocks, against the placement
// done literally: the whole block list sorted with the exchange sort before every
// placement and searched from its start. And whether every set of edits that fits is
// placed: random sets on the demo firmware's entries, against an exact search of the
// benchmark's own.

#include "BenchSupport.h"

#include "core/codec/EntryEncoder.h"
#include "core/editing/Placement.h"
#include "reference/LiteralPlacement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>

namespace glyphsmith::bench {

namespace {

constexpr int kCandidateCount = 3000;
constexpr int kBlockCount = 3000;

// 3,000 candidates and 3,000 blocks whose lengths come from a handful of values, so
// that sorting meets equal keys all the time and the blocks an entry leaves behind are
// as long as others. Candidate 0 is the shared deleted entry; about one candidate in
// eight comes from the same original entry as an earlier one and has its new entry.
struct PlacementInput {
    TimArray candidates;
    TBlockArray blocks;
    int duplicates = 0;

    PlacementInput()
    {
        std::mt19937 random(kSeed);
        // Each entry uses a whole number of hundreds with the byte after it.
        constexpr std::array kEntryLengths{99, 199, 299, 399, 599};
        constexpr std::array kBlockLengths{400, 800, 1200, 1600, 2400};
        const auto pick = [&random](const auto& values) { return values[random() % values.size()]; };

        TfnImage deleted;
        deleted.Name = QStringLiteral("DELETED");
        deleted.NewData = QByteArray(24, '\x5A');
        deleted.NewSize = 12;
        deleted.OrigOffset = 0;
        deleted.State = PictureState::Deleted;
        candidates.push_back(deleted);
        for (int i = 1; i < kCandidateCount; ++i) {
            TfnImage c;
            c.Name = QString::number(0x1000 + i, 16).toUpper();
            c.State = PictureState::Replaced;
            if (i > 10 && random() % 8 == 0) {
                const TfnImage& original = candidates[1 + random() % (candidates.size() - 1)];
                c.NewData = original.NewData;
                c.NewSize = original.NewSize;
                c.OrigOffset = original.OrigOffset;
                ++duplicates;
            } else {
                c.NewData = QByteArray(pick(kEntryLengths), '\x5A');
                c.NewSize = static_cast<std::int32_t>(c.NewData.size()) - 12;
                c.OrigOffset = i * 4096;
            }
            candidates.push_back(c);
        }
        for (int k = 0; k < kBlockCount; ++k)
            blocks.push_back({k * 4096, pick(kBlockLengths), k});
    }
};

// Why the two placements differ, or nothing when they agree on the order of the
// candidates and every place.
std::optional<std::string> Difference(const TimArray& fast, bool fastPlaced, const TimArray& literal,
                                      bool literalPlaced)
{
    if (!fastPlaced || !literalPlaced)
        return "not every candidate was placed";
    if (fast.size() != literal.size())
        return "the placements hold different numbers of candidates";
    for (std::size_t i = 0; i < fast.size(); ++i)
        if (fast[i].Name != literal[i].Name || fast[i].Offset != literal[i].Offset)
            return "the placements differ at position " + std::to_string(i) + ": " + fast[i].Name.toStdString() + " at "
                   + std::to_string(fast[i].Offset) + " against " + literal[i].Name.toStdString() + " at "
                   + std::to_string(literal[i].Offset);
    return std::nullopt;
}

void BM_PlaceCandidates(benchmark::State& state)
{
    const auto* prepared = Prepared<PlacementInput>(state);
    if (!prepared)
        return;
    const PlacementInput& input = *prepared;
    RatioReport report;
    for (auto _ : state) {
        // Copies of the input are not timed.
        TimArray fast = input.candidates;
        TimArray literal = input.candidates;
        NullHost host;
        bool fastPlaced = false;
        bool literalPlaced = false;
        const double seconds = report.Measure([&] { fastPlaced = PlaceCandidates(fast, input.blocks, host).allPlaced; },
                                              [&] { literalPlaced = reference::LiteralPlace(literal, input.blocks); });
        // Nothing is reported from a placement that is not the literal one.
        if (const auto difference = Difference(fast, fastPlaced, literal, literalPlaced)) {
            state.SkipWithError(difference->c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["candidates"] = kCandidateCount;
    state.counters["blocks"] = kBlockCount;
    state.counters["duplicates"] = input.duplicates;
    report.PublishSpeedup(state, 100);
}
// The literal placement takes many seconds at this size: one run.
BENCHMARK(BM_PlaceCandidates)
    ->Name("PlaceCandidates/3000_into_3000_equal_keys/vs_literal/target_speedup_100")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Whether the entries fit the blocks in some way, each block taking entries whose
// (length + 1) add up to at most its Length + 1: blocks in a fixed order are filled one after
// another, and of two ways to place the same entries the one that has used fewer blocks, or
// has more left in its last, can do all the other can.
bool FitsSomeWay(const std::vector<std::int64_t>& needs, const std::vector<std::int64_t>& room)
{
    struct State {
        int block = -1; // the block being filled
        std::int64_t left = 0;
        bool reached = false;
    };
    const std::size_t sets = std::size_t(1) << needs.size();
    std::vector<State> best(sets);
    best[0].reached = true;
    const auto better = [](const State& a, const State& b) {
        return !b.reached || a.block < b.block || (a.block == b.block && a.left > b.left);
    };
    for (std::size_t set = 0; set < sets; ++set) {
        if (!best[set].reached)
            continue;
        for (std::size_t i = 0; i < needs.size(); ++i) {
            if (set & (std::size_t(1) << i))
                continue;
            State next = best[set];
            if (needs[i] <= next.left) {
                next.left -= needs[i];
            } else {
                auto b = static_cast<std::size_t>(next.block + 1);
                while (b < room.size() && room[b] < needs[i])
                    ++b;
                if (b == room.size())
                    continue;
                next = {static_cast<int>(b), room[b] - needs[i], true};
            }
            State& there = best[set | (std::size_t(1) << i)];
            if (better(next, there))
                there = next;
        }
    }
    return best[sets - 1].reached;
}

// Sets of 3 to 8 replacements and one deletion of the demo's entries: the pictures replaced
// and the one deleted free their entries, and the replacements get new entries as long as
// entries of the firmware drawn at random.
void BM_PlacementPlacesEverySetThatFits(benchmark::State& state)
{
    constexpr int kSets = 20000;
    struct Entry {
        std::int32_t offset;
        std::int32_t dataSize;
    };
    std::vector<Entry> entries;
    for (const demo::DemoPicture& p : Demo().pictures)
        if (p.sharesEntryWith < 0 && (p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked))
            entries.push_back({p.offset, p.dataSize});
    const auto deletedEntry
        = static_cast<int>(PackPicture(PngPicture::Blank(kColorTypeRgba, 1, 1)).size() + kEntryHeaderSize);
    int placeable = 0;
    int bestFitRefused = 0;
    int refused = 0;
    int placedWithoutPlace = 0;
    for (auto _ : state) {
        std::mt19937 random(kSeed);
        for (int set = 0; set < kSets; ++set) {
            const int replaced = 3 + static_cast<int>(random() % 6);
            std::vector<std::size_t> chosen;
            while (chosen.size() < std::size_t(replaced) + 1) {
                const std::size_t e = random() % entries.size();
                if (std::find(chosen.begin(), chosen.end(), e) == chosen.end())
                    chosen.push_back(e);
            }
            TBlockArray blocks;
            TimArray candidates;
            for (std::size_t k = 0; k < chosen.size(); ++k) {
                const Entry& e = entries[chosen[k]];
                blocks.push_back({e.offset, e.dataSize + 11, 0});
                TfnImage c;
                c.Name = QString::number(k);
                c.OrigOffset = e.offset;
                // The first is the shared deleted picture.
                c.State = k == 0 ? PictureState::Deleted : PictureState::Replaced;
                const int length = k == 0 ? deletedEntry : entries[random() % entries.size()].dataSize + 12;
                c.NewData = QByteArray(length, '\x5A');
                c.NewSize = length - 12;
                candidates.push_back(c);
            }
            NormalizeFreeBlocks(blocks);
            std::vector<std::int64_t> needs;
            std::vector<std::int64_t> room;
            for (const TfnImage& c : candidates)
                needs.push_back(c.NewData.size() + 1);
            for (const TFreeBlock& b : blocks)
                room.push_back(std::int64_t(b.Length) + 1);
            const bool fits = FitsSomeWay(needs, room);
            TimArray literal = candidates;
            const bool literalPlaced = reference::LiteralPlace(literal, blocks);
            TimArray placed = candidates;
            const bool searchPlaced = DryPlaceCandidates(placed, blocks).allPlaced;
            placeable += fits ? 1 : 0;
            bestFitRefused += fits && !literalPlaced ? 1 : 0;
            refused += fits && !searchPlaced ? 1 : 0;
            placedWithoutPlace += !fits && searchPlaced ? 1 : 0;
        }
    }
    if (placedWithoutPlace > 0) {
        state.SkipWithError("a set was placed that fits in no way");
        return;
    }
    state.counters["sets"] = kSets;
    state.counters["placeable"] = placeable;
    state.counters["best_fit_refused"] = bestFitRefused;
    state.counters["refused"] = refused;
    state.counters["target"] = 0;
    char label[64];
    std::snprintf(label, sizeof label, "placeable sets refused target 0: %s", refused == 0 ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_PlacementPlacesEverySetThatFits)
    ->Name("PlaceCandidates/3_to_8_replacements_and_a_deletion/refused_that_fit/target_0")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

} // namespace glyphsmith::bench
