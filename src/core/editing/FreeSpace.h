#pragma once

// The free space the edits leave, as the window's free-space line tells of it. The blocks
// themselves are the session's (EditSession::RebuildFreeBlocks, FreeBlocks.h).

#include <QString>

namespace glyphsmith {

class EditSession;

// The statistics of the free blocks and, when a patch would not place the edits (SpaceCheck.h),
// the line that says what is missing and where. Empty while no block is free.
struct FreeSpaceLine {
    QString text;
    bool places = true; // a patch would place every new entry
};
FreeSpaceLine FreeSpaceLineOf(EditSession& session);

} // namespace glyphsmith
