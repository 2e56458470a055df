#pragma once

// The edits a patch makes, found by comparing the firmware it leaves with the loaded one.

#include "../editing/PatchEdits.h"
#include "../formats/VkpApply.h"

namespace glyphsmith {

class EditSession;

// Compares the firmware a patch leaves (ApplyVkp over Firmware() and ImageBase()) with the
// loaded one picture by picture and changes nothing of the edits. A picture the patch
// changes that cannot be read, before or after it, is listed as unreadable with the reason.
PatchEdits FindPatchEdits(EditSession& session, const PatchedFirmware& patched);

} // namespace glyphsmith
