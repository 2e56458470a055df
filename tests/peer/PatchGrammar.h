#pragma once

#include <QByteArray>
#include <cstdint>
#include <random>

namespace glyphsmith::test {

// Random VKP patches drawn from the format's grammar: data lines with addresses with and
// without "0x", one or two parts of hexadecimal data, "0x", "0n" and "0i" numbers, strings
// and placeholders, joined by commas and continued over lines; offset lines; pragmas;
// comments of every kind in every place; LF, CR LF and CR line ends, blanks and tabs, long
// lines, overlapping lines and lines without old bytes. Mutate() then breaks some of them.
// The same seed gives the same patches everywhere.
class PatchGrammar {
public:
    explicit PatchGrammar(std::uint32_t seed)
        : random_(seed)
    {
    }

    QByteArray Patch();
    // A few random edits of single characters, lines and runs: most make the text invalid.
    QByteArray Mutate(QByteArray text);

private:
    int Pick(int count) { return static_cast<int>(random_() % static_cast<std::uint32_t>(count)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    QByteArray Eol();
    QByteArray Blanks(bool atLeastOne = false);
    QByteArray HexDigits(std::uint64_t value, int digits);
    QByteArray CommentText();
    QByteArray Comment();
    QByteArray TrailingComment();
    QByteArray PragmaLine();
    QByteArray OffsetLine();
    QByteArray DataLine();
    QByteArray Address();
    QByteArray Part(const QByteArray& bytes);
    QByteArray Value(const QByteArray& bytes, bool& endsWithNumber);
    QByteArray Bytes(int count);

    std::mt19937 random_;
    QByteArray lineEnd_;
    std::uint32_t lastAddress_ = 0;
};

} // namespace glyphsmith::test
