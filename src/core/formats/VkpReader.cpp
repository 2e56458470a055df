#include "VkpReader.h"

#include "../base/Error.h"
#include "../base/Translation.h"
#include "Windows1251.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace glyphsmith {

namespace {

constexpr std::array<std::int8_t, 256> kHexValue = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
        values[static_cast<std::size_t>(c + 'a' - 'A')] = static_cast<std::int8_t>(c - 'A' + 10);
    }
    return values;
}();

int HexValue(char c) { return kHexValue[static_cast<std::uint8_t>(c)]; }

// The pragmas flashers know.
constexpr const char* kKnownPragmas[]
    = {"warn_no_old_on_apply", "warn_if_new_exist_on_apply", "warn_if_old_exist_on_undo", "undo", kOldEqualFf};

// What can be wrong with a line; translated when the error is raised.
constexpr const char* kUnclosedComment = TrNoop("the comment \"/*\" is never closed");
constexpr const char* kStrayBackslash = TrNoop("a backslash may only end a line, to continue it on the next");
constexpr const char* kPragmaForm = TrNoop("a pragma reads \"#pragma enable NAME\" or \"#pragma disable NAME\"");
constexpr const char* kUnknownPragma = TrNoop("no flasher knows this pragma");
constexpr const char* kOffsetForm = TrNoop("an offset line holds a sign and a hexadecimal number, nothing else");
constexpr const char* kNumberTooLarge = TrNoop("the number has more than 8 hexadecimal digits");
constexpr const char* kDataLineForm = TrNoop("a data line reads \"ADDRESS: NEW\" or \"ADDRESS: OLD NEW\"");
constexpr const char* kBadAddress = TrNoop("the address is no hexadecimal number");
constexpr const char* kTooManyFields = TrNoop("a data line holds at most two parts, the old and the new data");
constexpr const char* kPlaceholder = TrNoop("a placeholder stands where the data belongs");
constexpr const char* kNumbers = TrNoop("decimal and binary numbers (0i, 0n) are not supported here");
constexpr const char* kStrings = TrNoop("strings are not supported here");
constexpr const char* kNotHex = TrNoop("the data is not hexadecimal");
constexpr const char* kOddDigits = TrNoop("the data has an odd number of hexadecimal digits");
constexpr const char* kLongNumber = TrNoop("a 0x number holds at most 4 bytes");
constexpr const char* kOldLonger = TrNoop("the old data is longer than the new data");
constexpr const char* kOldShorter = TrNoop("the old data is shorter than the new data");

// Longest line text quoted in a message.
constexpr qsizetype kQuotedLength = 80;

// What each character is to the scanner.
enum : std::uint8_t { kBlank = 1, kStop = 2 };
constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\r', '\f', '\v'})
        classes[static_cast<std::uint8_t>(c)] = kBlank | kStop;
    // A word ends at a line end, a colon, a comment or a backslash ('/' only when a
    // comment starts there).
    for (const char c : {'\n', ':', ';', '#', '\\', '/'})
        classes[static_cast<std::uint8_t>(c)] = kStop;
    return classes;
}();

bool IsBlank(char c) { return kClass[static_cast<std::uint8_t>(c)] & kBlank; }

struct Token {
    const char* text;
    qsizetype size;
    std::int64_t line;

    QByteArrayView View() const { return {text, size}; }
    bool Is(const char* word) const { return View() == QByteArrayView(word); }
};

class Reader {
public:
    explicit Reader(QByteArrayView file)
        : begin_(file.data())
        , p_(file.data())
        , end_(file.data() + file.size())
    {
    }

    VkpPatch Read()
    {
        // Every byte of data takes at least two characters, every data line one line.
        patch_.bytes.reserve(static_cast<std::size_t>((end_ - begin_) / 2));
        patch_.writes.reserve(static_cast<std::size_t>(std::count(begin_, end_, '\n') + 1));
        while (NextLine())
            Interpret();
        return std::move(patch_);
    }

private:
    [[noreturn]] void Fail(std::int64_t line, const char* reason) const
    {
        throw GlyphError(Tr("The patch cannot be read: line %1, \"%2\": %3").arg(line).arg(LineText(line), Tr(reason)));
    }

    // The physical line as the message quotes it.
    QString LineText(std::int64_t line) const
    {
        const char* start = begin_;
        for (std::int64_t l = 1; l < line && start < end_; ++l) {
            start = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end_ - start)));
            start = start ? start + 1 : end_;
        }
        const char* stop = start;
        while (stop < end_ && *stop != '\n')
            ++stop;
        QString text = FromWindows1251(QByteArrayView(start, stop - start)).simplified();
        if (text.size() > kQuotedLength)
            text = text.left(kQuotedLength) + QChar(0x2026);
        return text;
    }

    void SkipToLineEnd()
    {
        while (p_ < end_ && *p_ != '\n')
            ++p_;
    }

    bool StartsPragma() const
    {
        constexpr qsizetype length = 7; // "#pragma"
        return end_ - p_ >= length && std::memcmp(p_, "#pragma", length) == 0
               && (end_ - p_ == length || IsBlank(p_[length]) || p_[length] == '\n');
    }

    bool EndsWord(const char* q) const
    {
        if (!(kClass[static_cast<std::uint8_t>(*q)] & kStop))
            return false;
        return *q != '/' || (q + 1 < end_ && (q[1] == '/' || q[1] == '*'));
    }

    // Collects the words of the next logical line, without comments, into tokens_. False
    // at the end of the file.
    bool NextLine()
    {
        tokens_.clear();
        if (p_ >= end_)
            return false;
        while (p_ < end_) {
            const char c = *p_;
            if (c == '\n') {
                ++p_;
                ++line_;
                return true;
            }
            if (IsBlank(c)) {
                ++p_;
            } else if (c == ';' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                SkipToLineEnd();
            } else if (c == '/' && p_ + 1 < end_ && p_[1] == '*') {
                if (SkipBlockComment())
                    return true; // what follows the comment starts a line of its own
            } else if (c == '#') {
                if (tokens_.empty() && StartsPragma()) {
                    tokens_.push_back({p_, 7, line_});
                    p_ += 7;
                } else {
                    SkipToLineEnd();
                }
            } else if (c == '\\') {
                const char* q = p_ + 1;
                while (q < end_ && IsBlank(*q))
                    ++q;
                if (q < end_ && *q != '\n')
                    Fail(line_, kStrayBackslash);
                if (q < end_)
                    ++line_;
                p_ = q < end_ ? q + 1 : q;
            } else if (c == ':') {
                tokens_.push_back({p_, 1, line_});
                ++p_;
            } else {
                const char* start = p_;
                while (p_ < end_ && !EndsWord(p_))
                    ++p_;
                tokens_.push_back({start, p_ - start, line_});
            }
        }
        return true;
    }

    // Skips "/* ... */"; true when it spanned a line end.
    bool SkipBlockComment()
    {
        const std::int64_t startLine = line_;
        bool crossed = false;
        for (p_ += 2; p_ < end_; ++p_) {
            if (*p_ == '*' && p_ + 1 < end_ && p_[1] == '/') {
                p_ += 2;
                return crossed;
            }
            if (*p_ == '\n') {
                ++line_;
                crossed = true;
            }
        }
        Fail(startLine, kUnclosedComment);
    }

    void Interpret()
    {
        if (tokens_.empty())
            return;
        const Token& first = tokens_.front();
        if (first.Is("#pragma"))
            Pragma();
        else if (first.text[0] == '+' || first.text[0] == '-')
            Offset();
        else
            Data();
    }

    void Pragma()
    {
        const Token& first = tokens_.front();
        if (tokens_.size() != 3 || !(tokens_[1].Is("enable") || tokens_[1].Is("disable")))
            Fail(first.line, kPragmaForm);
        const Token& name = tokens_[2];
        bool known = false;
        for (const char* k : kKnownPragmas)
            known = known || name.Is(k);
        if (!known)
            Fail(name.line, kUnknownPragma);
        const bool enable = tokens_[1].Is("enable");
        patch_.pragmas.push_back({first.line, QString::fromLatin1(name.View()), enable});
        if (name.Is(kOldEqualFf))
            oldEqualFf_ = enable;
    }

    // A hexadecimal number of at most 8 significant digits, "0x" allowed in front.
    std::int64_t Number(QByteArrayView text, std::int64_t line, const char* notANumber) const
    {
        if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
            text = text.sliced(2);
        if (text.isEmpty())
            Fail(line, notANumber);
        std::int64_t value = 0;
        int significant = 0;
        for (const char c : text) {
            const int v = HexValue(c);
            if (v < 0)
                Fail(line, notANumber);
            if (significant > 0 || v > 0)
                ++significant;
            if (significant > 8)
                Fail(line, kNumberTooLarge);
            value = value * 16 + v;
        }
        return value;
    }

    void Offset()
    {
        const Token& t = tokens_.front();
        if (tokens_.size() != 1)
            Fail(tokens_[1].line, kOffsetForm);
        const std::int64_t value = Number(t.View().sliced(1), t.line, kOffsetForm);
        offset_ = t.text[0] == '-' ? -value : value;
    }

    void Data()
    {
        const Token& address = tokens_.front();
        if (tokens_.size() < 2 || !tokens_[1].Is(":"))
            Fail(address.line, kDataLineForm);
        const std::int64_t lineAddress = Number(address.View(), address.line, kBadAddress);
        if (tokens_.size() == 2)
            Fail(address.line, kDataLineForm);
        if (tokens_.size() > 4)
            Fail(tokens_[4].line, kTooManyFields);

        VkpWrite w;
        w.line = address.line;
        w.address = offset_ + lineAddress;
        if (tokens_.size() == 4) {
            w.hasOld = true;
            w.old = patch_.bytes.size();
            const std::size_t oldLength = AppendData(tokens_[2]);
            w.data = patch_.bytes.size();
            w.length = AppendData(tokens_[3]);
            if (oldLength != w.length)
                Fail(address.line, oldLength > w.length ? kOldLonger : kOldShorter);
        } else {
            w.data = patch_.bytes.size();
            w.length = AppendData(tokens_[2]);
            if (oldEqualFf_) {
                w.hasOld = true;
                w.old = patch_.bytes.size();
                patch_.bytes.insert(patch_.bytes.end(), w.length, 0xFF);
            }
        }
        patch_.writes.push_back(w);
    }

    [[noreturn]] void FailData(const Token& t) const
    {
        QByteArrayView text = t.View();
        const char c0 = text[0];
        if (c0 == '"' || c0 == '\'')
            Fail(t.line, kStrings);
        if (text.size() >= 2 && c0 == '0' && QByteArrayView("iInN").contains(text[1]))
            Fail(t.line, kNumbers);
        if (text.size() >= 2 && c0 == '0' && (text[1] == 'x' || text[1] == 'X'))
            text = text.sliced(2);
        bool placeholder = false;
        bool other = text.isEmpty();
        for (const char c : text) {
            if (QByteArrayView("XxYyZz?").contains(c))
                placeholder = true;
            else if (HexValue(c) < 0 && !QByteArrayView("HhNnMmSsLl").contains(c))
                other = true;
        }
        Fail(t.line, placeholder && !other ? kPlaceholder : kNotHex);
    }

    // Appends the bytes a data word spells and returns their count.
    std::size_t AppendData(const Token& t)
    {
        QByteArrayView text = t.View();
        const bool number = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        if (number)
            text = text.sliced(2);
        if (text.isEmpty())
            FailData(t);
        const qsizetype count = text.size() / 2;
        const std::size_t at = patch_.bytes.size();
        patch_.bytes.resize(at + static_cast<std::size_t>(count));
        std::uint8_t* out = patch_.bytes.data() + at;
        int invalid = 0;
        for (qsizetype k = 0; k < count; ++k) {
            const int high = HexValue(text[2 * k]);
            const int low = HexValue(text[2 * k + 1]);
            invalid |= high | low; // negative once any digit is not hexadecimal
            out[k] = static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
        }
        if (invalid < 0 || (text.size() % 2 && HexValue(text.back()) < 0))
            FailData(t);
        if (text.size() % 2)
            Fail(t.line, kOddDigits);
        if (number) {
            if (text.size() > 8)
                Fail(t.line, kLongNumber);
            std::reverse(out, out + count); // a number's least significant byte comes first
        }
        return count;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::int64_t line_ = 1;
    std::vector<Token> tokens_;
    std::int64_t offset_ = 0;
    bool oldEqualFf_ = false;
    VkpPatch patch_;
};

} // namespace

VkpPatch ReadVkp(QByteArrayView file) { return Reader(file).Read(); }

} // namespace glyphsmith
