#pragma once

// Making patches: the VKP patch of every edit (placed, written, checked by PatchVerifier,
// with its preview beside it) and the restore patch that writes the original picture area
// back.

#include "../firmware/ImageTable.h"
#include "../formats/PatchLines.h"

#include <QString>

#include <optional>

namespace glyphsmith {

class EditSession;

// What the patch command left behind.
struct MakePatchResult {
    QString vkpFile;     // empty when no patch was written
    QString previewFile; // empty when no preview was written
    QString verifyError; // empty when the written patch was verified
};

// The patch command: places the new entries, asks for the version and the file, writes the
// patch only once it is verified, marks the edits saved, and writes the preview beside it
// when the options ask for one.
MakePatchResult MakeVkpPatch(EditSession& session);
// The restore patch command: every byte of FindPatchRange as the firmware holds it. False
// when there are no pictures or the user cancelled.
bool MakeRestorePatch(EditSession& session);

// The firmware version from the file name (the part before "_MAIN"), the one the options
// give, or asked for.
std::optional<QString> GuessFirmwareVersion(EditSession& session);

// The new entries with their chosen places: the shared deleted entry first, then the others
// by best fit. Empty when placement failed or there was nothing to place. The shared deleted
// entry's offset follows its place.
TimArray PlaceNewData(EditSession& session);
// Places every new entry into the free blocks and returns the data lines of the patched
// firmware; nothing when placement failed or there was nothing to place.
std::optional<PatchLines> BuildPatchedFirmware(EditSession& session);
// From the offset table to the last byte of the entry furthest into the picture area.
PatchRange FindPatchRange(EditSession& session);

} // namespace glyphsmith
