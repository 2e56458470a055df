#pragma once

// Whether the edits place: a dry run of the placement a patch makes (PlaceNewData), with
// its rules and its code, writing nothing. Asked after every edit, by the free-space line,
// by a replacement that would leave the edits unplaceable, and by fitting, which aims at
// the space a picture may take.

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
    // In the order placement meets them: a patch stops at the first.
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

// "Short by N bytes: PICTURE does not place. ...": the line the free space shows for edits
// that do not place; empty when they do.
QString ShortOfSpaceText(const EditSession& session, const SpaceVerdict& verdict);

// The most data bytes, at most `upTo`, that picture `index` may get so that the edits place;
// nothing when even an empty entry does not. Found by halving, each step a dry run.
std::optional<std::int64_t> SpaceBudget(EditSession& session, int index, std::int64_t upTo);

} // namespace glyphsmith
