// Placing the new entries of a large edit into the free blocks, against the placement
// done literally: the whole block list sorted with the exchange sort before every
// placement and searched from its start.

#include "BenchSupport.h"

#include "core/editing/Placement.h"
#include "reference/LiteralPlacement.h"

#include <array>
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
        deleted.Deleted = deleted.Replaced = true;
        candidates.push_back(deleted);
        for (int i = 1; i < kCandidateCount; ++i) {
            TfnImage c;
            c.Name = QString::number(0x1000 + i, 16).toUpper();
            c.Replaced = true;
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
        if (!host.messages.isEmpty()) {
            state.SkipWithError("the placement showed a message");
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

} // namespace

} // namespace glyphsmith::bench
