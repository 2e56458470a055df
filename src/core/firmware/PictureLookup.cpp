#include "PictureLookup.h"

#include "../base/HexText.h"

namespace glyphsmith {

namespace {

const std::vector<int> kNone;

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
