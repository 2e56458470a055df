#pragma once

#include "../firmware/ImageTable.h"
#include "../formats/VkpApply.h"

#include <QStringList>
#include <vector>

namespace glyphsmith {

// What a picture's original entry became under a patch.
enum class PatchEditKind { Deleted, Linked, Replaced };

// The edit a patch makes to pictures of one original entry. Pictures of one entry that the
// patch points at the same place take one edit; where it points them at different places,
// each place is an edit of its own.
struct PatchPictureEdit {
    std::vector<int> images; // every picture it reaches, in table order
    PatchEditKind kind = PatchEditKind::Replaced;
    std::int32_t offset = 0; // where the pictures' entry lies after the patch, from PicBase
    int linkTarget = -1;     // Linked: the picture whose original entry they now use
    // Replaced: the new entry (header and data) as the patch leaves it, and its picture.
    TImageKind entryKind = TImageKind::ikUnknown;
    QByteArray entry;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Pictures a patch changes that cannot be read: before it, in the loaded firmware, or after
// it, in the entry it leaves them.
struct PatchUnreadable {
    std::vector<int> images; // every picture concerned, in table order
    bool afterPatch = true;
    QString reason;
};

// The edits a patch makes to the pictures, and what else it changes.
struct PatchEdits {
    std::vector<PatchPictureEdit> pictures; // in table order of their first pictures
    std::vector<PatchUnreadable> unreadable;
    // Changed bytes of no picture: outside the offset table and every entry before and after
    // the patch. In the picture area, bytes the patch clears to zero (free space) are not
    // counted.
    std::vector<ByteSpan> outside;
    std::int64_t outsideBytes = 0;
    QStringList notes; // log lines on pictures of one entry that the patch treats differently
};

} // namespace glyphsmith
