#pragma once

// Opening a VKP patch as edits: the patch applied to a copy of the firmware, and the
// pictures it changes found by comparing that copy with the loaded firmware.

#include "../base/Notice.h"
#include "FindPatchEdits.h"

#include <QByteArray>
#include <QString>

namespace glyphsmith {

class EditSession;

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

// The open-patch command: reads the patch, applies it to a copy of the firmware, and makes
// the pictures it changes the edits of the session, in place of the edits before, as one
// undoable step (then `changed`). Refused when there is nothing to open (PatchHoldsNothing,
// PatchAlreadyHeld, PatchChangesNoPicture) and, unless `overMismatch` goes on, over lines
// whose old bytes differ (PatchMismatch, whose text asks whether to open it anyway; going
// on, the same is told). Tells the edits it took the place of and the bytes it changes
// outside the pictures (PatchAlsoChanges). GlyphError for a patch that cannot be read or
// writes outside the firmware, and, naming each, when a picture it changes cannot be read.
Outcome OpenPatch(EditSession& session, const QString& fileName, bool overMismatch = false);
// OpenPatch over the file's bytes.
Outcome OpenPatchData(EditSession& session, const QByteArray& file, bool overMismatch = false);

} // namespace glyphsmith
