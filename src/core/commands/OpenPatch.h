#pragma once

// Opening a VKP patch as edits: the patch applied to a copy of the firmware, and the
// pictures it changes found by comparing that copy with the loaded firmware.

#include "../editing/PatchEdits.h"
#include "../formats/VkpApply.h"

#include <QByteArray>
#include <QString>

namespace glyphsmith {

class EditSession;

enum class OpenPatchOutcome {
    Opened,        // the patch's pictures are the edits now
    NothingToOpen, // it holds no data, the firmware holds it already, or it changes no picture
    Declined,      // the user did not go on over lines that do not match
};

// Compares the firmware a patch leaves (ApplyVkp over Firmware() and ImageBase()) with the
// loaded one picture by picture and changes nothing of the edits. A picture the patch
// changes that cannot be read, before or after it, is listed as unreadable with the reason.
PatchEdits FindPatchEdits(EditSession& session, const PatchedFirmware& patched);

// How many places or pictures a message names; the rest are counted.
inline constexpr std::size_t kNamedInMessage = 20;
// Pictures as messages list them: "#12 1A2B, #40 1A2C (CAMERA_ICN)", with their readable
// names where names are on.
QString PicturesText(const EditSession& session, const std::vector<int>& images);
// The same, naming at most kNamedInMessage of them and counting the rest: "..., 12 more".
QString SomePicturesText(const EditSession& session, const std::vector<int>& images);
// The lines that tell of the bytes a patch changes outside the pictures: their count, then
// where they lie. Empty when there are none.
QStringList OutsideBytesLines(const EditSession& session, const PatchEdits& edits);
// One line for each group of pictures the patch changes that cannot be read, with why.
QStringList UnreadableLines(const EditSession& session, const PatchEdits& edits);

// The open-patch command: reads the patch, applies it to a copy of the firmware, asks before
// going on over lines whose old bytes differ, and makes the pictures it changes the edits of
// the session, in place of the edits before, as one undoable step. Says when there is
// nothing to open and names the bytes the patch changes outside the pictures. GlyphError for
// a patch that cannot be read or writes outside the firmware, and, naming each, when a
// picture it changes cannot be read.
OpenPatchOutcome OpenPatch(EditSession& session, const QString& fileName);
// OpenPatch over the file's bytes.
OpenPatchOutcome OpenPatchData(EditSession& session, const QByteArray& file);

} // namespace glyphsmith
