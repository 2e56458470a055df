#pragma once

#include "../codec/PictureRecord.h"
#include "FreeBlocks.h"
#include "PlacementSearch.h"

namespace glyphsmith {

class Host;

// The block list of one placement, kept in exactly the order that sorting it by length
// with the exchange sort before every placement would give, without sorting it whole
// each time: between two sorts only the block an entry was taken from has changed.
class PlacementBlocks {
public:
    // Without `exchangeOrder`, blocks of equal length keep the order they came in.
    explicit PlacementBlocks(TBlockArray blocks, bool exchangeOrder = true);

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

// How far a placement goes: the effort its exact search spends at most, and whether it keeps
// the order the exchange sort leaves among entries, and among blocks, of equal length. That
// order decides only which of them goes where, never whether they place.
struct PlacementLimits {
    std::int64_t effort;
    bool exchangeOrder;
};
// A patch and what it is said to hold (some tens of milliseconds at most); the dry runs asked
// by the hundred, which only ask whether the edits place (a batch choosing what to leave out).
inline constexpr PlacementLimits kPatchLimits{20'000'000, true};
inline constexpr PlacementLimits kTrialLimits{1'000'000, false};

// A candidate that found no block long enough.
struct UnplacedCandidate {
    QString name;            // its Name
    std::int32_t origOffset; // its original entry
    std::int64_t bytesShort; // its entry's length beyond the longest block left at its turn
};

// How the candidates were placed: by best fit, the placement the patches have always made,
// or, where best fit leaves some entry without a block, by the first further search that
// places them all (PlacementSearch.h).
enum class PlacementMethod { BestFit, LargestFirst, OwnEntries, ExactSearch };

// How placing the candidates went.
struct PlacementOutcome {
    bool firstPlaced = false;     // best fit found candidate 0 a block
    std::int32_t firstOffset = 0; // and this place (where it went when every candidate placed)
    bool allPlaced = false;
    PlacementMethod method = PlacementMethod::BestFit;
    // When not every candidate places: those without a block as the placement that leaves
    // the fewest out (then the fewest bytes) met them, each taking no space.
    std::vector<UnplacedCandidate> unplaced;
};

// The candidates of a placement in the working table: every record HasNewEntry, and the
// shared deleted picture (`globalDeletedIndex`, -1 when there is none), which goes first;
// the others in table order.
TimArray PlacementCandidates(const TimArray& working, std::int32_t globalDeletedIndex);

// Pictures of one original entry follow the first of them that was changed, as a patch
// makes them; one that holds an edit of its own keeps it: (picture, the picture whose
// record it takes), in table order.
std::vector<std::pair<std::size_t, std::size_t>> SharerCopies(const TimArray& working);

// What the candidates take of the blocks: (length + 1) for each that needs a place of its
// own. What the blocks give: (Length + 1) for each. Placing needs the first to be at most
// the second.
std::int64_t PlacementNeed(const TimArray& candidates);
std::int64_t PlacementRoom(const TBlockArray& blocks);

// Places the candidates (candidate 0 first, the rest smallest first) into the blocks and
// writes the chosen places into their Offsets. Best fit comes first, and its places are
// taken whenever it places every candidate; otherwise the further searches are tried.
// Candidates that come from one original entry and hold one new entry are placed once.
// Logs every step; on failure logs it and leaves `candidates` empty: the caller tells the
// user.
PlacementOutcome PlaceCandidates(TimArray& candidates, const TBlockArray& blocks, Host& host);
// The same placement, silent: the dry run that tells whether the edits place.
PlacementOutcome DryPlaceCandidates(TimArray& candidates, const TBlockArray& blocks,
                                    PlacementLimits limits = kPatchLimits);

} // namespace glyphsmith
