#include "MarkerSearch.h"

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
// Lanes where both the first and the last needle byte match; the candidates are checked
// whole. Returns the position reached so the scalar search can finish the tail.
__attribute__((target("avx2"))) std::int64_t FindAvx2(const std::uint8_t* d, std::int64_t n, Bytes needle,
                                                      std::int64_t& found)
{
    const std::int64_t m = static_cast<std::int64_t>(needle.size());
    const __m256i first = _mm256_set1_epi8(static_cast<char>(needle[0]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(needle[static_cast<std::size_t>(m - 1)]));
    std::int64_t p = 0;
    for (; p + 32 + m - 1 <= n; p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p + m - 1));
        auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(d + p + bit + 1, needle.data() + 1, static_cast<std::size_t>(m - 2)) == 0) {
                found = p + bit;
                return p;
            }
            mask &= mask - 1;
        }
    }
    found = -1;
    return p;
}

std::int64_t FindSse2(const std::uint8_t* d, std::int64_t n, Bytes needle, std::int64_t& found)
{
    const std::int64_t m = static_cast<std::int64_t>(needle.size());
    const __m128i first = _mm_set1_epi8(static_cast<char>(needle[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(needle[static_cast<std::size_t>(m - 1)]));
    std::int64_t p = 0;
    for (; p + 16 + m - 1 <= n; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p + m - 1));
        auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(d + p + bit + 1, needle.data() + 1, static_cast<std::size_t>(m - 2)) == 0) {
                found = p + bit;
                return p;
            }
            mask &= mask - 1;
        }
    }
    found = -1;
    return p;
}
#endif

} // namespace

std::int64_t FindBytes(Bytes haystack, Bytes needle)
{
    const auto n = static_cast<std::int64_t>(haystack.size());
    const auto m = static_cast<std::int64_t>(needle.size());
    if (m < 2 || n < m)
        return m == 1 ? FindScalar(haystack.data(), 0, n, needle) : -1;
    std::int64_t from = 0;
#ifdef GLYPHSMITH_X86
    std::int64_t found = -1;
    from = __builtin_cpu_supports("avx2") ? FindAvx2(haystack.data(), n, needle, found)
                                          : FindSse2(haystack.data(), n, needle, found);
    if (found >= 0)
        return found;
#endif
    return FindScalar(haystack.data(), from, n, needle);
}

} // namespace glyphsmith
