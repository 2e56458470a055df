#pragma once

#include "../firmware/ImageTable.h"
#include "../formats/VkpApply.h"

#include <QStringList>
#include <vector>

namespace glyphsmith {

// What a picture's original entry became under a patch.
enum class PatchEditKind { Deleted, Linked, Replaced };

struct PatchPictureEdit {
    int image = -1; // the first picture of the original entry, in table order
    PatchEditKind kind = PatchEditKind::Replaced;
    std::int32_t offset = 0; // where the picture's entry lies after the patch, from PicBase
    int linkTarget = -1;     // Linked: the picture whose original entry it now uses
    // Replaced: the new entry (header and data) as the patch leaves it, and its picture.
    TImageKind entryKind = TImageKind::ikUnknown;
    QByteArray entry;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The edits a patch makes to the pictures, and what else it changes.
struct PatchEdits {
    std::vector<PatchPictureEdit> pictures; // one per changed original entry, in table order
    std::vector<ByteSpan> outside;          // changed bytes of no picture, outside the image table and picture area
    std::int64_t outsideBytes = 0;
    QStringList notes; // log lines on pictures of one entry that the patch treats differently
};

} // namespace glyphsmith
