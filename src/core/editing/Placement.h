#pragma once

#include "FreeBlocks.h"

namespace glyphsmith {

class Host;

// The block list of one placement, kept in exactly the order that sorting it by length
// with the exchange sort before every placement would give, without sorting it whole
// each time: between two sorts only the block an entry was taken from has changed.
class PlacementBlocks {
public:
    explicit PlacementBlocks(TBlockArray blocks);

    // The order a full exchange sort by length would give now.
    void Resort();
    // Index of the first block that can take `length` bytes, or -1.
    std::ptrdiff_t FirstFit(std::int64_t length) const;
    // An entry of `length` bytes goes at the start of block k; the byte after it is skipped.
    void Take(std::size_t k, std::int32_t length);

    const TBlockArray& Blocks() const { return blocks_; }

private:
    TBlockArray blocks_;
    std::ptrdiff_t taken_ = -1; // the block changed since the last sort
};

// How placing the candidates went.
struct PlacementOutcome {
    bool firstPlaced = false;     // candidate 0 found a block
    std::int32_t firstOffset = 0; // and this place
    bool allPlaced = false;
};

// Places the candidates (candidate 0 first, the rest smallest first) into the blocks by
// best fit and writes the chosen places into their Offsets. Candidates that come from one
// original entry are placed once. Logs every step; on failure tells the user and leaves
// `candidates` empty.
PlacementOutcome PlaceCandidates(TimArray& candidates, TBlockArray blocks, Host& host);

} // namespace glyphsmith
