#pragma once

#include "../codec/PngPicture.h"

namespace glyphsmith {

// Copies the source's rows into the target with its top left pixel at (column, row). A
// source that does not fit horizontally is skipped whole; rows below the target are cut
// off. Alpha is copied only when both pictures have an alpha channel.
void PastePicture(PngPicture& target, const PngPicture& source, int column, int row);

} // namespace glyphsmith
