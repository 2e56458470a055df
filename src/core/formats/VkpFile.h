#pragma once

#include "PatchLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace glyphsmith {

class CheckedSaveFile;
class Host;

// The program name and version the patch headers carry: ";Glyphsmith 2.04".
QByteArray GeneratorLine();

// Header of a patch that replaces pictures: 15 lines, each ended by CR LF, all in
// Windows-1251. The version goes on line 1 with any line break removed, so no file name
// can add lines to a patch. The last line is the offset line, "+" and the image base, so
// the data lines' buffer positions address the phone's flash wherever the firmware starts.
QByteArray VkpPatchHeader(const QString& version, std::uint32_t imageBase);
// Header of a patch that writes the original pictures back: 14 lines, the same way.
QByteArray RestorePatchHeader(const QString& version, std::uint32_t imageBase);

// Sees the text of a patch as the file holds it and decides, before the file is committed,
// whether it may be.
class VkpTextCheck {
public:
    virtual ~VkpTextCheck() = default;
    // The next piece of the text, in the file's order.
    virtual void Feed(QByteArrayView text) = 0;
    // Empty when the file may be committed, else what is wrong with it.
    virtual QString Finish() = 0;
};

// Writes the header and the lines as the whole text of `file`, which the caller commits;
// the progress bar follows the lines written. With a check, the text is then read back
// from the file itself and shown to it, and its verdict returned: empty when the file may
// be committed.
QString WriteVkpText(CheckedSaveFile& file, const QByteArray& header, const VkpLineSource& lines, Host& host,
                     VkpTextCheck* check = nullptr);

} // namespace glyphsmith
