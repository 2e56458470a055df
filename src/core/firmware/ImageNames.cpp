#include "ImageNames.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/ProgramFiles.h"
#include "../base/Translation.h"

#include <QXmlStreamReader>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GLYPHSMITH_X86 1
#endif

namespace glyphsmith {

namespace {

constexpr std::int64_t kRecordSize = 8;
// The search needs p + 40 < FirmwareSize.
constexpr std::int64_t kSearchTail = 40;

QString HashKey(std::uint32_t hash) { return Hex(hash, 6); }
QString IdKey(std::uint32_t id) { return Hex(id, 4); }

// The shape test: three whole records and the start of a fourth, each 32-bit value
// with two non-zero low bytes and two zero high bytes.
bool HasRecordShape(const std::uint8_t* p)
{
    for (int k = 0; k < 28; k += 4)
        if (p[k] == 0 || p[k + 1] == 0 || p[k + 2] != 0 || p[k + 3] != 0)
            return false;
    return p[28] != 0 && p[29] != 0;
}

bool HasKnownContent(Bytes firmware, std::int64_t p, const TKnownIdsMap& known, const QSet<QString>& ids)
{
    for (int k = 0; k < 3; ++k) {
        if (!known.contains(HashKey(ReadLe32(firmware, p + 8 * k))))
            return false;
        if (!ids.contains(IdKey(ReadLe32(firmware, p + 8 * k + 4))))
            return false;
    }
    return true;
}

// Bit i is set when byte i of the 64 at d is zero.
#ifndef GLYPHSMITH_X86
std::uint64_t ZeroMaskScalar(const std::uint8_t* d)
{
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= std::uint64_t(d[i] == 0) << i;
    return mask;
}
#else
__attribute__((target("avx2"))) std::uint64_t ZeroMaskAvx2(const std::uint8_t* d)
{
    const __m256i zero = _mm256_setzero_si256();
    const auto lo = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)), zero)));
    const auto hi = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32)), zero)));
    return std::uint64_t(lo) | (std::uint64_t(hi) << 32);
}

std::uint64_t ZeroMaskSse2(const std::uint8_t* d)
{
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16 * i));
        mask |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << (16 * i);
    }
    return mask;
}
#endif

using ZeroMaskFn = std::uint64_t (*)(const std::uint8_t*);

ZeroMaskFn PickZeroMask()
{
#ifdef GLYPHSMITH_X86
    return __builtin_cpu_supports("avx2") ? ZeroMaskAvx2 : ZeroMaskSse2;
#else
    return ZeroMaskScalar;
#endif
}

// Zero mask of the 64 bytes at `pos`; bytes past the end count as non-zero (no position
// that the search may report looks at them).
std::uint64_t ZeroMaskAt(Bytes firmware, std::int64_t pos, ZeroMaskFn fast)
{
    const auto n = static_cast<std::int64_t>(firmware.size());
    if (pos + 64 <= n)
        return fast(firmware.data() + pos);
    std::uint64_t mask = 0;
    for (std::int64_t i = 0; pos + i < n && i < 64; ++i)
        mask |= std::uint64_t(firmware[static_cast<std::size_t>(pos + i)] == 0) << i;
    return mask;
}

// A 128-bit mask as two words; shifts are by 1 to 63 bits.
struct Mask128 {
    std::uint64_t lo, hi;
    Mask128 operator>>(int k) const { return {(lo >> k) | (hi << (64 - k)), hi >> k}; }
    Mask128 operator&(Mask128 o) const { return {lo & o.lo, hi & o.hi}; }
    Mask128 operator~() const { return {~lo, ~hi}; }
};

// Positions b + i (bit i) where the shape test can pass, from the zero masks of the
// 128 bytes starting at b. A necessary condition; candidates are checked byte by byte.
std::uint64_t ShapeCandidates(std::uint64_t zeroLo, std::uint64_t zeroHi)
{
    const Mask128 zero{zeroLo, zeroHi};
    const Mask128 nonZero = ~zero;
    // A word starting here has two non-zero low bytes and two zero high bytes.
    const Mask128 pair = nonZero & (nonZero >> 1);
    const Mask128 word = pair & ((zero & (zero >> 1)) >> 2);
    // Seven such words, one every four bytes, then two non-zero bytes.
    const Mask128 two = word & (word >> 4);
    const Mask128 four = two & (two >> 8);
    return (four & (two >> 16) & (word >> 24) & (pair >> 28)).lo;
}

} // namespace

QString NamesKey(const QString& name) { return name.rightJustified(4, QLatin1Char('0')); }

QString ReadableName(const TNamesMap& names, const QString& name) { return names.value(NamesKey(name)); }

QString NamesFileToRead(const QString& namesFile)
{
    if (!namesFile.isEmpty())
        return namesFile;
    QString found = FindDataFile(QLatin1String(kNamesFileName));
    if (found.isEmpty())
        throw GlyphError(Tr("No names file %1 was found. Looked in:").arg(QLatin1String(kNamesFileName))
                         + QStringLiteral("\n\r") + DataFolders().join(QStringLiteral("\n\r")));
    return found;
}

TKnownIdsMap ReadNamesFile(const QString& path)
{
    return ParseNamesFile(ReadFileBytes(path, InputKind::NamesFile, Tr("Cannot read the names file")), path);
}

TKnownIdsMap ParseNamesFile(const QByteArray& xmlText, const QString& source)
{
    TKnownIdsMap knownIdsByHash;
    QXmlStreamReader xml(xmlText);
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QXmlStreamAttributes attributes = xml.attributes();
            // The root element's own attributes are not read.
            if (depth < 2 || attributes.isEmpty())
                continue;
            const QString knownId = attributes.value(QLatin1String("KnownID")).toString();
            const QString hash = attributes.value(QLatin1String("Hash")).toString();
            if (!knownId.trimmed().isEmpty() && !hash.isEmpty())
                knownIdsByHash.insert(hash, knownId);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        throw GlyphError(Tr("The names file %1 is not well-formed XML: %2 (line %3, column %4)")
                             .arg(source, xml.errorString())
                             .arg(xml.lineNumber())
                             .arg(xml.columnNumber()));
    return knownIdsByHash;
}

std::int64_t FindNamesTable(Bytes firmware, const TKnownIdsMap& known, const QSet<QString>& pictureIds,
                            const SearchProgress& progress)
{
    const auto n = static_cast<std::int64_t>(firmware.size());
    const std::int64_t limit = n - kSearchTail; // positions p < limit
    if (limit <= 0)
        return -1;

    const ZeroMaskFn fast = PickZeroMask();
    // Progress changes at the first position whose rounded percentage is k + 1.
    int percent = 0;
    const auto threshold = [n](int k) { return ((2 * std::int64_t(k) + 1) * n + 199) / 200; };
    std::int64_t nextReport = threshold(percent);

    std::uint64_t zeroLo = ZeroMaskAt(firmware, 0, fast);
    for (std::int64_t b = 0; b < limit; b += 64) {
        const std::uint64_t zeroHi = ZeroMaskAt(firmware, b + 64, fast);
        if (progress && b >= nextReport) {
            percent = static_cast<int>((b * 200 + n) / (2 * n));
            nextReport = threshold(percent);
            progress(percent);
        }
        for (std::uint64_t c = ShapeCandidates(zeroLo, zeroHi); c; c &= c - 1) {
            const std::int64_t p = b + __builtin_ctzll(c);
            if (p >= limit)
                break;
            if (HasRecordShape(firmware.data() + p) && HasKnownContent(firmware, p, known, pictureIds))
                return p;
        }
        zeroLo = zeroHi;
    }
    return -1;
}

TNamesMap WalkNamesTable(Bytes firmware, std::int64_t start, const TKnownIdsMap& known)
{
    TNamesMap names;
    for (std::int64_t q = start; Fits(firmware, q, kRecordSize); q += kRecordSize) {
        // Every record after the first must keep the shape: hash below 2^24, id below 2^16.
        if (q != start
            && (ReadByte(firmware, q + 3) != 0 || ReadByte(firmware, q + 6) != 0 || ReadByte(firmware, q + 7) != 0))
            break;
        const auto it = known.constFind(HashKey(ReadLe32(firmware, q)));
        if (it != known.constEnd() && !it.value().isEmpty())
            names.insert(IdKey(ReadLe32(firmware, q + 4)), it.value());
    }
    return names;
}

std::optional<NamesTableResult> BuildNamesTable(Bytes firmware, const TimArray& originals, const QString& namesFile,
                                                Host& host)
{
    host.Log(QStringLiteral("Building names table..."));
    QSet<QString> pictureIds;
    pictureIds.reserve(static_cast<qsizetype>(originals.size()));
    for (const TfnImage& image : originals)
        pictureIds.insert(NamesKey(image.Name));
    host.AppendToLastLogLine(QStringLiteral(" ok"));

    host.Log(QStringLiteral("Loading names file..."));
    const TKnownIdsMap knownIdsByHash = ReadNamesFile(NamesFileToRead(namesFile));
    host.AppendToLastLogLine(QStringLiteral(" ok"));

    host.SetStatusText(0, Tr("Searching for names table..."));
    host.Log(QStringLiteral("Searching for names table..."));
    host.SetProgress(0);
    const std::int64_t start = FindNamesTable(firmware, knownIdsByHash, pictureIds, [&host](int percent) {
        host.SetProgress(percent);
        host.ProcessEvents();
    });
    if (start < 0) {
        host.AppendToLastLogLine(QStringLiteral(" failed!"));
        host.EndProcessing();
        return std::nullopt;
    }
    host.AppendToLastLogLine(QStringLiteral(" ok"));
    host.Log(QStringLiteral("Offset: $") + Hex6(start));

    NamesTableResult result;
    result.start = start;
    result.names = WalkNamesTable(firmware, start, knownIdsByHash);
    for (const TfnImage& image : originals)
        ++(result.names.contains(NamesKey(image.Name)) ? result.found : result.notFound);
    host.Log(QStringLiteral("Loaded %1 icon names, not found %2 names").arg(result.found).arg(result.notFound));
    return result;
}

} // namespace glyphsmith
