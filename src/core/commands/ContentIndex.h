#pragma once

// The pictures of a firmware by what they show: how a file of a pack, or an edit of a patch,
// made for one version of the firmware finds its picture in another, where the pictures lie
// elsewhere, under other ids and without names. A picture is found by its original's content
// first; names and ids only tell apart pictures that show the same.

#include "../codec/PictureHash.h"

#include <QHash>
#include <QString>

#include <vector>

namespace glyphsmith {

class EditSession;

// How a file or an edit found its picture.
enum class FoundBy { Content, Name, Id };

// A picture as it was in the firmware a file or an edit was made for: what tells apart the
// pictures of this firmware that show the same. Each part may be unknown (empty, -1).
struct PictureIdentity {
    int index = -1;   // its place in that firmware's table
    QString id;       // its id there, in hexadecimal
    QString readable; // its readable name there
};

// Where an original is in this firmware.
struct ContentFind {
    int picture = -1; // the picture found, or -1
    // Where the original is here more than once and nothing tells which: one picture of each
    // entry that shows it, in table order.
    std::vector<int> candidates;

    bool Found() const { return picture >= 0; }
    bool Ambiguous() const { return !candidates.empty(); }
    bool Gone() const { return !Found() && !Ambiguous(); }
};

class ContentIndex {
public:
    // The content of every original picture of the session, decoded and hashed on worker
    // threads while the window repaints; the session's own records stay as they are.
    explicit ContentIndex(EditSession& session);

    const PictureContent& Of(int picture) const { return contents_.at(static_cast<std::size_t>(picture)); }
    // The pictures whose originals show `hash`, in table order.
    std::vector<int> Showing(const PictureHash& hash) const { return byHash_.value(hash); }

    // The picture of `showing` (pictures that show one original) that `identity` is: where
    // they lie in one entry, that entry's; where in several, the one entry that has a picture
    // of the identity's place and id, else of its readable name, else of its id. The picture
    // is the entry's of the identity's id where the entry has one, else the entry's first.
    ContentFind Pick(const std::vector<int>& showing, const PictureIdentity& identity) const;

private:
    EditSession& session_;
    std::vector<PictureContent> contents_;
    QHash<PictureHash, std::vector<int>> byHash_;
};

} // namespace glyphsmith
