#include "PlacementSearch.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace glyphsmith {

namespace {

// The items, longest first; equal lengths in their own order.
std::vector<std::size_t> LongestFirst(const std::vector<PlacementItem>& items)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&items](std::size_t a, std::size_t b) { return items[a].length > items[b].length; });
    return order;
}

// What a block takes of the sum of the items' (length + 1).
std::int64_t Capacity(const TFreeBlock& block) { return std::int64_t(block.Length) + 1; }

// The exact search: the state is what each block can still take. Blocks that can still take
// the same are alike for the rest of the search, so each is tried once; an item goes into
// the block that takes it with the least to spare first, which finds a placement soonest.
class ExactSearch {
public:
    ExactSearch(const std::vector<PlacementItem>& items, const TBlockArray& blocks, std::int64_t effort)
        : items_(items)
        , blocks_(blocks)
        , order_(LongestFirst(items))
        , chosen_(items.size())
        , effortLeft_(effort)
    {
        smallestNeed_ = items.empty() ? 0 : Need(order_.back());
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const std::int64_t capacity = Capacity(blocks[b]);
            if (capacity <= 0)
                continue;
            room_.push_back({capacity, b});
            total_ += capacity;
            if (capacity < smallestNeed_)
                dead_ += capacity;
        }
        std::stable_sort(room_.begin(), room_.end(),
                         [](const Room& a, const Room& b) { return a.capacity < b.capacity; });
        for (const std::size_t i : order_)
            demand_ += Need(i);
    }

    std::optional<ItemPlaces> Run()
    {
        if (!Place(0))
            return std::nullopt;
        // Each block's items one after another from its start.
        std::vector<std::int32_t> next(blocks_.size());
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            next[b] = blocks_[b].Offset;
        ItemPlaces places(items_.size());
        for (std::size_t depth = 0; depth < order_.size(); ++depth) {
            const std::size_t item = order_[depth];
            places[item] = next[chosen_[depth]];
            next[chosen_[depth]] += items_[item].length + 1;
        }
        return places;
    }

private:
    // What a block can still take; the list is sorted by it, and a block taken from goes
    // back to its place when the search returns.
    struct Room {
        std::int64_t capacity;
        std::size_t block;
    };

    std::int64_t Need(std::size_t item) const { return std::int64_t(items_[item].length) + 1; }

    // The items left at least as long as any one of them must fit the blocks that can take
    // that one: in what they can take together, and, where no two of them fit one block, in
    // number.
    bool LongestHold(std::size_t depth) const
    {
        const std::int64_t largest = room_.empty() ? 0 : room_.back().capacity;
        std::int64_t demand = 0;
        std::int64_t supply = 0;
        std::size_t items = 0;
        std::size_t blocks = 0;
        std::size_t r = room_.size();
        for (std::size_t d = depth; d < order_.size();) {
            const std::int64_t need = Need(order_[d]);
            for (; d < order_.size() && Need(order_[d]) == need; ++d, ++items)
                demand += need;
            for (; r > 0 && room_[r - 1].capacity >= need; --r, ++blocks)
                supply += room_[r - 1].capacity;
            if (demand > supply || (2 * need > largest && items > blocks))
                return false;
        }
        return true;
    }

    // Where a block of `capacity` would go: after every block that can take as much.
    std::size_t After(std::int64_t capacity) const
    {
        return static_cast<std::size_t>(std::upper_bound(room_.begin(), room_.end(), capacity,
                                                         [](std::int64_t c, const Room& r) { return c < r.capacity; })
                                        - room_.begin());
    }

    bool Place(std::size_t depth)
    {
        if (depth == order_.size())
            return true;
        // What the blocks can take, less what no item is short enough for, must hold what
        // is left to place.
        // Each step costs what checking it does: a look at every item left and every block.
        effortLeft_ -= static_cast<std::int64_t>(order_.size() - depth + room_.size());
        if (effortLeft_ < 0 || total_ - dead_ < demand_ || !LongestHold(depth))
            return false;
        const std::int64_t need = Need(order_[depth]);
        std::size_t at
            = static_cast<std::size_t>(std::lower_bound(room_.begin(), room_.end(), need,
                                                        [](const Room& r, std::int64_t n) { return r.capacity < n; })
                                       - room_.begin());
        while (at < room_.size()) {
            const std::int64_t capacity = room_[at].capacity;
            // The last block of this capacity, which comes back to the same place.
            const std::size_t last = After(capacity) - 1;
            const Room taken = room_[last];
            Take(last, need);
            chosen_[depth] = taken.block;
            if (Place(depth + 1))
                return true;
            Give(taken, need);
            if (effortLeft_ < 0)
                return false;
            at = After(capacity);
        }
        return false;
    }

    void Take(std::size_t at, std::int64_t need)
    {
        const Room taken = room_[at];
        room_.erase(room_.begin() + static_cast<std::ptrdiff_t>(at));
        const std::int64_t left = taken.capacity - need;
        if (left > 0)
            room_.insert(room_.begin() + static_cast<std::ptrdiff_t>(After(left)), {left, taken.block});
        total_ -= need;
        demand_ -= need;
        if (left < smallestNeed_)
            dead_ += left;
    }
    void Give(const Room& taken, std::int64_t need)
    {
        const std::int64_t left = taken.capacity - need;
        if (left < smallestNeed_)
            dead_ -= left;
        demand_ += need;
        total_ += need;
        if (left > 0)
            room_.erase(room_.begin() + static_cast<std::ptrdiff_t>(After(left) - 1));
        room_.insert(room_.begin() + static_cast<std::ptrdiff_t>(After(taken.capacity)), taken);
    }

    const std::vector<PlacementItem>& items_;
    const TBlockArray& blocks_;
    std::vector<std::size_t> order_;
    std::vector<std::size_t> chosen_; // the block of the item at each depth
    std::vector<Room> room_;          // sorted by capacity
    std::int64_t total_ = 0;          // what the blocks can still take
    std::int64_t dead_ = 0;           // of that, in blocks too short for the shortest item
    std::int64_t demand_ = 0;         // what the items left to place take
    std::int64_t smallestNeed_ = 0;
    std::int64_t effortLeft_;
};

} // namespace

std::optional<ItemPlaces> PlaceLargestFirst(const std::vector<PlacementItem>& items, const TBlockArray& blocks,
                                            std::vector<ShortItem>* shortItems)
{
    std::vector<std::int32_t> start(blocks.size());
    std::multimap<std::int32_t, std::size_t> byLength;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        start[b] = blocks[b].Offset;
        if (blocks[b].Length >= 0)
            byLength.emplace(blocks[b].Length, b);
    }
    ItemPlaces places(items.size());
    bool placedAll = true;
    for (const std::size_t i : LongestFirst(items)) {
        const std::int32_t length = items[i].length;
        const auto it = byLength.lower_bound(length);
        if (it == byLength.end()) {
            placedAll = false;
            if (!shortItems)
                return std::nullopt;
            const std::int64_t longest = byLength.empty() ? 0 : std::max(0, byLength.rbegin()->first);
            shortItems->push_back({i, length - longest});
            continue;
        }
        const std::size_t b = it->second;
        const std::int32_t left = it->first - length - 1;
        byLength.erase(it);
        places[i] = start[b];
        start[b] += length + 1;
        if (left >= 0)
            byLength.emplace(left, b);
    }
    if (!placedAll)
        return std::nullopt;
    return places;
}

std::optional<ItemPlaces> PlaceInOwnEntries(const std::vector<PlacementItem>& items, const TBlockArray& blocks)
{
    std::map<std::int32_t, std::int32_t> spans; // offset -> length of what is still free
    for (const TFreeBlock& b : blocks)
        if (b.Length > 0)
            spans[b.Offset] = std::max(spans[b.Offset], b.Length);
    ItemPlaces places(items.size());
    std::vector<PlacementItem> rest;
    std::vector<std::size_t> restOf;
    for (const std::size_t i : LongestFirst(items)) {
        const PlacementItem& item = items[i];
        auto span = spans.upper_bound(item.ownOffset);
        const bool inside = span != spans.begin()
                            && std::prev(span)->first + std::int64_t(std::prev(span)->second)
                                   >= std::int64_t(item.ownOffset) + item.length;
        if (!inside) {
            rest.push_back(item);
            restOf.push_back(i);
            continue;
        }
        --span;
        const auto [offset, length] = *span;
        spans.erase(span);
        places[i] = item.ownOffset;
        // What is left before the entry keeps a byte free in front of it; what is left after
        // it starts after the byte that follows it.
        if (const std::int32_t before = item.ownOffset - offset - 1; before > 0)
            spans[offset] = before;
        const std::int64_t afterStart = std::int64_t(item.ownOffset) + item.length + 1;
        if (const std::int64_t after = std::int64_t(offset) + length - afterStart; after > 0)
            spans[static_cast<std::int32_t>(afterStart)] = static_cast<std::int32_t>(after);
    }
    TBlockArray left;
    for (const auto& [offset, length] : spans)
        left.push_back({offset, length, 0});
    const std::optional<ItemPlaces> others = PlaceLargestFirst(rest, left);
    if (!others)
        return std::nullopt;
    for (std::size_t k = 0; k < rest.size(); ++k)
        places[restOf[k]] = (*others)[k];
    return places;
}

std::optional<ItemPlaces> PlaceByExactSearch(const std::vector<PlacementItem>& items, const TBlockArray& blocks,
                                             std::int64_t effort)
{
    return ExactSearch(items, blocks, effort).Run();
}

} // namespace glyphsmith
