#pragma once

#include "../codec/PngPicture.h"

#include <QString>

#include <optional>

namespace glyphsmith {

class EditSession;

// The preview picture beside a patch: every changed picture once, original above
// replacement.
PngPicture BuildPreviewPicture(EditSession& session);
// A preview this large can bring the program down while it is made: the question whether to
// make it all the same ("Too big preview"), or nothing for a preview of a common size.
std::optional<QString> LargePreviewQuestion(EditSession& session);

// Copies the source's rows into the target with its top left pixel at (column, row). A
// source that does not fit horizontally is skipped whole; rows below the target are cut
// off. Alpha is copied only when both pictures have an alpha channel.
void PastePicture(PngPicture& target, const PngPicture& source, int column, int row);

} // namespace glyphsmith
