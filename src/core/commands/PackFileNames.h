#pragma once

// The names of a pack's files, both ways: the file a picture is written under, and the
// pictures a file's name means. A name is read as a readable name (when names are on) and as
// an id in hexadecimal, letter case and leading zeros aside; a file replaces every picture it
// names so. The name a picture is written under is its readable name or its id, made safe on
// every file system, with the id (and then a number) appended wherever the plain name would
// mean other pictures too; such a name means exactly that picture. The rule looks at the
// whole picture table, so a file means the same whichever pictures were written with it.
// Read in another table (another version of the firmware), such a name means the picture
// of that name and id there, the N-th of them for NAME_ID_N.

#include "../firmware/PictureLookup.h"
#include "ContentIndex.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace glyphsmith {

class EditSession;

// `text` as a file's name that stays in its folder on any file system: no path separators,
// no control or format characters, none a file system refuses, no "..", no leading dot, no
// trailing dot or blank, no device name, at most 150 bytes; each character taken out becomes
// "_". Unchanged when it already is such a name.
QString SafeFileName(const QString& text);

class PackFileNames {
public:
    // The names of the pictures of `session` as they are now (readable names on or off).
    explicit PackFileNames(const EditSession& session);

    // "NAME.png": the file picture `index` is written under; no two pictures share one,
    // letter case aside.
    QString FileName(int index) const;
    // A picture a file's name means, and whether as a readable name or as an id.
    struct Named {
        int picture;
        FoundBy by;
    };
    // The pictures the file `fileName` (a name in a folder) replaces, in table order: none
    // for a name that is no ".png" file or names no picture. A name written with an id (and
    // a number) appended means its picture by name.
    std::vector<Named> Find(const QString& fileName) const;
    // The same pictures alone.
    std::vector<int> Pictures(const QString& fileName) const;

private:
    // What a base name means as a readable name or an id.
    std::vector<Named> NamedBy(const QString& baseName) const;
    // What a name written with an id (and a number) appended in another table means here.
    std::vector<int> WrittenElsewhere(const QString& baseName) const;
    // Whether `baseName` is free to be written for `index` alone.
    bool FreeFor(const QString& baseName, int index) const;

    const PictureLookup& lookup_;
    bool readable_;                                 // readable names are on
    std::vector<std::optional<std::uint32_t>> ids_; // each picture's id
    QHash<QString, std::vector<int>> byPlainName_;  // readable name or id, made safe; folded
    std::vector<QString> written_;                  // base name of each picture's file
    QHash<QString, int> writtenBy_;                 // folded base name -> picture
};

} // namespace glyphsmith
