#include "PatchGrammar.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace glyphsmith::test {

namespace {

constexpr std::array<const char*, 5> kPragmas
    = {"warn_no_old_on_apply", "warn_if_new_exist_on_apply", "warn_if_old_exist_on_undo", "undo", "old_equal_ff"};

} // namespace

QByteArray PatchGrammar::Eol()
{
    if (!lineEnd_.isEmpty())
        return lineEnd_;
    static const std::array<QByteArray, 3> ends = {"\n", "\r\n", "\r"};
    return ends[static_cast<std::size_t>(Pick(3))];
}

QByteArray PatchGrammar::Blanks(bool atLeastOne)
{
    QByteArray out;
    const int count = Chance(70) ? 1 : Pick(4);
    for (int k = 0; k < std::max(count, atLeastOne ? 1 : 0); ++k)
        out += Chance(80) ? ' ' : '\t';
    return out;
}

QByteArray PatchGrammar::HexDigits(std::uint64_t value, int digits)
{
    QByteArray out = QByteArray::number(static_cast<qulonglong>(value), 16).rightJustified(digits, '0');
    const int style = Pick(3);
    for (char& c : out)
        if (style == 1 || (style == 2 && Chance(50)))
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

QByteArray PatchGrammar::CommentText()
{
    static const std::array<QByteArray, 16> pieces
        = {"note", " ", "\t", "10: AA BB", "0x12", "*/", "/*",  "\\", "\xE7\xE0\xEC\xE5\xED\xE0",
           "\"",   "'", ";",  "#pragma",   "//",   ":",  "\x98"};
    QByteArray out;
    for (int k = Pick(4); k > 0; --k)
        out += pieces[static_cast<std::size_t>(Pick(static_cast<int>(pieces.size())))];
    return out;
}

QByteArray PatchGrammar::Comment()
{
    switch (Pick(4)) {
    case 0: return ";" + CommentText();
    case 1: return "//" + CommentText();
    case 2: return "#" + CommentText();
    default: {
        // A block comment, sometimes over several lines, rarely left open.
        QByteArray body = CommentText().replace("*/", "* /");
        if (Chance(30))
            body += Eol() + CommentText().replace("*/", "* /");
        return "/*" + body + (Chance(3) ? "" : "*/");
    }
    }
}

QByteArray PatchGrammar::TrailingComment()
{
    if (Chance(55))
        return Blanks();
    return Blanks(Chance(85)) + Comment() + (Chance(20) ? Blanks() : QByteArray());
}

QByteArray PatchGrammar::PragmaLine()
{
    const QByteArray name = Chance(95) ? QByteArray(kPragmas[static_cast<std::size_t>(Pick(5))]) : "fast_flash";
    const QByteArray action = Chance(50) ? "enable" : (Chance(97) ? "disable" : "switch");
    QByteArray line = "#pragma" + Blanks(true) + action + Blanks(true) + name;
    if (Chance(3))
        line = "#pragma";
    return (Chance(10) ? Blanks() : QByteArray()) + line + TrailingComment();
}

QByteArray PatchGrammar::OffsetLine()
{
    static const std::array<std::uint64_t, 6> offsets = {0x44140000, 0, 0x10, 0x100, 0xA0000000, 0x44140000};
    const std::uint64_t value = Chance(90) ? offsets[static_cast<std::size_t>(Pick(6))] : random_();
    QByteArray digits = HexDigits(value, Chance(50) ? 1 : 8);
    const QByteArray prefix = Chance(80) ? "" : (Chance(50) ? "0x" : "0X");
    return QByteArray(Chance(75) ? "+" : "-") + prefix + digits + TrailingComment();
}

QByteArray PatchGrammar::Address()
{
    // Addresses near each other, so that lines overlap now and then.
    std::uint32_t address = lastAddress_;
    switch (Pick(4)) {
    case 0: address = static_cast<std::uint32_t>(0x1000 + 16 * Pick(64)); break;
    case 1: address += static_cast<std::uint32_t>(Pick(24)); break;
    case 2: address -= std::min<std::uint32_t>(address, static_cast<std::uint32_t>(Pick(8))); break;
    default:
        address = Chance(95) ? static_cast<std::uint32_t>(Pick(0x4000)) : static_cast<std::uint32_t>(random_());
        break;
    }
    lastAddress_ = address;
    const int digits = Chance(70) ? 8 : 1 + Pick(Chance(10) ? 12 : 8);
    const QByteArray prefix = Chance(85) ? "" : (Chance(50) ? "0x" : "0X");
    return prefix + HexDigits(address, digits);
}

QByteArray PatchGrammar::Bytes(int count)
{
    QByteArray out(count, '\0');
    for (char& c : out)
        c = static_cast<char>(Chance(20) ? 0xFF : Pick(256));
    return out;
}

// One value spelling `bytes` (1 to 4 of them for numbers).
QByteArray PatchGrammar::Value(const QByteArray& bytes, bool& endsWithNumber)
{
    endsWithNumber = false;
    std::uint64_t value = 0;
    for (qsizetype k = bytes.size() - 1; k >= 0; --k)
        value = value << 8 | static_cast<std::uint8_t>(bytes[k]);
    const int kind = bytes.size() <= 4 ? Pick(10) : (Chance(85) ? 0 : 9);
    switch (kind) {
    case 1:
    case 2: {
        // 0x, little-endian; a leading zero digit may be left out.
        endsWithNumber = true;
        QByteArray digits = HexDigits(value, 2 * static_cast<int>(bytes.size()));
        if (digits.startsWith('0') && Chance(50))
            digits.remove(0, 1);
        return "0x" + digits;
    }
    case 3: {
        endsWithNumber = true;
        return "0n" + QByteArray::number(static_cast<qulonglong>(value), 2).rightJustified(8 * bytes.size(), '0');
    }
    case 4: {
        if (bytes.size() == 1 && Chance(50))
            break;
        static const std::array<int, 4> digits = {3, 5, 8, 10};
        endsWithNumber = true;
        QByteArray number = QByteArray::number(static_cast<qulonglong>(value));
        if (bytes.size() > 1 || Chance(50))
            number = number.rightJustified(digits[static_cast<std::size_t>(bytes.size() - 1)], '0');
        return "0i" + number;
    }
    case 5: {
        if (bytes.size() != 1)
            break;
        endsWithNumber = true;
        const auto signedValue = static_cast<std::int8_t>(value);
        return QByteArray("0i") + (signedValue < 0 ? "-" : "+")
               + QByteArray::number(std::abs(static_cast<int>(signedValue)));
    }
    case 6: {
        if (!Chance(25))
            break;
        // A placeholder in place of some digits; its bytes differ in length now and then.
        static const std::array<QByteArray, 14> marks
            = {"XX", "xx", "YY", "yy", "ZZ", "zz", "HH", "hh", "nn", "NN", "Nn", "MS", "ML", "??"};
        QByteArray hex = bytes.toHex();
        const auto at = static_cast<qsizetype>(2 * Pick(static_cast<int>(bytes.size())));
        hex.replace(at, 2, marks[static_cast<std::size_t>(Pick(static_cast<int>(marks.size())))]);
        static const std::array<QByteArray, 4> prefixes = {"", "", "0x", "0X"};
        if (Chance(15))
            return "0i" + QByteArray(Chance(50) ? "" : "+") + QByteArray("xyz?").mid(Pick(4), 1 + Pick(2));
        return prefixes[static_cast<std::size_t>(Pick(4))] + hex;
    }
    case 7: {
        if (!Chance(30))
            break;
        // A UTF-16 string.
        QByteArray out = "'";
        for (const char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b >= 0x20 && b < 0x7F && c != '\\' && c != '\'' && c != '"' && c != '/' && c != '*')
                out += c;
            else if (Chance(50))
                out += "\\u" + HexDigits(b * 0x101u, 4);
            else
                out += "\\x" + HexDigits(b, 2);
        }
        return out + "'";
    }
    case 9: {
        // A string: printable bytes as they are, the rest as escapes.
        QByteArray out = "\"";
        for (const char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            if (c == '"' || c == '\\' || c == '/' || c == '*')
                out += QByteArray("\\") + c;
            else if (b >= 0x20 && b < 0x7F)
                out += c;
            else if (b < 0x7F && Chance(50))
                out += "\\x" + HexDigits(b, 2);
            else if (b < 0x7F || b == 0xFF)
                out += "\\" + QByteArray::number(b, 8);
            else
                out += c;
        }
        return out + "\"";
    }
    default: break;
    }
    const QByteArray hex = bytes.toHex();
    return Chance(50) ? hex.toUpper() : hex;
}

// A part spelling `bytes`: values joined by commas, nothing or continuations.
QByteArray PatchGrammar::Part(const QByteArray& bytes)
{
    QByteArray out;
    bool afterNumber = false;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype count = std::min<qsizetype>(bytes.size() - at, Chance(60) ? bytes.size() : 1 + Pick(4));
        bool number = false;
        QByteArray value = Value(bytes.mid(at, count), number);
        if (Chance(30))
            value = value.toLower();
        if (!out.isEmpty()) {
            const int join = Pick(10);
            if (join < 5 || afterNumber || number)
                out += ",";
            else if (join < 7)
                out += "\\" + Eol();
        }
        out += value;
        afterNumber = number;
        at += count;
    }
    return out;
}

QByteArray PatchGrammar::DataLine()
{
    const int length = Chance(5) ? 64 + Pick(300) : 1 + Pick(16);
    const QByteArray fresh = Bytes(length);
    QByteArray old = Bytes(length);
    if (Chance(5))
        old = old.left(Pick(static_cast<int>(length)));
    else if (Chance(5))
        old += Bytes(1 + Pick(4));
    QByteArray line = (Chance(10) ? Blanks() : QByteArray()) + Address() + (Chance(2) ? " :" : ":") + Blanks();
    if (!old.isEmpty() && Chance(80)) {
        line += Part(old);
        line += Chance(15) ? Blanks() + "\\" + Eol() + Blanks() : Blanks(true);
    }
    line += Part(fresh);
    return line + TrailingComment();
}

QByteArray PatchGrammar::Patch()
{
    static const std::array<QByteArray, 4> styles = {"\r\n", "\n", "\r", ""}; // "": mixed
    lineEnd_ = styles[static_cast<std::size_t>(Pick(4))];
    QByteArray text;
    const int lines = 1 + Pick(Chance(10) ? 60 : 12);
    for (int k = 0; k < lines; ++k) {
        const int kind = Pick(20);
        QByteArray line;
        if (kind < 11)
            line = DataLine();
        else if (kind < 13)
            line = Comment() + TrailingComment();
        else if (kind < 15)
            line = Blanks();
        else if (kind < 17)
            line = PragmaLine();
        else
            line = OffsetLine();
        if (Chance(3))
            line += Eol() + line; // a line written twice, as when patches are joined
        text += line;
        if (k + 1 < lines || Chance(80))
            text += Eol();
    }
    return text;
}

QByteArray PatchGrammar::Mutate(QByteArray text)
{
    static const QByteArray inserts = QByteArray(" \t,;:\\\r\n\"'/*#+-xX0Gg?\f\v_.\xE7") + '\0';
    for (int edits = 1 + Pick(3); edits > 0 && !text.isEmpty(); --edits) {
        const auto at = static_cast<qsizetype>(Pick(static_cast<int>(text.size())));
        switch (Pick(5)) {
        case 0: text.insert(at, inserts[Pick(static_cast<int>(inserts.size()))]); break;
        case 1: text.remove(at, 1); break;
        case 2: text[at] = inserts[Pick(static_cast<int>(inserts.size()))]; break;
        case 3: text.insert(at, text.mid(Pick(static_cast<int>(text.size())), 1 + Pick(6))); break;
        default:
            if (at + 1 < text.size())
                std::swap(text[at], text[at + 1]);
            break;
        }
    }
    return text;
}

} // namespace glyphsmith::test
