#pragma once

// Finding the pictures a text names: an id in hexadecimal, letter case and leading zeros
// aside ("1a2b", "01A2B"), or a readable name, letter case aside. The one index of the
// pictures by what names them, made with the image table and its readable names.

#include "ImageNames.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace glyphsmith {

class PictureLookup {
public:
    PictureLookup() = default;
    // `names`: the readable names, or null while names are off.
    PictureLookup(const QStringList& ids, const TNamesMap* names);

    // The value of an id written in hexadecimal with any letter case and any number of
    // leading zeros; nothing for a text that is no such number (no sign, no "0x") or too
    // large for any id.
    static std::optional<std::uint32_t> IdValue(const QString& text);

    // Every picture of the id, or of the readable name, in table order.
    const std::vector<int>& WithId(std::uint32_t id) const;
    const std::vector<int>& WithReadableName(const QString& name) const;
    // The first picture of the id `text` names, or -1: the picture of a list row, whose text
    // is a picture's Name.
    int FirstWithId(const QString& text) const;

private:
    QHash<std::uint32_t, std::vector<int>> byId_;
    QHash<QString, std::vector<int>> byReadableName_; // letter case folded
};

} // namespace glyphsmith
