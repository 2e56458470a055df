#pragma once

#include "ByteReader.h"

namespace glyphsmith {

// Position of the first occurrence of `needle` (at least 2 bytes) in `haystack`, or -1.
// Compares the needle's first and last bytes over wide vectors and checks the rest only
// where both match, so it runs at close to memory speed over a whole firmware.
std::int64_t FindBytes(Bytes haystack, Bytes needle);

} // namespace glyphsmith
