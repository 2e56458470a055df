#include "Placement.h"

#include "../base/HexText.h"
#include "../base/Host.h"
#include "../firmware/ByteReader.h"

#include <QHash>
#include <algorithm>

namespace glyphsmith {

namespace {

std::int32_t EntryLength(const TfnImage& candidate) { return static_cast<std::int32_t>(candidate.NewData.size()); }

// For each candidate, the earlier candidate whose new entry it shares (the same original
// entry and the same bytes), or -1 when it needs a place of its own. Candidate 0 is never
// shared: pictures of its entry that are candidates get copies of their own.
std::vector<std::ptrdiff_t> DuplicatesOf(const TimArray& candidates)
{
    std::vector<std::ptrdiff_t> duplicateOf(candidates.size(), -1);
    QHash<std::int32_t, std::vector<std::size_t>> byOrigin;
    for (std::size_t c = 1; c < candidates.size(); ++c) {
        std::vector<std::size_t>& placed = byOrigin[candidates[c].OrigOffset];
        const auto d = std::find_if(placed.begin(), placed.end(),
                                    [&](std::size_t p) { return candidates[p].NewData == candidates[c].NewData; });
        if (d != placed.end())
            duplicateOf[c] = static_cast<std::ptrdiff_t>(*d);
        else
            placed.push_back(c);
    }
    return duplicateOf;
}

// Best fit as the patches have always placed: candidate 0 into the first block long enough,
// then each candidate that needs a place into the shortest block that takes it, the list
// sorted again before each. Goes on past a candidate that finds none, which takes no space.
struct BestFitResult {
    std::vector<std::int32_t> places;
    std::vector<UnplacedCandidate> unplaced;
    bool firstPlaced = false;
};

BestFitResult BestFit(const TimArray& candidates, const std::vector<std::ptrdiff_t>& duplicateOf,
                      TBlockArray freeBlocks, bool exchangeOrder)
{
    BestFitResult result;
    result.places.assign(candidates.size(), 0);
    PlacementBlocks blocks(std::move(freeBlocks), exchangeOrder);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (duplicateOf[c] >= 0) {
            result.places[c] = result.places[static_cast<std::size_t>(duplicateOf[c])];
            continue;
        }
        blocks.Resort();
        const std::ptrdiff_t k = blocks.FirstFit(EntryLength(candidates[c]));
        if (k < 0) {
            // What it lacks: the longest block left is the last of the sorted list.
            const std::int64_t longest = blocks.Blocks().empty() ? 0 : std::max(0, blocks.Blocks().back().Length);
            result.unplaced.push_back(
                {candidates[c].Name, candidates[c].OrigOffset, EntryLength(candidates[c]) - longest});
            continue;
        }
        result.places[c] = blocks.Blocks()[static_cast<std::size_t>(k)].Offset;
        blocks.Take(static_cast<std::size_t>(k), EntryLength(candidates[c]));
        result.firstPlaced = result.firstPlaced || c == 0;
    }
    return result;
}

// Fewer candidates left out, then fewer bytes lacking.
std::int64_t BytesShort(const std::vector<UnplacedCandidate>& unplaced)
{
    std::int64_t bytes = 0;
    for (const UnplacedCandidate& u : unplaced)
        bytes += u.bytesShort;
    return bytes;
}
bool FewerLeftOut(const std::vector<UnplacedCandidate>& a, const std::vector<UnplacedCandidate>& b)
{
    return a.size() != b.size() ? a.size() < b.size() : BytesShort(a) < BytesShort(b);
}

// Where best fit does not place every candidate: the further searches, in turn, on the
// candidates that need a place of their own. The places of every candidate, or nothing;
// without a placement, `unplaced` becomes the dry run of largest first where it leaves out
// fewer than best fit did.
std::optional<std::vector<std::int32_t>>
SearchFurther(const TimArray& candidates, const std::vector<std::ptrdiff_t>& duplicateOf, const TBlockArray& blocks,
              std::int64_t effort, PlacementMethod& method, std::vector<UnplacedCandidate>& unplaced)
{
    std::vector<PlacementItem> items;
    std::vector<std::size_t> itemOf; // candidate -> item
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        itemOf.push_back(items.size());
        if (duplicateOf[c] < 0)
            items.push_back({EntryLength(candidates[c]), candidates[c].OrigOffset});
    }
    std::vector<ShortItem> shortItems;
    std::optional<ItemPlaces> places = PlaceLargestFirst(items, blocks, &shortItems);
    method = PlacementMethod::LargestFirst;
    if (!places) {
        places = PlaceInOwnEntries(items, blocks);
        method = PlacementMethod::OwnEntries;
    }
    if (!places) {
        places = PlaceByExactSearch(items, blocks, effort);
        method = PlacementMethod::ExactSearch;
    }
    if (!places) {
        std::vector<UnplacedCandidate> largestFirst;
        for (const ShortItem& s : shortItems) {
            std::size_t c = 0;
            while (duplicateOf[c] >= 0 || itemOf[c] != s.item)
                ++c;
            largestFirst.push_back({candidates[c].Name, candidates[c].OrigOffset, s.bytesShort});
        }
        if (FewerLeftOut(largestFirst, unplaced))
            unplaced = std::move(largestFirst);
        return std::nullopt;
    }
    std::vector<std::int32_t> result(candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c)
        result[c] = duplicateOf[c] >= 0 ? result[static_cast<std::size_t>(duplicateOf[c])] : (*places)[itemOf[c]];
    return result;
}

const char* MethodText(PlacementMethod method)
{
    switch (method) {
    case PlacementMethod::BestFit: return "best fit";
    case PlacementMethod::LargestFirst: return "largest first";
    case PlacementMethod::OwnEntries: return "each in its own entry first";
    case PlacementMethod::ExactSearch: return "by an exact search";
    }
    return "";
}

// The log of a placement that placed every candidate, as best fit has always written it.
void LogPlacement(Host& host, const TimArray& candidates, const std::vector<std::ptrdiff_t>& duplicateOf,
                  const TBlockArray& blocks, PlacementMethod method)
{
    if (method != PlacementMethod::BestFit)
        host.Log(
            QStringLiteral("Best fit leaves images without a block; placed %1").arg(QLatin1String(MethodText(method))));
    std::int64_t total = 0;
    for (const TFreeBlock& b : blocks)
        total += b.Length;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const TfnImage& candidate = candidates[c];
        if (duplicateOf[c] >= 0) {
            host.Log(QStringLiteral("Image: ") + candidate.Name + QStringLiteral(" is a duplicate of ")
                     + candidates[static_cast<std::size_t>(duplicateOf[c])].Name + QStringLiteral(", offset: ")
                     + Hex6(candidate.Offset));
            continue;
        }
        total -= EntryLength(candidate) + 1;
        if (c > 0)
            host.Log(QStringLiteral("Image: ") + candidate.Name + QStringLiteral("; offset: ") + Hex6(candidate.Offset)
                     + QStringLiteral("; length: ") + Hex6(candidate.NewSize));
    }
    host.Log(QStringLiteral("%1 free blocks left, total size: %2").arg(blocks.size()).arg(total));
    host.Log(QStringLiteral("------------------------- Ok -------------------------"));

    for (std::size_t i = 0; i < candidates.size(); ++i)
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            const TfnImage& a = candidates[i];
            const TfnImage& b = candidates[j];
            if (b.Offset >= a.Offset
                && std::int64_t(b.Offset) + EntryLength(b) < std::int64_t(a.Offset) + EntryLength(a))
                host.Log(QStringLiteral("Image %1 intersects with image %2!").arg(a.Name, b.Name));
        }
}

// The one placement; with a host it logs, and on failure empties the candidates.
PlacementOutcome Place(TimArray& candidates, const TBlockArray& freeBlocks, Host* host, PlacementLimits limits)
{
    PlacementOutcome outcome;
    if (candidates.empty()) {
        outcome.allPlaced = true;
        return outcome;
    }
    const auto newSize = [](const TfnImage& c) { return c.NewSize; };
    if (limits.exchangeOrder)
        ExchangeSort(candidates, 1, newSize);
    else
        std::stable_sort(candidates.begin() + 1, candidates.end(),
                         [&newSize](const TfnImage& a, const TfnImage& b) { return newSize(a) < newSize(b); });
    const std::vector<std::ptrdiff_t> duplicateOf = DuplicatesOf(candidates);
    BestFitResult bestFit = BestFit(candidates, duplicateOf, freeBlocks, limits.exchangeOrder);
    outcome.firstPlaced = bestFit.firstPlaced;
    outcome.firstOffset = bestFit.places[0];
    std::optional<std::vector<std::int32_t>> places;
    if (bestFit.unplaced.empty())
        places = std::move(bestFit.places);
    else
        places = SearchFurther(candidates, duplicateOf, freeBlocks, limits.effort, outcome.method, bestFit.unplaced);
    if (!places) {
        outcome.unplaced = std::move(bestFit.unplaced);
        if (host) {
            for (const UnplacedCandidate& u : outcome.unplaced)
                host->Log(QStringLiteral("Image: %1 does not fit the free space: %2 bytes short")
                              .arg(u.name)
                              .arg(u.bytesShort));
            host->Log(QStringLiteral("----------------------- Failed -----------------------"));
            candidates.clear();
        }
        return outcome;
    }
    outcome.allPlaced = true;
    outcome.firstPlaced = true;
    outcome.firstOffset = (*places)[0];
    for (std::size_t c = 0; c < candidates.size(); ++c)
        candidates[c].Offset = (*places)[c];
    if (host)
        LogPlacement(*host, candidates, duplicateOf, freeBlocks, outcome.method);
    return outcome;
}

} // namespace

PlacementBlocks::PlacementBlocks(TBlockArray blocks, bool exchangeOrder)
    : blocks_(std::move(blocks))
{
    if (exchangeOrder)
        SortBlocksByLength(blocks_);
    else
        std::stable_sort(blocks_.begin(), blocks_.end(),
                         [](const TFreeBlock& a, const TFreeBlock& b) { return a.Length < b.Length; });
}

void PlacementBlocks::Resort()
{
    if (taken_ < 0)
        return;
    // The list was sorted, then the block at p got shorter. A full exchange sort moves it
    // to the first longer block q and carries that block on through p: each block between
    // them that is longer than the carried one trades places with it.
    const auto p = static_cast<std::size_t>(taken_);
    taken_ = -1;
    const std::int32_t length = blocks_[p].Length;
    const auto q = static_cast<std::size_t>(
        std::upper_bound(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(p), length,
                         [](std::int32_t l, const TFreeBlock& b) { return l < b.Length; })
        - blocks_.begin());
    if (q == p)
        return;
    std::swap(blocks_[q], blocks_[p]);
    for (std::size_t i = q + 1; i < p; ++i)
        if (blocks_[p].Length < blocks_[i].Length)
            std::swap(blocks_[i], blocks_[p]);
}

std::ptrdiff_t PlacementBlocks::FirstFit(std::int64_t length) const
{
    const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), length,
                                     [](const TFreeBlock& b, std::int64_t l) { return b.Length < l; });
    return it == blocks_.end() ? -1 : it - blocks_.begin();
}

void PlacementBlocks::Take(std::size_t k, std::int32_t length)
{
    blocks_[k].Offset += length + 1;
    blocks_[k].Length -= length + 1;
    taken_ = static_cast<std::ptrdiff_t>(k);
}

TimArray PlacementCandidates(const TimArray& working, std::int32_t globalDeletedIndex)
{
    TimArray candidates;
    std::size_t g = 0;
    for (std::size_t i = 0; i < working.size(); ++i) {
        const TfnImage& w = working[i];
        const bool isGlobalDeleted = static_cast<std::int32_t>(i) == globalDeletedIndex;
        if (w.HasNewEntry() || isGlobalDeleted) {
            if (isGlobalDeleted)
                g = candidates.size();
            candidates.push_back(w);
        }
    }
    if (!candidates.empty())
        std::swap(candidates[g], candidates[0]);
    return candidates;
}

std::vector<std::pair<std::size_t, std::size_t>> SharerCopies(const TimArray& working)
{
    std::vector<std::pair<std::size_t, std::size_t>> copies;
    QHash<std::int32_t, std::size_t> firstChanged;
    for (std::size_t i = 0; i < working.size(); ++i) {
        const std::int32_t origin = working[i].OrigOffset;
        const bool changed = working[i].Changed();
        if (const auto a = firstChanged.constFind(origin); a != firstChanged.constEnd()) {
            if (!changed)
                copies.emplace_back(i, a.value());
        } else if (changed) {
            firstChanged.insert(origin, i);
        }
    }
    return copies;
}

std::int64_t PlacementNeed(const TimArray& candidates)
{
    const std::vector<std::ptrdiff_t> duplicateOf = DuplicatesOf(candidates);
    std::int64_t need = 0;
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (duplicateOf[c] < 0)
            need += EntryLength(candidates[c]) + 1;
    return need;
}

std::int64_t PlacementRoom(const TBlockArray& blocks)
{
    std::int64_t room = 0;
    for (const TFreeBlock& b : blocks)
        room += std::max(0, b.Length + 1);
    return room;
}

PlacementOutcome PlaceCandidates(TimArray& candidates, const TBlockArray& blocks, Host& host)
{
    return Place(candidates, blocks, &host, kPatchLimits);
}

PlacementOutcome DryPlaceCandidates(TimArray& candidates, const TBlockArray& blocks, PlacementLimits limits)
{
    return Place(candidates, blocks, nullptr, limits);
}

} // namespace glyphsmith
