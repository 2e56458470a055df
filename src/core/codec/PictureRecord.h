#pragma once

#include "../firmware/ImageTable.h"
#include "Fitting.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

namespace glyphsmith {

class PngPicture;

using TByteArray = QByteArray;

// What became of a picture: left as the firmware holds it, given a new entry of its own, or
// deleted (pointed at the shared empty entry).
enum class PictureState { Unchanged, Replaced, Deleted };

// The edit of one picture: its state, the new entry it was given and how that was made.
struct PictureEdit {
    PictureState State = PictureState::Unchanged;
    TByteArray NewData;          // complete new entry of a changed picture
    std::optional<ColorFit> Fit; // a replacement reduced to fit: what was done
    // The picture whose edit a changed record holds: itself, or another picture of its
    // original entry that was edited and took it along; -1 while unchanged.
    std::int32_t EditSource = -1;

    bool Changed() const { return State != PictureState::Unchanged; }
    bool Deleted() const { return State == PictureState::Deleted; }
    // A new entry of its own, which a patch places.
    bool HasNewEntry() const { return State == PictureState::Replaced; }

    // New entries are mostly shared between copies: the same bytes are not compared again.
    bool operator==(const PictureEdit& other) const
    {
        return State == other.State && Fit == other.Fit && EditSource == other.EditSource
               && NewData.size() == other.NewData.size()
               && (NewData.constData() == other.NewData.constData() || NewData == other.NewData);
    }
};

// A decoded picture, made on first need from the entry a record uses and shared by copies of
// the record; only a cache of that entry, so it is never part of what a record holds.
struct DecodedPicture {
    std::shared_ptr<const PngPicture> Picture;
};

// One picture of the image table: the row the firmware holds, the edit made of it, and its
// decoded picture.
struct TfnImage : ImageRow, PictureEdit, DecodedPicture {
    TfnImage() = default;
    explicit TfnImage(const ImageRow& row)
        : ImageRow(row)
    {
    }
};

using TimArray = std::vector<TfnImage>;

// The records of a table read from the firmware (ReadImageTable): its rows, not yet edited
// or decoded.
inline TimArray RecordsOf(const std::vector<ImageRow>& rows) { return {rows.begin(), rows.end()}; }

} // namespace glyphsmith
