#pragma once

// Making patches: the VKP patch of every edit (placed, written, checked by PatchVerifier,
// with its preview beside it) and the restore patch that writes the original picture area
// back.

#include "../base/Notice.h"
#include "../codec/PictureRecord.h"
#include "../formats/PatchLines.h"

#include <QString>

#include <optional>

namespace glyphsmith {

class EditSession;

// Where a patch goes and what it says: the firmware version its first line names, the file
// (its extension forced: NamedAs), and whether a very large preview is made all the same
// (LargePreviewQuestion).
struct PatchRequest {
    QString version;
    QString target;
    bool largePreview = true;
};

// What the patch command did.
struct PatchMade : Outcome {
    QString vkpFile;     // empty when no patch was written
    QString previewFile; // empty when no preview was written
};

// The patch command's first half: pictures of one original entry follow the first of them
// that was changed, the new entries are placed and the data lines of the patched firmware
// made. Refused when no picture is changed or the changes make no byte differ
// (NothingToWrite), or when the new entries do not fit the free space (NotEnoughSpace, with
// what does not place and an edit to give up).
struct PreparedPatch : Outcome {
    std::optional<PatchLines> lines;
};
PreparedPatch PreparePatch(EditSession& session);
// The second half: the patch written, only once it is verified (VerifyFailed), the edits
// marked saved, and the preview written beside it when the options ask for one; a preview
// that cannot be made is said (PreviewFailed).
PatchMade WriteVkpPatch(EditSession& session, const PatchLines& lines, const PatchRequest& request);
// Both halves.
PatchMade MakeVkpPatch(EditSession& session, const PatchRequest& request);

// The restore patch command: every byte of FindPatchRange as the firmware holds it, written
// to `target`. False when there are no pictures.
bool MakeRestorePatch(EditSession& session, const QString& version, const QString& target);

// The firmware version a firmware file's name gives: the part before "_MAIN", or nothing.
std::optional<QString> GuessFirmwareVersion(const QString& firmwareFile);

// The new entries with their chosen places: the shared deleted entry first, then the others
// by best fit. Empty when placement failed or there was nothing to place. The shared deleted
// entry's offset follows its place.
TimArray PlaceNewData(EditSession& session, Outcome& said);
// Places every new entry into the free blocks and returns the data lines of the patched
// firmware; nothing when placement failed or there was nothing to place.
std::optional<PatchLines> BuildPatchedFirmware(EditSession& session, Outcome& said);
// From the offset table to the last byte of the entry furthest into the picture area.
PatchRange FindPatchRange(EditSession& session);

} // namespace glyphsmith
