#pragma once

// The words of the VKP syntax and the bytes their values spell, for VkpReader alone. The
// words are those the flashers' lexer makes: at each place the first kind in the order of
// Token that fits is taken, whatever a later kind would have taken.

#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace glyphsmith::vkp {

enum class Token : std::uint8_t {
    End,          // no more text
    Blank,        // spaces and tabs
    Pragma,       // "#pragma" and the spaces, tabs and word characters after it
    Comment,      // ';', '//' or '#' to the line's end
    Offset,       // '+' or '-', an optional "0x", hexadecimal digits
    Address,      // an optional "0x", hexadecimal digits, ':'
    Number,       // "0x" hexadecimal, "0n" binary or "0i" decimal, ending a word
    Data,         // hexadecimal digits ending a word
    Placeholder,  // hexadecimal digits with XX, YY, ZZ, HH, nn, ?? ... standing for bytes
    String,       // "..." or '...', with backslash escapes, across lines
    Comma,        // joins values into one part
    LineEscape,   // a backslash and the line end after it
    BlockComment, // "/* ... */", across lines
    OpenComment,  // "/*" never closed: the rest of the text
    CommentEnd,   // "*/" outside a comment
    Newline,      // CR LF, LF or CR
    Other,        // none of these: the rest of the line
};

struct Lexeme {
    Token type = Token::End;
    const char* begin = nullptr;
    const char* end = nullptr;
    std::int64_t line = 1; // where it starts

    QByteArrayView Text() const { return {begin, end - begin}; }
};

// A data line in its plain form, as patches mostly are: hexadecimal digits and a colon,
// blanks, an even number of digits, then blanks and another even number of digits or not,
// then the line's end.
struct PlainDataLine {
    QByteArrayView address; // without the colon
    QByteArrayView first;
    QByteArrayView second; // empty when the line has one part
    std::int64_t line = 0;
    const char* next = nullptr; // behind its line end
    bool endsLine = false;      // it has a line end (the last line of a text may not)
};

// Splits a text into words; CR LF, LF and CR each end a line.
class Scanner {
public:
    Scanner(const char* begin, const char* end)
        : p_(begin)
        , end_(end)
    {
    }
    // The next word into `t`; Token::End at the text's end.
    void Next(Lexeme& t);
    // Whether the text from here is a plain data line; the words it is made of, read at
    // once. Take then moves past it, as reading those words would.
    bool MatchPlainDataLine(PlainDataLine& line) const;
    void Take(const PlainDataLine& line)
    {
        p_ = line.next;
        line_ += line.endsLine ? 1 : 0;
    }
    // The line the next word starts on.
    std::int64_t Line() const { return line_; }

private:
    const char* MatchPlaceholder(const char* p) const;
    const char* MatchString(const char* p) const;

    const char* p_;
    const char* end_;
    std::int64_t line_ = 1;
};

// The values a word holds, appended to `out`. Each returns nullptr, or what is wrong with the
// word (an untranslated reason).
const char* AppendData(QByteArrayView word, std::vector<std::uint8_t>& out);
const char* AppendNumber(QByteArrayView word, std::vector<std::uint8_t>& out);
const char* AppendPlaceholder(QByteArrayView word, std::vector<std::uint8_t>& out);
const char* AppendString(QByteArrayView word, std::vector<std::uint8_t>& out);
// The address of a data line (its word without the colon) and the offset of an offset line.
// A negative offset is not bounded: one beyond what any address can make up for is kept as
// -2^52, as far out of every firmware.
const char* ReadAddress(QByteArrayView word, std::int64_t& value);
const char* ReadOffset(QByteArrayView word, std::int64_t& value);

} // namespace glyphsmith::vkp
