#pragma once

#include "PatchLines.h"

#include <QByteArray>
#include <QString>

namespace glyphsmith {

class Host;

// The program name and version the patch headers carry.
inline constexpr char kGeneratorLine[] = ";Glyphsmith 2.04";

// Header of a patch that replaces pictures: 15 lines, each ended by CR LF. The version
// goes on line 1 with any line break removed, so no file name can add lines to a patch.
QByteArray VkpPatchHeader(const QString& version);
// Header of a patch that writes the original pictures back: 14 lines.
QByteArray RestorePatchHeader(const QString& version);

// Writes the header and the lines as the whole file; the file is replaced only once
// complete. The progress bar follows the lines written.
void WriteVkpFile(const QString& fileName, const QByteArray& header, const VkpLineSource& lines, Host& host);

} // namespace glyphsmith
