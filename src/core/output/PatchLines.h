#pragma once

#include "../firmware/ByteReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace glyphsmith {

class Host;

// VKP data lines: "AAAAAAAA: OLD NEW", the address as 8 hexadecimal digits (a position in
// the firmware buffer), then the old and the new bytes, 1 to 16 of each. The lines are
// kept as one text, each followed by CR LF, as they go into the file.
class PatchLines {
public:
    static constexpr int kMaxBytes = 16;

    void Append(std::int64_t address, const std::uint8_t* oldBytes, const std::uint8_t* newBytes, int count);

    qsizetype Count() const { return static_cast<qsizetype>(ends_.size()); }
    bool IsEmpty() const { return ends_.empty(); }
    // Line i without its CR LF.
    QByteArrayView Line(qsizetype i) const;
    // All lines, each followed by CR LF.
    const QByteArray& Text() const { return text_; }
    // Where line i ends in Text(), its CR LF included.
    qsizetype End(qsizetype i) const { return ends_[static_cast<std::size_t>(i)]; }

private:
    QByteArray text_;
    std::vector<qsizetype> ends_;
};

// The patched range: from the start of the offset table to the last byte of the entry of
// the picture that lies furthest into the picture area, both included.
struct PatchRange {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

// Lines for every byte of the range where `patched` differs from `original` (or, with
// `allPositions`, for every byte of the range), runs cut into lines of 16 bytes.
PatchLines MakePatchLines(Bytes original, Bytes patched, PatchRange range, bool allPositions, Host& host);

// Lines that write the range's bytes of `firmware` back: old and new parts alike.
PatchLines MakeRestoreLines(Bytes firmware, PatchRange range, Host& host);

} // namespace glyphsmith
