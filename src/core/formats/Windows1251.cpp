#include "Windows1251.h"

#include <QList>

#include <array>

namespace glyphsmith {

namespace {

// The characters of bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr char16_t kFirstLetter = 0x0410; // А, byte 0xC0
constexpr char16_t kLastLetter = 0x044F;  // я, byte 0xFF

} // namespace

QByteArray ToWindows1251(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= kFirstLetter && u <= kLastLetter) {
            out += static_cast<char>(0xC0 + (u - kFirstLetter));
        } else {
            char byte = '?';
            for (std::size_t k = 0; k < kUpper.size(); ++k)
                if (kUpper[k] == u && u != 0xFFFD)
                    byte = static_cast<char>(0x80 + k);
            out += byte;
        }
    }
    return out;
}

QString Windows1251Lacks(const QString& text)
{
    QString lacking;
    for (const uint point : text.toUcs4()) {
        const auto codePoint = static_cast<char32_t>(point);
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (FromWindows1251(ToWindows1251(character)) != character && !lacking.contains(character))
            lacking += character;
    }
    return lacking;
}

QString FromWindows1251(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80)
            out += QChar(b);
        else if (b < 0xC0)
            out += QChar(kUpper[b - 0x80]);
        else
            out += QChar(static_cast<char16_t>(kFirstLetter + (b - 0xC0)));
    }
    return out;
}

} // namespace glyphsmith
