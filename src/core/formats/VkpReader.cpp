#include "VkpReader.h"

#include "../base/Error.h"
#include "../base/Translation.h"
#include "VkpReaderTokens.h"
#include "Windows1251.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace glyphsmith {

namespace {

using vkp::Lexeme;
using vkp::Token;

// What can be wrong with a line; translated when the error is raised.
constexpr const char* kLineForm = TrNoop(
    "a line holds a data line \"ADDRESS: [OLD] NEW\", an offset \"+HEX\" or "
    "\"-HEX\", a pragma or a comment");
constexpr const char* kBlankBeforeColon = TrNoop("no blank may stand between the address and its colon");
constexpr const char* kDataLineForm = TrNoop("a data line reads \"ADDRESS: NEW\" or \"ADDRESS: OLD NEW\"");
constexpr const char* kTooManyParts = TrNoop("a data line holds at most two parts, the old and the new data");
constexpr const char* kDataAfterComment = TrNoop("no data may follow a comment on its line");
constexpr const char* kOffsetForm = TrNoop("an offset line holds a sign and a hexadecimal number, nothing else");
constexpr const char* kPragmaForm = TrNoop("a pragma reads \"#pragma enable NAME\" or \"#pragma disable NAME\"");
constexpr const char* kUnknownPragma = TrNoop("no flasher knows this pragma");
constexpr const char* kPragmaAlone = TrNoop("a pragma stands on a line of its own");
constexpr const char* kNotHex = TrNoop("the data is not hexadecimal");
constexpr const char* kUpperX = TrNoop("a number is written \"0x\" with a small x");
constexpr const char* kControl = TrNoop("the line holds a control character");
constexpr const char* kUnclosedString = TrNoop("the string is never closed");
constexpr const char* kSign = TrNoop("a sign starts an offset line; data holds none");
constexpr const char* kColon = TrNoop("a colon stands only after the address");
constexpr const char* kComma = TrNoop("a comma stands directly after a value, joining it to the next");
constexpr const char* kBackslash = TrNoop(
    "a backslash ending a line continues the data of a data line, directly after a value or between "
    "the old and the new data");
constexpr const char* kCommentEnd = TrNoop("\"*/\" closes no comment");
constexpr const char* kNumberComment = TrNoop("a blank must stand between a number and a comment");
constexpr const char* kPlaceholder = TrNoop("a placeholder stands where the data belongs");
constexpr const char* kOldShorter = TrNoop("the old data is shorter than the new data");
constexpr const char* kUtf16 = TrNoop("the file is UTF-16 text; patches are Windows-1251 text");
constexpr const char* kUtf8Mark
    = TrNoop("the file starts with a UTF-8 byte order mark; patches are Windows-1251 text without one");
constexpr const char* kOpenComment = TrNoop("the comment \"/*\" is never closed: the rest of the file is a comment");

// The pragmas flashers know.
constexpr const char* kKnownPragmas[]
    = {"warn_no_old_on_apply", "warn_if_new_exist_on_apply", "warn_if_old_exist_on_undo", "undo", kOldEqualFf};

// Longest line text quoted in a message.
constexpr qsizetype kQuotedLength = 80;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A byte order mark, or the zero bytes that every other byte of ASCII written as UTF-16 is.
bool LooksLikeUtf16(QByteArrayView file)
{
    if (file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF"))
        return true;
    // Without a mark, the zero bytes at even and at odd places of the first 512 bytes are counted
    // apart. One side must be at least 80% zeros and the other under 10%: "0: 1" as little-endian
    // UTF-16 is 8 bytes with 4 zeros at odd places and none at even ones, so it passes. Fewer than
    // 4 bytes never do.
    const QByteArrayView head = file.first(std::min<qsizetype>(file.size(), 512));
    std::array<qsizetype, 2> zeros{};
    for (qsizetype k = 0; k < head.size(); ++k)
        zeros[static_cast<std::size_t>(k % 2)] += head[k] == '\0';
    const qsizetype half = head.size() / 2;
    return half >= 2 && std::max(zeros[0], zeros[1]) * 10 >= half * 8 && std::min(zeros[0], zeros[1]) * 10 < half;
}

class Reader {
public:
    explicit Reader(QByteArrayView text)
        : text_(text)
        , scanner_(text.begin(), text.end())
    {
    }

    VkpPatch Read()
    {
        // Data takes two characters a byte; more only in strings and under old_equal_ff. The
        // writes of full lines as patches have them (77 characters for 16 bytes) are reserved
        // at once; shorter lines make the list grow.
        patch_.bytes.reserve(static_cast<std::size_t>(text_.size() / 2));
        patch_.writes.reserve(static_cast<std::size_t>(text_.size() / 77));
        for (;;) {
            if (!peeked_ && PlainDataLine())
                continue;
            if (Peek().type == Token::End)
                break;
            switch (token_.type) {
            case Token::Address: Record(); break;
            case Token::Pragma: Pragma(); break;
            case Token::Offset: Offset(); break;
            case Token::Newline:
            case Token::Blank:
            case Token::CommentEnd: Consume(); break; // a stray "*/" between lines is harmless
            case Token::Comment:
            case Token::BlockComment:
            case Token::OpenComment: Comments(); break;
            default: Fail(token_.line, LineStartReason());
            }
        }
        return std::move(patch_);
    }

private:
    // Scans only when the last lexeme was consumed, so repeated calls cost nothing. The next scan
    // overwrites token_, so whatever is needed from a lexeme must be copied out before going on.
    const Lexeme& Peek()
    {
        if (!peeked_) {
            scanner_.Next(token_);
            peeked_ = true;
        }
        return token_;
    }

    void Consume()
    {
        // Peek comes first so that previous_ names the lexeme being dropped, even when nobody has
        // looked at it yet.
        previous_ = Peek().type;
        peeked_ = false;
    }

    [[noreturn]] void Fail(std::int64_t line, const char* reason) const
    {
        // The encoding is examined only once reading has failed, so this guess can't reject a
        // patch that reads well. A wrong encoding replaces the given reason, because the complaint
        // about a single line would then only mislead.
        if (LooksLikeUtf16(text_))
            reason = kUtf16;
        else if (line == 1 && text_.startsWith("\xEF\xBB\xBF"))
            reason = kUtf8Mark;
        // The quoted line and the reason go into one arg call, which fills both places at once.
        // With separate calls, a "%3" inside the quoted line would be taken for a place to fill.
        throw GlyphError(Tr("The patch cannot be read: line %1, \"%2\": %3").arg(line).arg(LineText(line), Tr(reason)));
    }

    // The line as the message quotes it: control characters written as \xNN, so the message
    // stays one whole line of text.
    QString LineText(std::int64_t line) const
    {
        const char* start = text_.begin();
        const char* const end = text_.end();
        const auto lineEnd = [end](const char* from) {
            while (from < end && *from != '\n' && *from != '\r')
                ++from;
            return from;
        };
        // Walks to the wanted line by the scanner's own rule, CR LF counting as one line end, so
        // the quoted text matches the line number. A line past the end gives an empty text.
        for (std::int64_t l = 1; l < line && start < end; ++l) {
            start = lineEnd(start);
            if (start < end)
                start += start + 1 < end && start[0] == '\r' && start[1] == '\n' ? 2 : 1;
        }
        const char* stop = lineEnd(start);
        QString text;
        // At most 320 bytes are decoded, however long the line is. That leaves room for blanks
        // that simplified() folds together before the text is cut to 80 characters.
        const qsizetype length = std::min<qsizetype>(stop - start, 4 * kQuotedLength);
        for (const QChar c : FromWindows1251(QByteArrayView(start, length))) {
            if (c == QLatin1Char('\t'))
                text += QLatin1Char(' ');
            else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                text += QStringLiteral("\\x")
                        + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            else
                text += c;
        }
        text = text.simplified();
        if (text.size() > kQuotedLength)
            text = text.left(kQuotedLength) + QChar(0x2026);
        return text;
    }

    // Why a word cannot start a line.
    const char* LineStartReason() const
    {
        switch (token_.type) {
        case Token::Data: {
            // Looks past the lexeme in the text itself and leaves the scanner where it is. Digits
            // with the colon directly behind them would have been an Address, so "1234 : 00"
            // arrives here as Data and gets the message about the blank.
            const char* p = token_.end;
            while (p < text_.end() && IsBlank(*p))
                ++p;
            return p < text_.end() && *p == ':' ? kBlankBeforeColon : kLineForm;
        }
        case Token::LineEscape: return kBackslash;
        case Token::Other: return OtherReason(kLineForm);
        default: return kLineForm;
        }
    }

    // Why a word cannot stand where it stands; `otherwise` when no more can be said.
    const char* Reason(const char* otherwise) const
    {
        switch (token_.type) {
        case Token::Other: return OtherReason(otherwise);
        case Token::LineEscape: return kBackslash;
        case Token::Pragma: return kPragmaAlone;
        case Token::Address: return kColon;
        case Token::Offset: return kSign;
        case Token::Comma: return kComma;
        case Token::CommentEnd: return kCommentEnd;
        default: return otherwise;
        }
    }

    // Text that is no word of the syntax, up to the line's end.
    const char* OtherReason(const char* otherwise) const
    {
        // The scanner gives Other only for a character that is no line end, and takes it up to the
        // end of the line, so the text has a first character to judge by.
        const QByteArrayView text = token_.Text();
        const auto first = static_cast<std::uint8_t>(text.front());
        if (first < 0x20 || first == 0x7F)
            return kControl;
        if (first == '"' || first == '\'')
            return kUnclosedString;
        if (text.startsWith("0X"))
            return kUpperX;
        if (first == '\\')
            return kBackslash;
        return otherwise;
    }

    void Warn(std::int64_t line, const char* text) { patch_.warnings.push_back({line, Tr(text)}); }

    // Comments at a line's start, up to its end or to what follows them on the line.
    void Comments()
    {
        // Returns without consuming when something other than a blank or comment follows, which
        // leaves that lexeme to Read. After a comment that is never closed this is the End.
        for (;;) {
            switch (Peek().type) {
            case Token::Newline: Consume(); return;
            case Token::OpenComment: Warn(token_.line, kOpenComment); [[fallthrough]];
            case Token::Blank:
            case Token::Comment:
            case Token::BlockComment: Consume(); break;
            default: return;
            }
        }
    }

    // The rest of a line after what it says: blanks and comments only.
    void LineEnd(const char* otherwise)
    {
        for (;;) {
            switch (Peek().type) {
            // End stays unconsumed, so that Read sees it too and stops; a last line without a line
            // end is therefore complete.
            case Token::End: return;
            case Token::Newline: Consume(); return;
            case Token::OpenComment: Warn(token_.line, kOpenComment); [[fallthrough]];
            case Token::Blank:
            case Token::Comment:
            case Token::BlockComment: Consume(); break;
            default: Fail(token_.line, Reason(otherwise));
            }
        }
    }

    void Pragma()
    {
        const std::int64_t line = token_.line;
        // "#pragma", blanks, the action, blanks, the name, and blanks at most.
        QList<QByteArrayView> words;
        const QByteArrayView text = token_.Text();
        bool form = IsBlank(text[7]);
        for (qsizetype k = 7; k < text.size();) {
            while (k < text.size() && IsBlank(text[k]))
                ++k;
            const qsizetype start = k;
            while (k < text.size() && !IsBlank(text[k]))
                ++k;
            if (k > start)
                words.append(text.sliced(start, k - start));
        }
        form = form && words.size() == 2 && (words[0] == "enable" || words[0] == "disable");
        if (!form)
            Fail(line, kPragmaForm);
        const QByteArrayView name = words[1];
        if (std::none_of(std::begin(kKnownPragmas), std::end(kKnownPragmas),
                         [&name](const char* known) { return name == QByteArrayView(known); }))
            Fail(line, kUnknownPragma);
        // The words are views into the patch text, not into token_, so they stay valid while
        // LineEnd scans on.
        Consume();
        LineEnd(kPragmaForm);
        const bool enable = words[0] == "enable";
        patch_.pragmas.push_back({line, QString::fromLatin1(name), enable});
        if (name == QByteArrayView(kOldEqualFf))
            oldEqualFf_ = enable;
    }

    void Offset()
    {
        std::int64_t value = 0;
        if (const char* reason = vkp::ReadOffset(token_.Text(), value))
            Fail(token_.line, reason);
        Consume();
        LineEnd(kOffsetForm);
        // A new offset replaces the old one, it is not added to it: after "+A0000000" and then
        // "+10", the address 20 becomes 30.
        offset_ = value;
    }

    // One part of a data line: values, joined by commas and continued on the next line
    // after a backslash.
    struct Part {
        // An index into VkpPatch::bytes, not a pointer, since the array may move as it grows.
        std::size_t start = 0;
        std::size_t length = 0;
        std::int64_t line = 0;
        bool placeholder = false;
    };

    // Moves to the next part of a data line: false when the line has no more.
    bool NextPart()
    {
        // Skips blanks and continued line ends before a part. A comment ends the search, so data
        // behind a block comment is not taken as a part and is left for LineEnd to refuse.
        for (;;) {
            switch (Peek().type) {
            case Token::Data:
            case Token::Placeholder:
            case Token::Number:
            case Token::String: return true;
            case Token::End:
            case Token::Newline:
            case Token::Comment:
            case Token::BlockComment:
            case Token::OpenComment: return false;
            case Token::Blank:
            case Token::LineEscape: Consume(); break;
            default: Fail(token_.line, Reason(kNotHex));
            }
        }
    }

    // Called when NextPart has found a value. Values are appended until a blank, a comment or the
    // line's end, so the blank decides where a part stops: "00\" with "11" at the start of the
    // next line is one part of two bytes, but with " 11" there it is the old byte 00 and the new
    // byte 11. One placeholder marks the whole part.
    Part ReadPart()
    {
        Part part{patch_.bytes.size(), 0, token_.line, false};
        const auto append = [this](const char* (*decode)(QByteArrayView, std::vector<std::uint8_t>&)) {
            if (const char* reason = decode(token_.Text(), patch_.bytes))
                Fail(token_.line, reason);
        };
        for (bool more = true; more;) {
            switch (Peek().type) {
            case Token::Comma:
            case Token::LineEscape: break;
            case Token::Data: append(vkp::AppendData); break;
            case Token::Number: append(vkp::AppendNumber); break;
            case Token::String: append(vkp::AppendString); break;
            case Token::Placeholder:
                append(vkp::AppendPlaceholder);
                part.placeholder = true;
                break;
            case Token::End:
            case Token::Blank:
            case Token::Newline: more = false; continue;
            case Token::Comment:
            case Token::BlockComment:
            case Token::OpenComment:
                // Only a number needs the blank: "1234;note" is read, "0x12;note" is refused.
                // previous_ is the last lexeme consumed, here always one of this part.
                if (previous_ == Token::Number)
                    Fail(token_.line, kNumberComment);
                more = false;
                continue;
            default: Fail(token_.line, Reason(kNotHex));
            }
            Consume();
        }
        part.length = patch_.bytes.size() - part.start;
        return part;
    }

    // A plain data line, read at once. False when the text from here is none, or when its
    // words would fail (an address beyond 8 digits, old data shorter than the new): they
    // are then read one by one, and say why.
    bool PlainDataLine()
    {
        vkp::PlainDataLine line;
        if (!scanner_.MatchPlainDataLine(line))
            return false;
        std::int64_t address = 0;
        if (vkp::ReadAddress(line.address, address)
            || (!line.second.isEmpty() && line.first.size() < line.second.size()))
            return false;
        scanner_.Take(line);
        previous_ = line.endsLine ? Token::Newline : Token::Data;
        const auto part = [this, &line](QByteArrayView digits) {
            const Part read{patch_.bytes.size(), static_cast<std::size_t>(digits.size() / 2), line.line, false};
            vkp::AppendData(digits, patch_.bytes);
            return read;
        };
        if (line.second.isEmpty()) {
            AddWrite(line.line, address, part(line.first), nullptr);
        } else {
            const Part old = part(line.first);
            AddWrite(line.line, address, part(line.second), &old);
        }
        return true;
    }

    // The write of a data line from its parts, in the file's order.
    void AddWrite(std::int64_t line, std::int64_t address, const Part& data, const Part* old)
    {
        VkpWrite w;
        w.line = line;
        w.address = offset_ + address;
        w.data = data.start;
        w.length = data.length;
        if (old) {
            w.hasOld = true;
            w.old = old->start;
            w.oldLength = old->length;
        } else if (oldEqualFf_) {
            w.hasOld = true;
            w.old = patch_.bytes.size();
            w.oldLength = w.length;
            patch_.bytes.insert(patch_.bytes.end(), w.length, 0xFF);
        }
        patch_.writes.push_back(w);
    }

    void Record()
    {
        const Lexeme address = token_;
        std::int64_t value = 0;
        if (const char* reason = vkp::ReadAddress(address.Text().chopped(1), value))
            Fail(address.line, reason);
        Consume();
        std::array<Part, 2> parts;
        std::size_t count = 0;
        while (count < parts.size() && NextPart())
            parts[count++] = ReadPart();
        if (count == 0)
            Fail(Peek().line, kDataLineForm);
        LineEnd(count == 2 ? kTooManyParts : kDataAfterComment);

        const Part& data = parts[count - 1];
        if (data.placeholder)
            Fail(data.line, kPlaceholder);
        if (count == 2 && parts[0].length < data.length)
            Fail(parts[0].line, kOldShorter);
        AddWrite(address.line, value, data, count == 2 ? &parts[0] : nullptr);
    }

    QByteArrayView text_;
    vkp::Scanner scanner_;
    Lexeme token_;
    bool peeked_ = false;
    Token previous_ = Token::End;
    std::int64_t offset_ = 0;
    bool oldEqualFf_ = false;
    VkpPatch patch_;
};

} // namespace

// The patch returned owns its bytes and strings, so the file's buffer may go once this returns.
VkpPatch ReadVkp(QByteArrayView file) { return Reader(file).Read(); }

} // namespace glyphsmith
