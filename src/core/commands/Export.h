#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace glyphsmith
