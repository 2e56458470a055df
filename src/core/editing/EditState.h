#pragma once

#include "../codec/PictureRecord.h"
#include "FreeBlocks.h"

namespace glyphsmith {

// The plain values of the editing state, copied and compared whole: a value added here is
// kept and restored by every undo step without further work.
struct EditValues {
    std::int32_t NeedCount = 0;
    std::int32_t NeedBytes = 0;
    std::int32_t NeedLargest = 0;
    std::int32_t GlobalDeletedOffset = -1;
    std::int32_t GlobalDeletedIndex = -1;
    std::uint64_t Revision = 0; // which edits these are: a number no other edits were given

    bool operator==(const EditValues&) const = default;
};

// Everything the edit commands change, and all that an undo step puts back.
struct EditState : EditValues {
    TimArray WorkingImages;
    TBlockArray FreeBlocks;
};

// Two records hold the same edit: their rows and edits are equal, whatever either decoded.
bool SameRecord(const TfnImage& a, const TfnImage& b);

} // namespace glyphsmith
