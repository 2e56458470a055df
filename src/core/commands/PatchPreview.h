#pragma once

#include "../codec/PngPicture.h"

#include <optional>

namespace glyphsmith {

class EditSession;

// The preview picture beside a patch: every changed picture once, original above
// replacement; nothing when the user declines a very large one.
std::optional<PngPicture> BuildPreviewPicture(EditSession& session);

// Copies the source's rows into the target with its top left pixel at (column, row). A
// source that does not fit horizontally is skipped whole; rows below the target are cut
// off. Alpha is copied only when both pictures have an alpha channel.
void PastePicture(PngPicture& target, const PngPicture& source, int column, int row);

} // namespace glyphsmith
