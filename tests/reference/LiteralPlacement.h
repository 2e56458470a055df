#pragma once

// The placement rules taken word for word, as the reference the optimised placement is
// held to by the tests and measured against by the benchmark: candidates from position 1
// sorted by NewSize with the exchange sort, the block list sorted whole by length with
// the exchange sort before every placement, the first block at least as long as the
// entry taken from its start (the entry and the byte after it), and a candidate of an
// original entry already placed pointed at that placement.

#include "core/editing/FreeBlocks.h"

namespace glyphsmith::reference {

// Places the candidates, writing their Offsets; false when some candidate finds no block.
inline bool LiteralPlace(TimArray& c, TBlockArray blocks)
{
    ExchangeSort(c, 1, [](const TfnImage& x) { return x.NewSize; });
    SortBlocksByLength(blocks);
    const auto length = [](const TfnImage& x) { return static_cast<std::int32_t>(x.NewData.size()); };
    const auto firstFit = [&blocks](std::int32_t needed) {
        std::size_t k = 0;
        while (k < blocks.size() && blocks[k].Length < needed)
            ++k;
        return k;
    };
    const auto take = [&](std::size_t k, TfnImage& x) {
        x.Offset = blocks[k].Offset;
        blocks[k].Offset += length(x) + 1;
        blocks[k].Length -= length(x) + 1;
    };
    if (c.empty())
        return true;
    std::size_t k = firstFit(length(c[0]));
    if (k == blocks.size())
        return false;
    take(k, c[0]);
    TimArray placed;
    for (std::size_t i = 1; i < c.size(); ++i) {
        const TfnImage* first = nullptr;
        for (const TfnImage& p : placed)
            if (p.OrigOffset == c[i].OrigOffset) {
                first = &p;
                break;
            }
        if (first) {
            c[i].Offset = first->Offset;
            continue;
        }
        SortBlocksByLength(blocks);
        k = firstFit(length(c[i]));
        if (k == blocks.size())
            return false;
        take(k, c[i]);
        placed.push_back(c[i]);
    }
    return true;
}

} // namespace glyphsmith::reference
