#include "PictureKinds.h"

#include "../base/Translation.h"

#include <array>

namespace glyphsmith {

namespace {

// In the order of the enum's values.
constexpr std::array<PictureKind, 4> kKinds{{
    {TImageKind::ikPng, "PNG", TrNoop("PNG"), '1', kEntryHeaderSize, true, true, true},
    {TImageKind::ikPacked, "PKI", TrNoop("packed"), '0', kEntryHeaderSize, true, true, true},
    {TImageKind::ikBlackWhite, "BWI", TrNoop("Black&&White"), '2', kBlackWhiteHeaderSize, true, false, false},
    // Project files of this program give unknown pictures the code 3.
    {TImageKind::ikUnknown, "UNK", TrNoop("unknown"), '3', kEntryHeaderSize, false, false, true},
}};

} // namespace

const PictureKind& KindOf(TImageKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < kKinds.size() ? kKinds[index] : kKinds.back();
}

QString KindLabel(TImageKind kind) { return KindColumn(kind) + QLatin1Char(')'); }

QString KindColumn(TImageKind kind) { return QString::fromLatin1(KindOf(kind).column); }

QString KindWord(TImageKind kind)
{
    // "&&" keeps a label from reading the ampersand as a shortcut mark; the word is shown plainly.
    return Tr(KindOf(kind).word).replace(QLatin1String("&&"), QLatin1String("&"));
}

std::optional<TImageKind> KindOfProjectCode(QByteArrayView code)
{
    for (const PictureKind& k : kKinds)
        if (code.size() == 1 && code[0] == k.projectCode)
            return k.kind;
    return std::nullopt;
}

} // namespace glyphsmith
