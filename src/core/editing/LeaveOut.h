#pragma once

// What a set of edits that does not place gives up so that the rest places: a batch leaves
// out the fewest of its pictures, then the fewest bytes of new entries, each with the bytes
// it lacks; a replacement's warning names the one replacement whose giving up would place
// the others. Every choice is tried by dry runs of the placement (SpaceCheck.h).

#include "../codec/PictureRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace glyphsmith {

class EditSession;

// The edits `working` holds (with `globalDeletedIndex` the shared deleted picture) as a set
// of which some may be given up: the entry of each of `optional` then holds again what
// `before` holds for it (and, where that is the entry of `beforeGlobalDeleted`, the shared
// deleted picture is that again).
struct OptionalEdits {
    const TimArray& working;
    std::int32_t globalDeletedIndex;
    const TimArray& before;
    std::int32_t beforeGlobalDeleted;
    std::vector<int> optional; // one picture of each entry
};

// An edit left out, and the bytes its new entry would have to lose for it to place beside
// the edits kept.
struct LeftOutEdit {
    int picture;
    std::int64_t bytesShort;
};

// How an edit left out is said to lack space: exactly, or at least (what the need would
// exceed the space by with it put back, with no dry run to find more).
enum class Lacking { Exactly, AtLeast };

// The fewest of the optional edits to give up so that the others place, and of those the
// fewest bytes of new entries; at most `most` of them. Empty when every edit places; nothing
// when giving up `most` (or all) of them is not enough. The dry runs are bounded: where
// trying every choice of the fewest would take too many, the choice is the best found by
// giving up first what frees the most, then putting back what the others place with.
std::optional<std::vector<LeftOutEdit>> ChooseLeftOut(EditSession& session, const OptionalEdits& edits,
                                                      std::size_t most = static_cast<std::size_t>(-1),
                                                      Lacking lacking = Lacking::Exactly);

// The one replacement whose giving up (the picture's original put back) places the other
// edits, the one with the fewest bytes where several would; nothing when none alone does.
std::optional<int> ReplacementToGiveUp(EditSession& session);

// What would make the edits place: "Delete an image, reduce colors, or give up the
// replacement of PICTURE." naming the ReplacementToGiveUp where there is one.
QString SpaceAdvice(EditSession& session);

} // namespace glyphsmith
