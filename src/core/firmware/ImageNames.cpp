#include "ImageNames.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/HexText.h"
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

// The search over masks: bit i of a zero mask is set when byte i is zero.

// Positions b + i (bit i, i < 32) where the shape test can pass, from the zero mask of the
// 64 bytes from b. A necessary condition: the candidates are checked byte by byte.
std::uint32_t ShapeCandidates(std::uint64_t zero)
{
    // A word starting here has two non-zero low bytes and two zero high bytes; seven such
    // words one every four bytes start the records. (The two bytes after them are checked
    // with the candidates.)
    const std::uint64_t nonZero = ~zero;
    const std::uint64_t word = nonZero & (nonZero >> 1) & (zero >> 2) & (zero >> 3);
    const std::uint64_t two = word & (word >> 4);
    const std::uint64_t four = two & (two >> 8);
    return static_cast<std::uint32_t>(four & (four >> 12));
}

// The zero mask of the 32 bytes at d.
#ifdef GLYPHSMITH_X86
__attribute__((target("avx2"))) std::uint32_t ZeroMaskAvx2(const std::uint8_t* d)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
}

std::uint32_t ZeroMaskSse2(const std::uint8_t* d)
{
    const __m128i zero = _mm_setzero_si128();
    const auto lo = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)), zero)));
    const auto hi = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16)), zero)));
    return lo | (hi << 16);
}
#endif

std::uint32_t ZeroMaskScalar(const std::uint8_t* d)
{
    std::uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
        mask |= std::uint32_t(d[i] == 0) << i;
    return mask;
}

// Positions are searched a step at a time; a step reads the step and 32 bytes more.
constexpr std::int64_t kStep = 128;
constexpr std::int64_t kStepReach = kStep + 32;

// The candidates of the step at b, two masks of 64 positions each.
struct StepCandidates {
    std::uint64_t first;
    std::uint64_t second;
};

// The first step from `b` on whose positions hold candidates, searching while steps start
// before `end` (their bytes must lie inside the buffer); without one, the first step at or
// after `end`, and no candidates. The zero masks of the four blocks of a step and of the one
// after it give its candidates, and a step without any is passed over at once.
template <std::uint32_t (*ZeroMask)(const std::uint8_t*)>
std::int64_t NextCandidates(const std::uint8_t* d, std::int64_t b, std::int64_t end, StepCandidates& found)
{
    found = {0, 0};
    std::uint32_t lo = ZeroMask(d + b);
    for (; b < end; b += kStep) {
        const std::uint32_t m1 = ZeroMask(d + b + 32);
        const std::uint32_t m2 = ZeroMask(d + b + 64);
        const std::uint32_t m3 = ZeroMask(d + b + 96);
        const std::uint32_t m4 = ZeroMask(d + b + 128);
        const std::uint32_t c0 = ShapeCandidates(lo | (std::uint64_t(m1) << 32));
        const std::uint32_t c1 = ShapeCandidates(m1 | (std::uint64_t(m2) << 32));
        const std::uint32_t c2 = ShapeCandidates(m2 | (std::uint64_t(m3) << 32));
        const std::uint32_t c3 = ShapeCandidates(m3 | (std::uint64_t(m4) << 32));
        lo = m4;
        if ((c0 | c1 | c2 | c3) != 0) {
            found = {c0 | (std::uint64_t(c1) << 32), c2 | (std::uint64_t(c3) << 32)};
            return b;
        }
    }
    return end;
}

using NextCandidatesFn = std::int64_t (*)(const std::uint8_t*, std::int64_t, std::int64_t, StepCandidates&);

// Each with its zero masks inlined into the loop.
#ifdef GLYPHSMITH_X86
__attribute__((target("avx2"), flatten)) std::int64_t NextCandidatesAvx2(const std::uint8_t* d, std::int64_t b,
                                                                         std::int64_t end, StepCandidates& found)
{
    return NextCandidates<ZeroMaskAvx2>(d, b, end, found);
}

__attribute__((flatten)) std::int64_t NextCandidatesSse2(const std::uint8_t* d, std::int64_t b, std::int64_t end,
                                                         StepCandidates& found)
{
    return NextCandidates<ZeroMaskSse2>(d, b, end, found);
}
#endif

NextCandidatesFn PickNextCandidates()
{
#ifdef GLYPHSMITH_X86
    return __builtin_cpu_supports("avx2") ? NextCandidatesAvx2 : NextCandidatesSse2;
#else
    return NextCandidates<ZeroMaskScalar>;
#endif
}

// The candidates of the step at b that reaches past the end of the firmware; no position the
// search may report looks at the bytes past the end.
StepCandidates TailCandidates(Bytes firmware, std::int64_t b)
{
    std::uint8_t bytes[kStepReach];
    const auto n = static_cast<std::int64_t>(firmware.size());
    for (std::int64_t i = 0; i < kStepReach; ++i)
        bytes[i] = b + i < n ? firmware[static_cast<std::size_t>(b + i)] : 0xFF;
    StepCandidates found;
    NextCandidates<ZeroMaskScalar>(bytes, 0, 1, found);
    return found;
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

    const NextCandidatesFn next = PickNextCandidates();
    // Progress changes at the first position whose rounded percentage is k + 1.
    int percent = 0;
    const auto threshold = [n](int k) { return ((2 * std::int64_t(k) + 1) * n + 199) / 200; };
    std::int64_t nextReport = threshold(percent);
    // Steps whose bytes all lie inside the firmware are searched fast.
    const std::int64_t fastEnd = std::min(limit, n - kStepReach + 1);

    for (std::int64_t b = 0; b < limit;) {
        if (progress && b >= nextReport) {
            percent = static_cast<int>((b * 200 + n) / (2 * n));
            nextReport = threshold(percent);
            progress(percent);
        }
        StepCandidates found;
        std::int64_t step = b;
        if (b < fastEnd) {
            // Up to the next report.
            step = next(firmware.data(), b, std::min(fastEnd, progress ? std::max(nextReport, b + 1) : fastEnd), found);
            if ((found.first | found.second) == 0) {
                b = step;
                continue;
            }
        } else {
            found = TailCandidates(firmware, b);
        }
        for (int half = 0; half < 2; ++half)
            for (std::uint64_t c = half == 0 ? found.first : found.second; c; c &= c - 1) {
                const std::int64_t p = step + 64 * half + __builtin_ctzll(c);
                if (p >= limit)
                    break;
                if (HasRecordShape(firmware.data() + p) && HasKnownContent(firmware, p, known, pictureIds))
                    return p;
            }
        b = step + kStep;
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

std::optional<NamesTableResult> BuildNamesTable(Bytes firmware, const QStringList& ids, const QString& namesFile,
                                                Host& host)
{
    host.Log(QStringLiteral("Building names table..."));
    QSet<QString> pictureIds;
    pictureIds.reserve(ids.size());
    for (const QString& id : ids)
        pictureIds.insert(NamesKey(id));
    host.AppendToLastLogLine(QStringLiteral(" ok"));

    host.Log(QStringLiteral("Loading names file..."));
    const TKnownIdsMap knownIdsByHash = ReadNamesFile(NamesFileToRead(namesFile));
    host.AppendToLastLogLine(QStringLiteral(" ok"));

    host.SetStep(Tr("Searching for names table..."));
    host.Log(QStringLiteral("Searching for names table..."));
    host.SetProgress(0);
    const std::int64_t start = FindNamesTable(firmware, knownIdsByHash, pictureIds, [&host](int percent) {
        host.SetProgress(percent);
        host.ProcessEvents();
    });
    if (start < 0) {
        host.AppendToLastLogLine(QStringLiteral(" failed!"));
        return std::nullopt;
    }
    host.AppendToLastLogLine(QStringLiteral(" ok"));
    host.Log(QStringLiteral("Offset: $") + Hex6(start));

    NamesTableResult result;
    result.start = start;
    result.names = WalkNamesTable(firmware, start, knownIdsByHash);
    for (const QString& id : ids)
        ++(result.names.contains(NamesKey(id)) ? result.found : result.notFound);
    host.Log(QStringLiteral("Loaded %1 icon names, not found %2 names").arg(result.found).arg(result.notFound));
    return result;
}

} // namespace glyphsmith
