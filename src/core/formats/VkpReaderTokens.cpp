#include "VkpReaderTokens.h"

#include "../base/Translation.h"
#include "Windows1251.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphsmith::vkp {

namespace {

// What can be wrong with a value; translated when the error is raised.
constexpr const char* kOddDigits = TrNoop("the data has an odd number of hexadecimal digits");
constexpr const char* kLongHexNumber = TrNoop("a 0x number holds at most 8 hexadecimal digits");
constexpr const char* kLongBinaryNumber = TrNoop("a 0n number holds at most 32 binary digits");
constexpr const char* kDecimalDigits
    = TrNoop("a 0i number has 1 to 3, 5, 8, 10, 13, 15, 17 or 20 digits (leading zeros fill up to them)");
constexpr const char* kDecimalRange = TrNoop("the 0i number does not fit the bytes its digits stand for");
constexpr const char* kBadNumber = TrNoop("the number is not valid");
constexpr const char* kStringComment = TrNoop("a string may not hold \"/*\", \"*/\" or \"//\"; write the slash as \\/");
constexpr const char* kStringEscape = TrNoop("the string holds an unknown escape sequence");
constexpr const char* kStringHighByte = TrNoop("a \"...\" string allows \\x escapes up to \\x7E only");
constexpr const char* kAddressRange = TrNoop("the address is greater than FFFFFFFF");
constexpr const char* kOffsetRange = TrNoop("the offset is greater than FFFFFFFF");

// Bits, because one character can be several things: '7' is both a hexadecimal digit and a word
// character.
enum : std::uint8_t { kHexDigit = 1, kWordChar = 2, kMarkChar = 4 };

// What each character is to the words: hexadecimal digit, word character (letter, digit or
// underscore, ASCII only), or one of the characters a placeholder's pairs are made of.
constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (digit || letter || c == '_')
            classes[static_cast<std::size_t>(c)] |= kWordChar;
        if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            classes[static_cast<std::size_t>(c)] |= kHexDigit;
    }
    // S and L are left out because they only come second in a pair, and the table is asked only
    // about the first character.
    for (const char c : {'X', 'x', 'Y', 'y', 'Z', 'z', 'H', 'h', 'n', 'N', 'M', '?'})
        classes[static_cast<std::uint8_t>(c)] |= kMarkChar;
    return classes;
}();

// The value of each hexadecimal digit.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
    std::array<std::uint8_t, 256> values{};
    for (int c = 0; c < 16; ++c) {
        // Both cases get the same value. Characters that are no digits stay 0, so callers must
        // test with IsHex where the text is not known to be hexadecimal.
        values[static_cast<std::uint8_t>("0123456789abcdef"[c])] = static_cast<std::uint8_t>(c);
        values[static_cast<std::uint8_t>("0123456789ABCDEF"[c])] = static_cast<std::uint8_t>(c);
    }
    return values;
}();

// The cast to an unsigned byte matters in these lookups: where char is signed, a Windows-1251
// letter above 7F would be a negative index.
bool IsHex(char c) { return kClass[static_cast<std::uint8_t>(c)] & kHexDigit; }
bool IsWord(char c) { return kClass[static_cast<std::uint8_t>(c)] & kWordChar; }
int HexValue(char c) { return kHexValue[static_cast<std::uint8_t>(c)]; }

// The pairs that stand for unknown bytes in a placeholder.
bool IsMarkPair(const char* p, const char* end)
{
    if (end - p < 2 || !(kClass[static_cast<std::uint8_t>(*p)] & kMarkChar))
        return false;
    const char a = p[0];
    const char b = p[1];
    return (a == b && a != 'M') || (a == 'N' && b == 'n') || (a == 'M' && (b == 'S' || b == 'L'));
}

// Where a word ends for the lexer: at the text's end or before a character that is not a
// word character.
bool EndsWord(const char* p, const char* end) { return p == end || !IsWord(*p); }

#ifdef __SSE2__
// The hexadecimal digits among 16 characters, a bit each: digits, and letters a to f in
// either case (bytes from 0x80 compare as negative and are neither).
int HexMask16(const char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i digit
        = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter
        = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    return _mm_movemask_epi8(_mm_or_si128(digit, letter));
}
#endif

const char* SkipHex(const char* p, const char* end)
{
#ifdef __SSE2__
    // Data words are long runs of digits: 16 at a time while they last.
    for (; end - p >= 16; p += 16)
        if (const int mask = HexMask16(p); mask != 0xFFFF)
            return p + __builtin_ctz(static_cast<unsigned>(~mask));
#endif
    while (p < end && IsHex(*p))
        ++p;
    return p;
}

// With anyCase the prefix must be given in small letters; only those also match their capital, and
// digits must match exactly.
bool StartsWith(QByteArrayView text, const char* prefix, bool anyCase)
{
    const auto n = static_cast<qsizetype>(std::strlen(prefix));
    if (text.size() < n)
        return false;
    for (qsizetype k = 0; k < n; ++k)
        if (text[k] != prefix[k] && !(anyCase && prefix[k] >= 'a' && text[k] == prefix[k] - 'a' + 'A'))
            return false;
    return true;
}

// The number of line ends in a text: CR LF, LF and CR each end a line.
std::int64_t LineEnds(const char* begin, const char* end)
{
    std::int64_t count = 0;
    // A CR directly before an LF isn't counted, as the LF counts for both: "a\r\nb\rc" has two
    // line ends.
    for (const char* p = begin; p < end; ++p)
        count += *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
    return count;
}

// The text with each line end written as LF alone.
QByteArray WithLfLineEnds(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] != '\r') {
            out += text[k];
            continue;
        }
        out += '\n';
        if (k + 1 < text.size() && text[k + 1] == '\n')
            ++k;
    }
    return out;
}

// `count` bytes of `value`, least significant first.
void AppendLittleEndian(std::uint64_t value, int count, std::vector<std::uint8_t>& out)
{
    for (int k = 0; k < count; ++k)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// The value of leading hexadecimal digits of a string escape; 0 when there are none.
unsigned PrefixHexValue(QByteArrayView digits)
{
    unsigned value = 0;
    for (const char c : digits) {
        if (!IsHex(c))
            break;
        value = value * 16 + static_cast<unsigned>(HexValue(c));
    }
    return value;
}

// A decimal number; false when it does not fit 64 bits, more than any 0i number may hold.
bool DecimalValue(QByteArrayView digits, std::uint64_t& value)
{
    value = 0;
    for (const char c : digits) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the value can't wrap around. 20 digits can exceed 64 bits,
        // the largest value there being 18446744073709551615.
        if (value > (UINT64_MAX - d) / 10)
            return false;
        value = value * 10 + d;
    }
    return true;
}

// "0i" numbers: the digit counts each byte count takes (a shorter number is only allowed for
// one byte), with or without a sign.
const char* AppendDecimal(QByteArrayView text, std::vector<std::uint8_t>& out)
{
    constexpr std::array<int, 8> kDigits = {3, 5, 8, 10, 13, 15, 17, 20};
    // The scanner takes a 0i word only with a digit or mark in it, so there is a first character
    // to look at.
    const bool negative = text.front() == '-';
    const bool sign = negative || text.front() == '+';
    const QByteArrayView digits = sign ? text.sliced(1) : text;
    if (digits.isEmpty())
        return kBadNumber;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return kBadNumber;
    // Finds the smallest byte count whose digits suffice. "00300" has 5 digits and so takes 2
    // bytes, 2C 01; "300" has 3, takes one byte and is out of range; "0300" would need a fifth
    // digit and is refused. "7" passes, since one byte takes 1 to 3 digits.
    for (int bytes = 1; bytes <= 8; ++bytes) {
        const int most = kDigits[static_cast<std::size_t>(bytes - 1)];
        if (digits.size() > most)
            continue;
        const int bits = 8 * bytes;
        std::uint64_t magnitude = 0;
        // A sign halves the range: one byte holds up to 255 without a sign and up to 127 in size
        // with one. 64 bits stand apart because shifting a 64-bit value by 64 is undefined.
        const std::uint64_t limit
            = sign ? (std::uint64_t(1) << (bits - 1)) - 1 : (bits == 64 ? UINT64_MAX : (std::uint64_t(1) << bits) - 1);
        if (!DecimalValue(digits, magnitude) || magnitude > limit)
            return kDecimalRange;
        if (digits.size() < most && most > 3)
            return kDecimalDigits;
        // The two's complement is formed in 64 bits and only the low bytes are written, so -2 in
        // one byte is FE.
        AppendLittleEndian(negative ? ~magnitude + 1 : magnitude, bytes, out);
        return nullptr;
    }
    return kDecimalDigits;
}

} // namespace

const char* Scanner::MatchPlaceholder(const char* p) const
{
    // Hexadecimal digits and pairs of marks, after an optional "0x", ending a word; the
    // longest such run is the one the lexer takes.
    for (const bool prefix : {true, false}) {
        const char* q = p;
        if (prefix) {
            if (end_ - p < 2 || p[0] != '0' || p[1] != 'x')
                continue;
            q += 2;
        }
        const char* best = nullptr;
        for (;;) {
            const char* r = SkipHex(q, end_);
            if (!IsMarkPair(r, end_))
                break;
            q = SkipHex(r + 2, end_);
            if (EndsWord(q, end_))
                best = q;
        }
        if (best)
            return best;
    }
    // "0i", a sign, then decimal digits and the marks x, y, z and '?'.
    if (end_ - p < 3 || p[0] != '0' || p[1] != 'i')
        return nullptr;
    const char* q = p + 2;
    if (*q == '+' || *q == '-')
        ++q;
    // Marks stand singly here, not in pairs, and at least one is needed. The length check above
    // guarantees the character behind "0i" that is read for the sign.
    const char* best = nullptr;
    bool marked = false;
    for (; q < end_; ++q) {
        const char c = *q;
        if (c == 'x' || c == 'y' || c == 'z' || c == '?')
            marked = true;
        else if (c < '0' || c > '9')
            break;
        if (marked && EndsWord(q + 1, end_))
            best = q + 1;
    }
    return best;
}

// Returns the place behind the closing quote, or null when there is none. The character after a
// backslash is skipped, so an escaped quote closes nothing and a backslash is never the last
// character before the closing quote. Line ends don't stop the search: a string may run over
// several lines.
const char* Scanner::MatchString(const char* p) const
{
    const char quote = *p;
    for (const char* q = p + 1; q < end_; ++q) {
        if (*q == quote)
            return q + 1;
        if (*q == '\\') {
            if (++q == end_)
                return nullptr;
        } else if (*q == '"') {
            return nullptr; // a '...' string holds no double quote
        }
    }
    return nullptr;
}

void Scanner::Next(Lexeme& t)
{
    t.type = Token::End;
    // Set before line_ moves on, so a string or comment over several lines carries the number of
    // the line it starts on.
    t.line = line_;
    t.begin = p_;
    t.end = p_;
    if (p_ == end_)
        return;
    const char* p = p_;
    const char c = *p;
    const auto lineEnd = [this](const char* from) {
        while (from < end_ && *from != '\n' && *from != '\r')
            ++from;
        return from;
    };
    // The only place that moves p_. Every lexeme but End holds at least one character, so repeated
    // calls always reach the end of the text.
    const auto take = [&](Token type, const char* end) {
        t.type = type;
        t.end = end;
        p_ = end;
    };
    const char* q = nullptr;
    switch (c) {
    case ' ':
    case '\t':
        for (q = p + 1; q < end_ && (*q == ' ' || *q == '\t');)
            ++q;
        return take(Token::Blank, q);
    case '#':
        if (end_ - p > 7 && std::memcmp(p, "#pragma", 7) == 0 && (p[7] == ' ' || p[7] == '\t' || IsWord(p[7]))) {
            for (q = p + 8; q < end_ && (*q == ' ' || *q == '\t' || IsWord(*q));)
                ++q;
            return take(Token::Pragma, q);
        }
        return take(Token::Comment, lineEnd(p));
    case ';': return take(Token::Comment, lineEnd(p));
    case '/':
        if (end_ - p >= 2 && p[1] == '/')
            return take(Token::Comment, lineEnd(p));
        if (end_ - p >= 2 && p[1] == '*') {
            for (q = p + 2; end_ - q >= 2; ++q) {
                if (q[0] == '*' && q[1] == '/')
                    break;
            }
            const bool closed = end_ - q >= 2;
            const char* stop = closed ? q + 2 : end_;
            line_ += LineEnds(p, stop);
            return take(closed ? Token::BlockComment : Token::OpenComment, stop);
        }
        break;
    case '+':
    case '-':
        // The "0x" form must come first: the plain rule would take "+0" out of "+0x10" and leave
        // "x10" behind.
        if (end_ - p >= 4 && p[1] == '0' && (p[2] == 'x' || p[2] == 'X') && IsHex(p[3]))
            return take(Token::Offset, SkipHex(p + 3, end_));
        if (end_ - p >= 2 && IsHex(p[1]))
            return take(Token::Offset, SkipHex(p + 1, end_));
        break;
    case '"':
    case '\'':
        if ((q = MatchString(p))) {
            line_ += LineEnds(p, q);
            return take(Token::String, q);
        }
        break;
    case ',': return take(Token::Comma, p + 1);
    case '\\':
        if (end_ - p >= 2 && (p[1] == '\n' || p[1] == '\r')) {
            ++line_;
            // The lexeme includes the line end, so no Newline follows and the data line goes on.
            // With a blank between the backslash and the line end it is Other, not a LineEscape.
            return take(Token::LineEscape, p + (end_ - p >= 3 && p[1] == '\r' && p[2] == '\n' ? 3 : 2));
        }
        break;
    case '*':
        if (end_ - p >= 2 && p[1] == '/')
            return take(Token::CommentEnd, p + 2);
        break;
    case '\n': ++line_; return take(Token::Newline, p + 1);
    case '\r': ++line_; return take(Token::Newline, p + (end_ - p >= 2 && p[1] == '\n' ? 2 : 1));
    default:
        if (IsHex(c)) {
            // An address: digits and a colon; "0x" (either case), digits and a colon.
            const char* run = SkipHex(p + 1, end_);
            // The colon is tested before everything else that starts with a digit, and it stays
            // part of the lexeme.
            if (run < end_ && *run == ':')
                return take(Token::Address, run + 1);
            if (c == '0' && run == p + 1 && end_ - p >= 3) {
                // "0x" digits ending a word are a number, as are "0n" binary and "0i"
                // decimal digits.
                const char kind = p[1];
                if ((kind == 'x' || kind == 'X') && IsHex(p[2])) {
                    q = SkipHex(p + 3, end_);
                    if (q < end_ && *q == ':')
                        return take(Token::Address, q + 1);
                    // A capital X is good in an address but not in a number: "0X10:" is an
                    // address, while "0X10" alone ends up as Other.
                    if (kind == 'x' && EndsWord(q, end_))
                        return take(Token::Number, q);
                } else if (kind == 'n' && (p[2] == '0' || p[2] == '1')) {
                    for (q = p + 3; q < end_ && (*q == '0' || *q == '1');)
                        ++q;
                    if (EndsWord(q, end_))
                        return take(Token::Number, q);
                } else if (kind == 'i') {
                    q = p + 2;
                    if (*q == '+' || *q == '-')
                        ++q;
                    const char* digits = q;
                    while (q < end_ && *q >= '0' && *q <= '9')
                        ++q;
                    if (q > digits && EndsWord(q, end_))
                        return take(Token::Number, q);
                }
            }
            // Digits that run into another word character are no data: "12XX" goes on to the
            // placeholder match, and "12G4" becomes Other.
            if (EndsWord(run, end_))
                return take(Token::Data, run);
        }
        if ((q = MatchPlaceholder(p)))
            return take(Token::Placeholder, q);
        break;
    }
    // All to the end of the line is taken at once, so one unreadable character gives one lexeme.
    // The line end itself stays for the next call.
    return take(Token::Other, lineEnd(p));
}

bool Scanner::MatchPlainDataLine(PlainDataLine& line) const
{
    const auto blanks = [this](const char* p) {
        while (p < end_ && (*p == ' ' || *p == '\t'))
            ++p;
        return p;
    };
    // An even run of digits that ends its word at a blank or the line's end.
    const auto data = [this](const char* p) -> const char* {
        const char* q = SkipHex(p, end_);
        const bool ends = q == end_ || *q == ' ' || *q == '\t' || *q == '\r' || *q == '\n';
        return q > p && (q - p) % 2 == 0 && ends ? q : nullptr;
    };
    const char* colon = SkipHex(p_, end_);
    if (colon == p_ || colon == end_ || *colon != ':')
        return false;
    const char* first = blanks(colon + 1);
    const char* firstEnd = first > colon + 1 ? data(first) : nullptr;
    if (!firstEnd)
        return false;
    const char* second = blanks(firstEnd);
    const char* secondEnd = second;
    if (second > firstEnd && second < end_ && *second != '\r' && *second != '\n') {
        secondEnd = data(second);
        if (!secondEnd)
            return false;
    }
    const char* next = blanks(secondEnd);
    const bool lineEnd = next < end_;
    if (lineEnd) {
        if (*next != '\r' && *next != '\n')
            return false;
        next += *next == '\r' && next + 1 < end_ && next[1] == '\n' ? 2 : 1;
    }
    line = {QByteArrayView(p_, colon - p_),
            QByteArrayView(first, firstEnd - first),
            QByteArrayView(second, secondEnd - second),
            line_,
            next,
            lineEnd};
    return true;
}

const char* AppendData(QByteArrayView word, std::vector<std::uint8_t>& out)
{
    if (word.size() % 2)
        return kOddDigits;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(word.size() / 2));
    std::uint8_t* byte = out.data() + at;
    const char* c = word.begin();
#ifdef __SSE2__
    // 16 digits at a time: each digit's value, then each pair's first digit times 16 plus its second.
    for (; word.end() - c >= 16; c += 16, byte += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        const __m128i letters = _mm_and_si128(_mm_srli_epi16(v, 6), _mm_set1_epi8(1));
        const __m128i values
            = _mm_add_epi8(_mm_and_si128(v, _mm_set1_epi8(0x0F)), _mm_add_epi8(letters, _mm_slli_epi16(letters, 3)));
        const __m128i pairs
            = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(values, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(byte), _mm_packus_epi16(pairs, pairs));
    }
#endif
    // The value of a digit the scanner found hexadecimal, without a table: letters have bit 6.
    const auto value = [](char d) { return (d & 0x0F) + 9 * ((d >> 6) & 1); };
    for (; c < word.end(); c += 2)
        *byte++ = static_cast<std::uint8_t>(value(c[0]) << 4 | value(c[1]));
    return nullptr;
}

const char* AppendNumber(QByteArrayView word, std::vector<std::uint8_t>& out)
{
    if (StartsWith(word, "0i", true))
        return AppendDecimal(word.sliced(2), out);
    if (StartsWith(word, "0x", true)) {
        const QByteArrayView digits = word.sliced(2);
        if (digits.isEmpty() || SkipHex(digits.begin(), digits.end()) != digits.end())
            return kBadNumber;
        // An odd count is padded with a leading zero.
        const qsizetype count = digits.size() + digits.size() % 2;
        if (count > 8)
            return kLongHexNumber;
        std::uint64_t value = 0;
        for (const char c : digits)
            value = value * 16 + static_cast<std::uint64_t>(HexValue(c));
        AppendLittleEndian(value, static_cast<int>(count / 2), out);
        return nullptr;
    }
    if (StartsWith(word, "0n", true)) {
        const QByteArrayView digits = word.sliced(2);
        if (digits.isEmpty())
            return kBadNumber;
        std::uint64_t value = 0;
        for (const char c : digits) {
            if (c != '0' && c != '1')
                return kBadNumber;
            value = value * 2 + static_cast<std::uint64_t>(c - '0');
        }
        if (digits.size() > 32)
            return kLongBinaryNumber;
        // Every 8 digits begun take a byte: "0n101" gives 05, and the 9 digits of "0n100000001"
        // give 01 01.
        AppendLittleEndian(value, static_cast<int>((digits.size() + 7) / 8), out);
        return nullptr;
    }
    return kBadNumber;
}

const char* AppendPlaceholder(QByteArrayView word, std::vector<std::uint8_t>& out)
{
    // Every mark stands for a zero digit; the word is then read as the number or the data it
    // looks like.
    QByteArray zeroed(word.data(), word.size());
    const bool number = StartsWith(word, "0i", true) || StartsWith(word, "0x", true) || StartsWith(word, "0n", true);
    // Known digits are kept and a prefix is left alone. "12XX" becomes "1200" and gives 12 00;
    // "0x12XX" becomes "0x1200" and gives 00 12, as numbers are little-endian.
    for (qsizetype k = number ? 2 : 0; k < zeroed.size(); ++k)
        if (!IsHex(zeroed[k]))
            zeroed[k] = '0';
    return number ? AppendNumber(zeroed, out) : AppendData(zeroed, out);
}

const char* AppendString(QByteArrayView word, std::vector<std::uint8_t>& out)
{
    // Checked on the text as written, before escapes are resolved, so "\/" can put a slash into a
    // string without forming one of these pairs. A string refused further down may already have
    // appended bytes; Reader then throws and drops the whole patch.
    if (word.contains("/*") || word.contains("*/") || word.contains("//"))
        return kStringComment;
    // A string across lines holds each of its line ends as one LF.
    if (word.contains('\r'))
        return AppendString(WithLfLineEnds(word), out);
    // '...' strings are UTF-16 (little-endian), "..." strings Windows-1251 as written.
    const bool wide = word.front() == '\'';
    const auto put = [&out, wide](unsigned value) {
        out.push_back(static_cast<std::uint8_t>(value));
        if (wide)
            out.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    const auto putChar = [&](char c) {
        // A '...' string decodes each character first, so byte C0 becomes U+0410 and is written as
        // 10 04. A "..." string passes C0 on unchanged.
        put(wide ? FromWindows1251(QByteArrayView(&c, 1)).front().unicode() : static_cast<std::uint8_t>(c));
    };
    const QByteArrayView text = word.sliced(1, word.size() - 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            putChar(text[i]);
            continue;
        }
        // Every backslash of a string read as one word has a character after it.
        const char c = text[++i];
        const QByteArrayView rest = text.sliced(i + 1);
        // CR and CR LF have become LF by now, so this one test covers all three line ends.
        if (c == '\n')
            continue; // the string goes on on the next line
        if (c == 'x' || c == 'u') {
            const qsizetype n = c == 'x' ? 2 : 4;
            if (rest.size() < n || (c == 'u' && !wide))
                return kStringEscape;
            // The escape always takes its full 2 or 4 characters, even when the digits stop early:
            // "\x4G" gives 04 and the G is gone.
            const unsigned value = PrefixHexValue(rest.first(n));
            if (c == 'x' && !wide && value >= 0x7F)
                return kStringHighByte;
            if (c == 'x')
                put(value);
            else
                put(value & 0xFFFF);
            i += n;
        } else if (c >= '0' && c <= '7') {
            // Takes up to three octal digits: "\101" gives 41, "\18" gives 01 and then the
            // character 8, and "\400" is 256 and refused. Unlike \x, this form may go up to FF in
            // a "..." string too.
            qsizetype n = 1;
            while (n < 3 && n <= rest.size() && rest[n - 1] >= '0' && rest[n - 1] <= '7')
                ++n;
            unsigned value = 0;
            for (qsizetype k = 0; k < n; ++k)
                value = value * 8 + static_cast<unsigned>(text[i + k] - '0');
            if (value > 0xFF)
                return kStringEscape;
            put(value);
            // The loop's own step covers the last digit, so only the others are skipped here.
            i += n - 1;
        } else {
            // The two texts run in parallel: the character at one place in kFrom stands for the
            // one at the same place in kTo.
            constexpr const char* kFrom = "abtrnvfe\\/*\"'` ";
            constexpr const char* kTo = "\a\b\t\r\n\v\f\x1B\\/*\"'` ";
            const char* at = std::strchr(kFrom, c);
            // strchr also finds the zero that ends kFrom, so a zero byte after a backslash has to
            // be refused by itself.
            if (!at || c == '\0')
                return kStringEscape;
            putChar(kTo[at - kFrom]);
        }
    }
    return nullptr;
}

const char* ReadAddress(QByteArrayView word, std::int64_t& value)
{
    if (StartsWith(word, "0x", true))
        word = word.sliced(2);
    value = 0;
    // Leading zeros don't count, so "00A0000000" is a good address with 8 significant digits. The
    // ninth one returns at once, long before the value could overflow.
    int significant = 0;
    for (const char c : word) {
        if (significant > 0 || c != '0')
            ++significant;
        value = value * 16 + HexValue(c);
        if (significant > 8)
            return kAddressRange;
    }
    return nullptr;
}

const char* ReadOffset(QByteArrayView word, std::int64_t& value)
{
    const bool negative = word.front() == '-';
    word = word.sliced(1);
    if (StartsWith(word, "0x", true))
        word = word.sliced(2);
    // Only a positive offset is held to FFFFFFFF. A negative one is cut at 2^53, which keeps the
    // loop from overflowing and leaves room to add an address in 64 bits. "-1000" gives -4096, so
    // the address 2000 after it becomes 1000.
    constexpr std::int64_t kFar = std::int64_t(1) << 53;
    value = 0;
    for (const char c : word) {
        value = value * 16 + HexValue(c);
        if (value > 0xFFFFFFFF && !negative)
            return kOffsetRange;
        if (value > kFar) {
            value = kFar;
            break;
        }
    }
    if (negative)
        value = -value;
    return nullptr;
}

} // namespace glyphsmith::vkp
