#pragma once

// The placements tried when best fit leaves an entry without a block: largest first, each
// entry in the span its own picture gave up, then an exact search whose effort is bounded.
// Each takes the entries and the blocks as they are before anything is placed and gives a
// place for every entry, or nothing. A placement keeps the rules of best fit: an entry of
// length L lies inside one block, ends at most at the block's end, and the byte after it is
// written by no other entry (so a block of Length B takes entries whose L + 1 add up to at
// most B + 1).

#include "FreeBlocks.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace glyphsmith {

// An entry that needs a place: its length, and where its picture's own entry lay.
struct PlacementItem {
    std::int32_t length;
    std::int32_t ownOffset;
};

// The place of each item, in the order of the items.
using ItemPlaces = std::vector<std::int32_t>;

// An item that found no block, and how much its length exceeds the longest block left then.
struct ShortItem {
    std::size_t item;
    std::int64_t bytesShort;
};

// Largest first, each into the shortest block that takes it. With `shortItems`, goes on past
// each item that finds no block and lists them.
std::optional<ItemPlaces> PlaceLargestFirst(const std::vector<PlacementItem>& items, const TBlockArray& blocks,
                                            std::vector<ShortItem>* shortItems = nullptr);

// Every item that fits the span its own picture gave up goes there, the largest first; the
// others then go largest first into what is left.
std::optional<ItemPlaces> PlaceInOwnEntries(const std::vector<PlacementItem>& items, const TBlockArray& blocks);

// A search through the ways of sharing the blocks out among the items, largest item first,
// that gives up once it has spent `effort`, each step costing the items and blocks it looks
// at. Finds a placement whenever one exists and the effort suffices.
std::optional<ItemPlaces> PlaceByExactSearch(const std::vector<PlacementItem>& items, const TBlockArray& blocks,
                                             std::int64_t effort);


} // namespace glyphsmith
