// The byte search the marker and the PNG streams' ends are found with, against the
// standard library's search.
#include "../Fixtures.h"
#include "core/firmware/MarkerSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace glyphsmith::test {
namespace {

TEST(MarkerSearchTest, FindsTheFirstOccurrenceAsTheLiteralSearchDoes)
{
    // Haystacks of a few letters, so that the needle's first and last bytes match often, at
    // every length around the search's steps and from every alignment; needles of 1, 2 and 13
    // bytes, put in at random places, once, twice or not at all.
    std::mt19937 random(11);
    for (const QByteArray& needle : {QByteArray("a"), QByteArray("ab"), QByteArray("abaabbabbaaab")}) {
        for (int round = 0; round < 600; ++round) {
            QByteArray haystack(static_cast<qsizetype>(random() % 300), '\0');
            for (char& c : haystack)
                c = "abc"[random() % 3];
            for (auto k = random() % 3; k > 0 && haystack.size() >= needle.size(); --k)
                haystack.replace(static_cast<qsizetype>(random() % (haystack.size() - needle.size() + 1)),
                                 needle.size(), needle);
            // From every alignment in memory.
            const qsizetype from
                = haystack.isEmpty() ? 0 : static_cast<qsizetype>(random() % std::min<qsizetype>(64, haystack.size()));
            const auto found = std::search(haystack.begin() + from, haystack.end(), needle.begin(), needle.end());
            const std::int64_t expected = found == haystack.end() ? -1 : found - haystack.begin() - from;
            EXPECT_EQ(FindBytes(AsBytes(haystack).subspan(static_cast<std::size_t>(from)), AsBytes(needle)), expected)
                << needle.toStdString() << " in " << haystack.mid(from).toStdString();
        }
    }
}

} // namespace
} // namespace glyphsmith::test
