#pragma once

// The fewest data bytes any preparation could give a picture's new entry: what the picture
// tools could reach at their very best. A file whose least size is over what could ever be
// placed is refused before any tool runs, which on a large photo would take minutes.

#include "../firmware/ImageTable.h"
#include "PngPicture.h"

namespace glyphsmith {

// The least data bytes of an entry of `entryKind` made from `picture` (loaded keeping its
// transparency): the rows of its most compact form that the preparation can make, deflated
// at deflate's best ratio (1032 to 1), with a PNG entry's chunks around them. The most
// compact form is the pixels as the packed format holds them, and for a PNG entry the
// fewest bits a pixel can take once the tools are done: an alpha channel where the picture
// has transparency (the phone shows no other), a palette as small as its colours, or one
// bit where colours may be reduced (`mayReduceColors`).
std::int64_t LeastEntryDataBytes(const PngPicture& picture, TImageKind entryKind, bool mayReduceColors);

} // namespace glyphsmith
