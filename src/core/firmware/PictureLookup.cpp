#include "PictureLookup.h"

namespace glyphsmith {

namespace {

const std::vector<int> kNone;

// A hexadecimal digit's value, or -1.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

PictureLookup::PictureLookup(const QStringList& ids, const TNamesMap* names)
{
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString& id = ids[i];
        if (const std::optional<std::uint32_t> value = IdValue(id))
            byId_[*value].push_back(static_cast<int>(i));
        if (names)
            if (const QString readable = ReadableName(*names, id); !readable.isEmpty())
                byReadableName_[readable.toCaseFolded()].push_back(static_cast<int>(i));
    }
}

std::optional<std::uint32_t> PictureLookup::IdValue(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() - 1 && text[first] == QLatin1Char('0'))
        ++first;
    // At most 8 digits after the leading zeros: every 32-bit value, and no more.
    if (text.isEmpty() || text.size() - first > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (qsizetype k = first; k < text.size(); ++k) {
        const int digit = HexDigit(text[k]);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

const std::vector<int>& PictureLookup::WithId(std::uint32_t id) const
{
    const auto it = byId_.constFind(id);
    return it == byId_.constEnd() ? kNone : it.value();
}

const std::vector<int>& PictureLookup::WithReadableName(const QString& name) const
{
    const auto it = byReadableName_.constFind(name.toCaseFolded());
    return it == byReadableName_.constEnd() ? kNone : it.value();
}

int PictureLookup::FirstWithId(const QString& text) const
{
    const std::optional<std::uint32_t> id = IdValue(text);
    if (!id)
        return -1;
    const std::vector<int>& pictures = WithId(*id);
    return pictures.empty() ? -1 : pictures.front();
}

} // namespace glyphsmith
