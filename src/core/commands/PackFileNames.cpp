#include "PackFileNames.h"

#include "../base/FileTypes.h"
#include "../editing/EditSession.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace glyphsmith {

namespace {

constexpr qsizetype kMaxFileNameBytes = 150;

// Characters no file name may hold somewhere: separators, and what Windows refuses.
bool Forbidden(char32_t c)
{
    return c == U'/' || c == U'\\' || c == U':' || c == U'*' || c == U'?' || c == U'"' || c == U'<' || c == U'>'
           || c == U'|' || !QChar::isPrint(c);
}

} // namespace

QString SafeFileName(const QString& text)
{
    QString safe;
    qsizetype bytes = 0; // the UTF-8 length of the characters taken so far
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        bytes += character.toUtf8().size();
        if (bytes > kMaxFileNameBytes)
            break;
        safe += Forbidden(c) ? QStringLiteral("_") : character;
    }
    // No run of dots ("..") and no dot first (a hidden file, or the folder above).
    for (qsizetype k = 0; k < safe.size(); ++k)
        if (safe[k] == QLatin1Char('.') && (k == 0 || (k + 1 < safe.size() && safe[k + 1] == QLatin1Char('.'))))
            safe[k] = QLatin1Char('_');
    // Windows drops dots and blanks at the end of a name.
    for (qsizetype k = safe.size() - 1; k >= 0 && (safe[k] == QLatin1Char('.') || safe[k] == QLatin1Char(' ')); --k)
        safe[k] = QLatin1Char('_');
    // Names of devices on Windows, also with blanks or anything after a dot behind them.
    static const QRegularExpression device(
        QStringLiteral(
            "^(CON|PRN|AUX|NUL|COM[0-9\u00B9\u00B2\u00B3]|LPT[0-9\u00B9\u00B2\u00B3]|CONIN\\$|CONOUT\\$) *(\\.|$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (safe.isEmpty() || device.match(safe).hasMatch())
        safe.prepend(QLatin1Char('_'));
    return safe;
}

PackFileNames::PackFileNames(const EditSession& session)
    : lookup_(session.Lookup())
    , readable_(session.NamesOn())
{
    const auto count = static_cast<std::size_t>(session.ImageCount());
    std::vector<QString> plain; // the readable name or the id, made safe
    plain.reserve(count);
    ids_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const QString& id = session.OriginalImages()[i].Name;
        ids_.push_back(PictureLookup::IdValue(id));
        const QString readable = session.ReadableName(id);
        plain.push_back(SafeFileName(readable.isEmpty() ? id : readable));
        byPlainName_[plain.back().toCaseFolded()].push_back(static_cast<int>(i));
    }

    written_.reserve(count);
    QHash<QString, int> nextNumber; // folded "NAME_ID" -> the number to try next
    for (std::size_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        QString name = plain[i];
        if (!FreeFor(name, index)) {
            const QString withId = plain[i] + QLatin1Char('_') + session.OriginalImages()[i].Name;
            name = withId;
            int& next = nextNumber[withId.toCaseFolded()];
            next = std::max(next, 2);
            while (!FreeFor(name, index))
                name = withId + QLatin1Char('_') + QString::number(next++);
        }
        writtenBy_.insert(name.toCaseFolded(), index);
        written_.push_back(name);
    }
}

QString PackFileNames::FileName(int index) const
{
    return written_.at(static_cast<std::size_t>(index)) + ExtensionOf(FileType::Picture);
}

std::vector<PackFileNames::Named> PackFileNames::Find(const QString& fileName) const
{
    if (!IsNamedAs(fileName, FileType::Picture))
        return {};
    const QString baseName = fileName.chopped(ExtensionOf(FileType::Picture).size());
    if (std::vector<Named> named = NamedBy(baseName); !named.empty())
        return named;
    // A name written with an id or a number appended names nothing else.
    if (const auto it = writtenBy_.constFind(baseName.toCaseFolded()); it != writtenBy_.constEnd())
        return {{it.value(), FoundBy::Name}};
    std::vector<Named> named;
    for (const int i : WrittenElsewhere(baseName))
        named.push_back({i, FoundBy::Name});
    return named;
}

std::vector<int> PackFileNames::Pictures(const QString& fileName) const
{
    std::vector<int> pictures;
    for (const Named& n : Find(fileName))
        pictures.push_back(n.picture);
    return pictures;
}

std::vector<int> PackFileNames::WrittenElsewhere(const QString& baseName) const
{
    // NAME_ID, then NAME_ID_N: the first, or the N-th, picture of that plain name and id.
    static const QRegularExpression withId(QStringLiteral("^(.+)_([0-9A-Fa-f]{2,8})$"));
    static const QRegularExpression numbered(QStringLiteral("^(.+)_([0-9A-Fa-f]{2,8})_([1-9][0-9]{0,5})$"));
    for (const QRegularExpression* form : {&withId, &numbered}) {
        const QRegularExpressionMatch match = form->match(baseName);
        if (!match.hasMatch())
            continue;
        const std::optional<std::uint32_t> id = PictureLookup::IdValue(match.captured(2));
        const int wanted = form == &numbered ? match.captured(3).toInt() : 1;
        if (!id || (form == &numbered && wanted == 1))
            continue;
        int seen = 0;
        for (const int i : byPlainName_.value(match.captured(1).toCaseFolded()))
            if (ids_[static_cast<std::size_t>(i)] == id && ++seen == wanted)
                return {i};
    }
    return {};
}

std::vector<PackFileNames::Named> PackFileNames::NamedBy(const QString& baseName) const
{
    std::vector<Named> named;
    static const std::vector<int> none;
    const std::vector<int>& readable = readable_ ? lookup_.WithReadableName(baseName) : none; // in table order
    named.reserve(readable.size());
    for (const int i : readable)
        named.push_back({i, FoundBy::Name});
    if (const std::optional<std::uint32_t> id = PictureLookup::IdValue(baseName))
        for (const int i : lookup_.WithId(*id))
            if (!std::binary_search(readable.begin(), readable.end(), i))
                named.push_back({i, FoundBy::Id});
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) { return a.picture < b.picture; });
    return named;
}

bool PackFileNames::FreeFor(const QString& baseName, int index) const
{
    const QString folded = baseName.toCaseFolded();
    if (writtenBy_.contains(folded))
        return false;
    // The name means nothing, or this picture alone, as a readable name and as an id. Asked
    // of the lists as they are, never copied: in a table where thousands of pictures share a
    // name or an id, naming each of them stays a step of its own.
    const auto onlyThis = [index](const std::vector<int>& pictures) {
        return pictures.empty() || (pictures.size() == 1 && pictures.front() == index);
    };
    const std::optional<std::uint32_t> id = PictureLookup::IdValue(baseName);
    return (!readable_ || onlyThis(lookup_.WithReadableName(baseName))) && (!id || onlyThis(lookup_.WithId(*id)));
}

} // namespace glyphsmith
