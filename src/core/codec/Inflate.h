#pragma once

#include "../base/InputLimits.h"
#include "../firmware/ByteReader.h"

#include <QByteArray>

namespace glyphsmith {

struct InflateResult {
    QByteArray bytes;          // at most the cap given to InflateAt
    std::int64_t consumed = 0; // input bytes up to the end of the stream
    bool capped = false;       // the stream gave more than the cap
};

// Inflates one zlib stream that starts at `position` and may use the bytes up to
// `limit`. Keeps at most `cap` output bytes (none when `keep` is false, to measure the
// stream only); `consumed` counts the whole stream's input. Throws GlyphError with zlib's
// text for a failing stream.
InflateResult InflateAt(Bytes buffer, std::int64_t position, std::int64_t limit, std::int64_t cap, bool keep = true);

// One zlib stream of `input`, deflated with the given level, window bits 15, memory
// level 8 and the default strategy.
QByteArray CompressToBytes(Bytes input, int level = 9);

} // namespace glyphsmith
