#include "Placement.h"

#include "../base/Host.h"
#include "../firmware/ByteReader.h"

#include <QHash>
#include <algorithm>

namespace glyphsmith {

namespace {

std::int32_t EntryLength(const TfnImage& candidate) { return static_cast<std::int32_t>(candidate.NewData.size()); }

// What a candidate lacks: the longest block left is the last of the sorted list.
UnplacedCandidate Unplaced(const TfnImage& candidate, const PlacementBlocks& blocks)
{
    const std::int64_t longest = blocks.Blocks().empty() ? 0 : std::max(0, blocks.Blocks().back().Length);
    return {candidate.Name, candidate.OrigOffset, EntryLength(candidate) - longest};
}

// The one placement; with a host it logs and stops at the first candidate without a block,
// without one it is a silent dry run that goes on.
PlacementOutcome Place(TimArray& candidates, TBlockArray freeBlocks, Host* host)
{
    PlacementOutcome outcome;
    const auto log = [host](const QString& line) {
        if (host)
            host->Log(line);
    };
    const auto fail = [&](const TfnImage& candidate, const PlacementBlocks& blocks) {
        outcome.unplaced.push_back(Unplaced(candidate, blocks));
        if (!host)
            return false;
        candidates.clear();
        log(QStringLiteral("----------------------- Failed -----------------------"));
        return true;
    };
    if (candidates.empty()) {
        outcome.allPlaced = true;
        return outcome;
    }
    ExchangeSort(candidates, 1, [](const TfnImage& c) { return c.NewSize; });
    PlacementBlocks blocks(std::move(freeBlocks));

    const std::ptrdiff_t first = blocks.FirstFit(EntryLength(candidates[0]));
    if (first < 0) {
        if (fail(candidates[0], blocks))
            return outcome;
    } else {
        candidates[0].Offset = blocks.Blocks()[static_cast<std::size_t>(first)].Offset;
        blocks.Take(static_cast<std::size_t>(first), EntryLength(candidates[0]));
        outcome.firstPlaced = true;
        outcome.firstOffset = candidates[0].Offset;
    }

    // The placed candidates of each original entry; candidate 0 is never among them. A
    // candidate whose new entry one of them holds already is its duplicate: pictures of one
    // entry that hold edits of their own each get their own place.
    QHash<std::int32_t, std::vector<std::size_t>> placedByOrigin;
    for (std::size_t c = 1; c < candidates.size(); ++c) {
        TfnImage& candidate = candidates[c];
        static const std::vector<std::size_t> none;
        const auto ofOrigin = placedByOrigin.constFind(candidate.OrigOffset);
        const std::vector<std::size_t>& placed = ofOrigin == placedByOrigin.constEnd() ? none : ofOrigin.value();
        if (const auto d = std::find_if(placed.begin(), placed.end(),
                                        [&](std::size_t p) { return candidates[p].NewData == candidate.NewData; });
            d != placed.end()) {
            const TfnImage& original = candidates[*d];
            candidate.Offset = original.Offset;
            log(QStringLiteral("Image: ") + candidate.Name + QStringLiteral(" is a duplicate of ") + original.Name
                + QStringLiteral(", offset: ") + Hex6(candidate.Offset));
            continue;
        }
        blocks.Resort();
        const std::ptrdiff_t k = blocks.FirstFit(EntryLength(candidate));
        if (k >= 0) {
            candidate.Offset = blocks.Blocks()[static_cast<std::size_t>(k)].Offset;
            log(QStringLiteral("Image: ") + candidate.Name + QStringLiteral("; offset: ") + Hex6(candidate.Offset)
                + QStringLiteral("; length: ") + Hex6(candidate.NewSize));
            blocks.Take(static_cast<std::size_t>(k), EntryLength(candidate));
        }
        placedByOrigin[candidate.OrigOffset].push_back(c);
        if (k < 0 && fail(candidate, blocks))
            return outcome;
    }
    outcome.allPlaced = outcome.unplaced.empty();
    if (!host)
        return outcome;

    std::int64_t total = 0;
    for (const TFreeBlock& b : blocks.Blocks())
        total += b.Length;
    log(QStringLiteral("%1 free blocks left, total size: %2").arg(blocks.Blocks().size()).arg(total));
    log(QStringLiteral("------------------------- Ok -------------------------"));

    for (std::size_t i = 0; i < candidates.size(); ++i)
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            const TfnImage& a = candidates[i];
            const TfnImage& b = candidates[j];
            if (b.Offset >= a.Offset
                && std::int64_t(b.Offset) + EntryLength(b) < std::int64_t(a.Offset) + EntryLength(a))
                log(QStringLiteral("Image %1 intersects with image %2!").arg(a.Name, b.Name));
        }
    return outcome;
}

} // namespace

PlacementBlocks::PlacementBlocks(TBlockArray blocks)
    : blocks_(std::move(blocks))
{
    SortBlocksByLength(blocks_);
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
        if ((w.Replaced && !w.Deleted) || isGlobalDeleted) {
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
        const bool changed = working[i].Replaced || working[i].Deleted;
        if (const auto a = firstChanged.constFind(origin); a != firstChanged.constEnd()) {
            if (!changed)
                copies.emplace_back(i, a.value());
        } else if (changed) {
            firstChanged.insert(origin, i);
        }
    }
    return copies;
}

PlacementOutcome PlaceCandidates(TimArray& candidates, TBlockArray blocks, Host& host)
{
    return Place(candidates, std::move(blocks), &host);
}

PlacementOutcome DryPlaceCandidates(TimArray& candidates, TBlockArray blocks)
{
    return Place(candidates, std::move(blocks), nullptr);
}

} // namespace glyphsmith
