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

struct PackExportResult {
    int written = 0;
    QStringList failures; // "FILE: why" for each picture that could not be written
};

// Writes `pictures` as they now stand (ExportedCurrentPng) into `folder`, made when it is
// missing, each under its name in a pack (PackFileNames::FileName). When some of those
// files exist, asks "Rewrite?" once; nothing is written when the answer is No (no result
// then). A picture that cannot be written does not stop the others; one box lists them.
// GlyphError when the folder cannot be made.
std::optional<PackExportResult> ExportPack(EditSession& session, const std::vector<int>& pictures,
                                           const QString& folder, bool fixColors);

} // namespace glyphsmith
