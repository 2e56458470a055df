#pragma once

// Whether the edits place: a dry run of the placement a patch makes (PlaceNewData), with
// its rules and its code, writing nothing. Asked after every edit, by the free-space line,
// by a replacement that would leave the edits unplaceable, by fitting, which aims at the
// space a picture may take, and by a batch, which keeps what places (LeaveOut.h).

#include "../codec/PictureRecord.h"
#include "Placement.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace glyphsmith {

class EditSession;

// A new entry supposed for a picture (and every picture that shares its entry), in place of
// whatever it has: the data bytes after the entry's header.
struct SupposedEntry {
    int picture;
    std::int64_t dataLength;
};

// What a dry run of the placement found.
struct SpaceVerdict {
    struct Unplaced {
        int picture;             // the first picture of the entry that found no block
        std::int64_t bytesShort; // its entry's length beyond the longest block left at its turn
    };
    // In the order placement meets them.
    std::vector<Unplaced> unplaced;

    bool Places() const { return unplaced.empty(); }
    // What the pictures that do not place lack, each at its turn.
    std::int64_t BytesShort() const;
    // Whether the entry of picture `picture` is among those that do not place.
    bool Unplaces(const EditSession& session, int picture) const { return UnplacedOf(session, picture).has_value(); }
    // The entry of picture `picture` among those that do not place, with what it lacks.
    std::optional<Unplaced> UnplacedOf(const EditSession& session, int picture) const;
};

// Places the edits as a patch would (the pictures of one entry following the first that
// changed, the free blocks rebuilt from the working table), with `supposed` in place of
// the entries those pictures have, and changes nothing of the edits.
SpaceVerdict CheckSpace(EditSession& session, const std::vector<SupposedEntry>& supposed = {});

// The edits with `supposed` in place, as CheckSpace places them.
struct SupposedEdits {
    TimArray working;
    std::int32_t globalDeletedIndex;
};
SupposedEdits WithSupposed(EditSession& session, const std::vector<SupposedEntry>& supposed);

// The verdict of a placement that left `unplaced` without a block.
SpaceVerdict VerdictOf(const EditSession& session, const std::vector<UnplacedCandidate>& unplaced);

// The edits `working` holds, with `globalDeletedIndex` the shared deleted picture, placed as
// a patch would, as far as `limits` go.
SpaceVerdict CheckSpaceOf(EditSession& session, TimArray working, std::int32_t globalDeletedIndex,
                          PlacementLimits limits = kPatchLimits);

// What the edits of `working` need of the free space and what it holds, as placement counts
// them (PlacementNeed, PlacementRoom): they place only when the need is at most what is held,
// and even then the way the blocks are cut may keep them from placing.
struct SpaceTotals {
    std::int64_t need = 0;
    std::int64_t held = 0;
};
SpaceTotals SpaceTotalsOf(EditSession& session, TimArray working, std::int32_t globalDeletedIndex);

// "PICTURE does not fit the free space: N bytes short. ...": the line the free space shows
// for edits that do not place; empty when they do.
QString ShortOfSpaceText(const EditSession& session, const SpaceVerdict& verdict);

// "PICTURE does not fit the free space: N bytes short.", once for each that does not place.
QStringList UnplacedLines(const EditSession& session, const SpaceVerdict& verdict);

// The most data bytes, at most `upTo`, that picture `index` may get so that the edits place;
// nothing when even an empty entry does not. Found by halving, each step a dry run.
std::optional<std::int64_t> SpaceBudget(EditSession& session, int index, std::int64_t upTo);

} // namespace glyphsmith
