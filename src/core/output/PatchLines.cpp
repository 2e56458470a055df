#include "PatchLines.h"

#include "../FileBytes.h"
#include "../Host.h"

#include <algorithm>
#include <cstring>

namespace glyphsmith {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

char* PutHexBytes(char* out, const std::uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 15];
    }
    return out;
}

// Emits every maximal run of changed positions in [from, to) as lines of 16 bytes, the
// last one taking the rest; the same lines as collecting a run byte by byte.
void EmitRun(PatchLines& lines, Bytes original, Bytes patched, std::int64_t from, std::int64_t to)
{
    for (std::int64_t p = from; p < to; p += PatchLines::kMaxBytes) {
        const int count = static_cast<int>(std::min<std::int64_t>(PatchLines::kMaxBytes, to - p));
        lines.Append(p, original.data() + p, patched.data() + p, count);
    }
}

// Progress over the range in whole percent, with a repaint at each change.
class RangeProgress {
public:
    RangeProgress(Host& host, PatchRange range) : steps_(host), range_(range) {}
    void At(std::int64_t p) { steps_.Update(p - range_.first, range_.last - range_.first); }

private:
    ProgressSteps steps_;
    PatchRange range_;
};

// Walks the range in slices so the progress moves while long equal stretches are skipped
// with a plain memory comparison.
constexpr std::int64_t kSlice = 64 * 1024;

} // namespace

void PatchLines::Append(std::int64_t address, const std::uint8_t* oldBytes, const std::uint8_t* newBytes, int count)
{
    const qsizetype start = text_.size();
    text_.resize(start + 8 + 2 + 4 * count + 1 + 2);
    char* out = text_.data() + start;
    for (int shift = 28; shift >= 0; shift -= 4)
        *out++ = kHexDigits[(address >> shift) & 15];
    *out++ = ':';
    *out++ = ' ';
    out = PutHexBytes(out, oldBytes, count);
    *out++ = ' ';
    out = PutHexBytes(out, newBytes, count);
    *out++ = '\r';
    *out++ = '\n';
    ends_.push_back(text_.size());
}

QByteArrayView PatchLines::Line(qsizetype i) const
{
    const qsizetype begin = i == 0 ? 0 : ends_[static_cast<std::size_t>(i - 1)];
    return QByteArrayView(text_.constData() + begin, ends_[static_cast<std::size_t>(i)] - begin - 2);
}

PatchLines MakePatchLines(Bytes original, Bytes patched, PatchRange range, bool allPositions, Host& host)
{
    host.SetProgress(0);
    PatchLines lines;
    const std::int64_t end = std::min<std::int64_t>(
        {range.last + 1, static_cast<std::int64_t>(original.size()), static_cast<std::int64_t>(patched.size())});
    RangeProgress progress(host, range);
    if (allPositions) {
        for (std::int64_t p = range.first; p < end; p += kSlice) {
            progress.At(p);
            EmitRun(lines, original, patched, p, std::min(end, p + kSlice));
        }
    } else {
        std::int64_t runStart = -1; // an open run of changed bytes
        for (std::int64_t slice = range.first; slice < end; slice += kSlice) {
            progress.At(slice);
            const std::int64_t sliceEnd = std::min(end, slice + kSlice);
            if (runStart < 0
                && std::memcmp(original.data() + slice, patched.data() + slice, static_cast<std::size_t>(sliceEnd - slice)) == 0)
                continue;
            for (std::int64_t p = slice; p < sliceEnd; ++p) {
                const bool changed = original[static_cast<std::size_t>(p)] != patched[static_cast<std::size_t>(p)];
                if (changed && runStart < 0)
                    runStart = p;
                else if (!changed && runStart >= 0) {
                    EmitRun(lines, original, patched, runStart, p);
                    runStart = -1;
                }
            }
        }
        if (runStart >= 0)
            EmitRun(lines, original, patched, runStart, end);
    }
    host.SetProgress(100);
    return lines;
}

PatchLines MakeRestoreLines(Bytes firmware, PatchRange range, Host& host)
{
    return MakePatchLines(firmware, firmware, range, true, host);
}

} // namespace glyphsmith
