#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace glyphsmith {

class EditSession;

// The PNG file an export of picture `index` writes: always the original picture. A PNG
// entry goes out byte for byte, or with its colours fixed when `fixColors` is on; every
// other kind as its decoded picture.
QByteArray ExportedPng(EditSession& session, int index, bool fixColors);
// The same for the picture as it now stands: a changed picture's new entry (the empty
// picture of a deleted one), else the original.
QByteArray ExportedCurrentPng(EditSession& session, int index, bool fixColors);

// Writes ExportedPng to `fileName` (replacing it only once complete).
void ExportImage(EditSession& session, int index, const QString& fileName, bool fixColors);

// The file name an export offers: the readable name when names are on and known, else
// the picture's Name.
QString DefaultExportName(const EditSession& session, int index);

// `text` as a file's name that stays in its folder on any file system: no path separators,
// no control or format characters, none a file system refuses, no "..", no leading dot, no
// trailing dot or blank, no device name, at most 150 bytes; each character taken out becomes
// "_". Unchanged when it already is such a name.
QString SafeFileName(const QString& text);

// The files a pack export writes for `pictures`: NAME.png, NAME being the readable name
// when names are on and known, else the id, made safe (SafeFileName). Pictures whose names
// are equal, letter case aside, get their ids appended (NAME_121D.png), and a number after
// that where they still are.
QStringList PackFileNames(const EditSession& session, const std::vector<int>& pictures);

struct PackExportResult {
    int written = 0;
    QStringList failures;   // "FILE: why" for each picture that could not be written
    int deletedLeftOut = 0; // deleted pictures, which have no picture of their own to write
};

// Writes `pictures` as they now stand (ExportedCurrentPng) into `folder`, made when it is
// missing, under PackFileNames; deleted pictures are left out and counted. When some of
// those files exist, asks "Rewrite?" once; nothing is written when the answer is No (no
// result then). A picture that cannot be written does not stop the others; one box lists
// them. GlyphError when the folder cannot be made.
std::optional<PackExportResult> ExportPack(EditSession& session, const std::vector<int>& pictures,
                                           const QString& folder, bool fixColors);

} // namespace glyphsmith
