#include "PatchLines.h"

#include "../base/FileBytes.h"
#include "../base/Host.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphsmith {

namespace {

// Two hexadecimal digits for every byte value, ready to be copied.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (int b = 0; b < 256; ++b)
        pairs[static_cast<std::size_t>(b)] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}();

// "AAAAAAAA: " + old + " " + new + CR LF.
constexpr std::size_t LineLength(int bytes) { return 8 + 2 + 4 * static_cast<std::size_t>(bytes) + 1 + 2; }

char* PutHexBytes(char* out, const std::uint8_t* bytes, int count)
{
#ifdef __SSE2__
    // A whole line's bytes at once: each nibble plus '0', and 7 more for the letters.
    if (count == PatchLines::kMaxBytes) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i low = _mm_set1_epi8(0x0F);
        const auto digits = [](__m128i nibbles) {
            const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8(7));
            return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
        };
        const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(v, 4), low));
        const __m128i second = digits(_mm_and_si128(v, low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(high, second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(high, second));
        return out + 2 * PatchLines::kMaxBytes;
    }
#endif
    for (int i = 0; i < count; ++i, out += 2)
        std::memcpy(out, kHexPairs[bytes[i]].data(), 2);
    return out;
}

// Writes one line at `out` (LineLength(count) bytes). Old and new bytes that are the same
// bytes (a restore patch's) are written out once and copied.
void FormatLine(char* out, std::int64_t address, const std::uint8_t* oldBytes, const std::uint8_t* newBytes, int count)
{
    const auto a = static_cast<std::uint32_t>(address);
    const std::uint8_t big[4] = {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
                                 static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
    out = PutHexBytes(out, big, 4);
    *out++ = ':';
    *out++ = ' ';
    char* const oldText = out;
    out = PutHexBytes(out, oldBytes, count);
    *out++ = ' ';
    if (newBytes == oldBytes) {
        std::memcpy(out, oldText, 2 * static_cast<std::size_t>(count));
        out += 2 * count;
    } else {
        out = PutHexBytes(out, newBytes, count);
    }
    *out++ = '\r';
    *out = '\n';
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

// Walks the range in slices so the progress moves while long equal stretches are skipped
// with a plain memory comparison.
constexpr std::int64_t kSlice = 64 * 1024;

} // namespace

void PatchLines::Append(std::int64_t address, const std::uint8_t* oldBytes, const std::uint8_t* newBytes, int count)
{
    const std::size_t start = text_.size();
    text_.resize(start + LineLength(count)); // std::string grows geometrically
    FormatLine(text_.data() + start, address, oldBytes, newBytes, count);
    ends_.push_back(static_cast<qsizetype>(text_.size()));
}

void VkpLineSource::AppendLines(qsizetype from, qsizetype to, std::string& out) const
{
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(TextLength(from, to)));
    WriteText(from, to, out.data() + at);
}

qsizetype PatchLines::TextLength(qsizetype from, qsizetype to) const
{
    if (from >= to)
        return 0;
    return ends_[static_cast<std::size_t>(to - 1)] - (from == 0 ? 0 : ends_[static_cast<std::size_t>(from - 1)]);
}

void PatchLines::WriteText(qsizetype from, qsizetype to, char* out) const
{
    if (from >= to)
        return;
    const qsizetype begin = from == 0 ? 0 : ends_[static_cast<std::size_t>(from - 1)];
    std::memcpy(out, text_.data() + begin, static_cast<std::size_t>(TextLength(from, to)));
}

QByteArrayView PatchLines::Line(qsizetype i) const
{
    const qsizetype begin = i == 0 ? 0 : ends_[static_cast<std::size_t>(i - 1)];
    return QByteArrayView(text_.data() + begin, ends_[static_cast<std::size_t>(i)] - begin - 2);
}

PatchLines MakePatchLines(Bytes original, Bytes patched, PatchRange range, bool allPositions, Host& host)
{
    host.SetProgress(0);
    PatchLines lines;
    const std::int64_t end = std::min<std::int64_t>(
        {range.last + 1, static_cast<std::int64_t>(original.size()), static_cast<std::int64_t>(patched.size())});
    ProgressSteps progress(host);
    std::int64_t runStart = -1; // an open run of changed bytes
    for (std::int64_t slice = range.first; slice < end; slice += kSlice) {
        progress.Update(slice - range.first, range.last - range.first);
        const std::int64_t sliceEnd = std::min(end, slice + kSlice);
        if (allPositions) {
            EmitRun(lines, original, patched, slice, sliceEnd);
            continue;
        }
        if (runStart < 0
            && std::memcmp(original.data() + slice, patched.data() + slice, static_cast<std::size_t>(sliceEnd - slice))
                   == 0)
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
    host.SetProgress(100);
    return lines;
}

RestoreLines::RestoreLines(Bytes firmware, PatchRange range)
    : firmware_(firmware)
    , range_(range)
{
    range_.last = std::min<std::int64_t>(range_.last, static_cast<std::int64_t>(firmware.size()) - 1);
}

qsizetype RestoreLines::Count() const
{
    const std::int64_t bytes = range_.last - range_.first + 1;
    return bytes <= 0 ? 0 : static_cast<qsizetype>((bytes + PatchLines::kMaxBytes - 1) / PatchLines::kMaxBytes);
}

qsizetype RestoreLines::TextLength(qsizetype from, qsizetype to) const
{
    if (from >= to)
        return 0;
    // Every line holds 16 bytes but the last, which takes the rest.
    const std::int64_t lastBytes = range_.last + 1 - (range_.first + (Count() - 1) * PatchLines::kMaxBytes);
    const std::size_t shortBy
        = to == Count() ? LineLength(PatchLines::kMaxBytes) - LineLength(static_cast<int>(lastBytes)) : 0;
    return static_cast<qsizetype>(static_cast<std::size_t>(to - from) * LineLength(PatchLines::kMaxBytes) - shortBy);
}

void RestoreLines::WriteText(qsizetype from, qsizetype to, char* out) const
{
    for (qsizetype k = from; k < to; ++k) {
        const std::int64_t address = range_.first + k * PatchLines::kMaxBytes;
        const int count = static_cast<int>(std::min<std::int64_t>(PatchLines::kMaxBytes, range_.last + 1 - address));
        const std::uint8_t* bytes = firmware_.data() + address;
        FormatLine(out, address, bytes, bytes, count);
        out += LineLength(count);
    }
}

} // namespace glyphsmith
