#include "MarkerSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GLYPHSMITH_X86 1
#endif

namespace glyphsmith {

namespace {

std::int64_t FindScalar(const std::uint8_t* d, std::int64_t from, std::int64_t n, Bytes needle)
{
    const std::int64_t m = static_cast<std::int64_t>(needle.size());
    for (std::int64_t p = from; p + m <= n; ++p) {
        const void* hit = std::memchr(d + p, needle[0], static_cast<std::size_t>(n - m + 1 - p));
        if (!hit)
            return -1;
        p = static_cast<const std::uint8_t*>(hit) - d;
        if (std::memcmp(d + p + 1, needle.data() + 1, static_cast<std::size_t>(m - 1)) == 0)
            return p;
    }
    return -1;
}

#ifdef GLYPHSMITH_X86
// One step of the search: four vectors of lanes from `at` (64-byte aligned, so the loads of
// the first bytes never straddle two cache lines), and the lanes where both the first and
// the last needle byte match, a mask each. Whether any lane does.
struct Avx2 {
    static constexpr int kBytes = 32;
    __attribute__((target("avx2"))) static bool Step(const std::uint8_t* at, std::uint8_t firstByte,
                                                     std::uint8_t lastByte, std::int64_t lastOffset,
                                                     std::uint32_t (&masks)[4])
    {
        const __m256i first = _mm256_set1_epi8(static_cast<char>(firstByte));
        const __m256i last = _mm256_set1_epi8(static_cast<char>(lastByte));
        __m256i any = _mm256_setzero_si256();
        __m256i hits[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(at + kBytes * k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + kBytes * k + lastOffset));
            hits[k] = _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last));
            any = _mm256_or_si256(any, hits[k]);
        }
        if (_mm256_testz_si256(any, any))
            return false;
        for (int k = 0; k < 4; ++k)
            masks[k] = static_cast<std::uint32_t>(_mm256_movemask_epi8(hits[k]));
        return true;
    }
};

struct Sse2 {
    static constexpr int kBytes = 16;
    static bool Step(const std::uint8_t* at, std::uint8_t firstByte, std::uint8_t lastByte, std::int64_t lastOffset,
                     std::uint32_t (&masks)[4])
    {
        const __m128i first = _mm_set1_epi8(static_cast<char>(firstByte));
        const __m128i last = _mm_set1_epi8(static_cast<char>(lastByte));
        __m128i any = _mm_setzero_si128();
        __m128i hits[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(at + kBytes * k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kBytes * k + lastOffset));
            hits[k] = _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last));
            any = _mm_or_si128(any, hits[k]);
        }
        if (_mm_movemask_epi8(any) == 0)
            return false;
        for (int k = 0; k < 4; ++k)
            masks[k] = static_cast<std::uint32_t>(_mm_movemask_epi8(hits[k]));
        return true;
    }
};

// The candidates of each step are checked whole. Returns the position reached so the scalar
// search can finish the tail.
template <class V>
std::int64_t FindVectors(const std::uint8_t* d, std::int64_t n, Bytes needle, std::int64_t& found)
{
    const std::int64_t m = static_cast<std::int64_t>(needle.size());
    constexpr std::int64_t kStep = V::kBytes * 4;
    std::int64_t p = 0;
    std::uint32_t masks[4];
    for (; p + kStep + m - 1 <= n; p += kStep) {
        if (!V::Step(d + p, needle[0], needle[static_cast<std::size_t>(m - 1)], m - 1, masks))
            continue;
        for (int k = 0; k < 4; ++k)
            for (std::uint32_t mask = masks[k]; mask; mask &= mask - 1) {
                const std::int64_t at = p + V::kBytes * k + __builtin_ctz(mask);
                if (std::memcmp(d + at + 1, needle.data() + 1, static_cast<std::size_t>(m - 2)) == 0) {
                    found = at;
                    return p;
                }
            }
    }
    found = -1;
    return p;
}

// Each with its vector operations inlined into the loop.
__attribute__((target("avx2"), flatten)) std::int64_t FindAvx2(const std::uint8_t* d, std::int64_t n, Bytes needle,
                                                               std::int64_t& found)
{
    return FindVectors<Avx2>(d, n, needle, found);
}

__attribute__((flatten)) std::int64_t FindSse2(const std::uint8_t* d, std::int64_t n, Bytes needle, std::int64_t& found)
{
    return FindVectors<Sse2>(d, n, needle, found);
}
#endif

} // namespace

std::int64_t FindBytes(Bytes haystack, Bytes needle)
{
    const auto n = static_cast<std::int64_t>(haystack.size());
    const auto m = static_cast<std::int64_t>(needle.size());
    if (m < 2 || n < m)
        return m == 1 ? FindScalar(haystack.data(), 0, n, needle) : -1;
    const std::uint8_t* d = haystack.data();
    std::int64_t from = 0;
#ifdef GLYPHSMITH_X86
    // The vectors start at a 64-byte boundary; the positions before it are searched alone.
    const auto head = std::min(n, static_cast<std::int64_t>((64 - reinterpret_cast<std::uintptr_t>(d) % 64) % 64));
    if (const std::int64_t at = FindScalar(d, 0, std::min(n, head + m - 1), needle); at >= 0)
        return at;
    std::int64_t found = -1;
    from = head
           + (__builtin_cpu_supports("avx2") ? FindAvx2(d + head, n - head, needle, found)
                                             : FindSse2(d + head, n - head, needle, found));
    if (found >= 0)
        return head + found;
#endif
    return FindScalar(d, from, n, needle);
}

} // namespace glyphsmith
