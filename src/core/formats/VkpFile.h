#pragma once

#include "PatchLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace glyphsmith {

class Host;

// The program name and version the patch headers carry.
inline constexpr char kGeneratorLine[] = ";Glyphsmith 2.04";

// Header of a patch that replaces pictures: 15 lines, each ended by CR LF, all in
// Windows-1251. The version goes on line 1 with any line break removed, so no file name
// can add lines to a patch. The last line is the offset line, "+" and the image base, so
// the data lines' buffer positions address the phone's flash wherever the firmware starts.
QByteArray VkpPatchHeader(const QString& version, std::uint32_t imageBase);
// Header of a patch that writes the original pictures back: 14 lines, the same way.
QByteArray RestorePatchHeader(const QString& version, std::uint32_t imageBase);

// Sees the text of a patch as it is written and decides, before the file is committed,
// whether it may be.
class VkpTextCheck {
public:
    virtual ~VkpTextCheck() = default;
    // The next piece of the text; pieces end at line ends.
    virtual void Feed(QByteArrayView text) = 0;
    // Empty when the file may be committed, else what is wrong with it.
    virtual QString Finish() = 0;
};

// Writes the header and the lines as the whole file; the file is replaced only once
// complete. The progress bar follows the lines written. With a check, the text is shown
// to it on the way and the file is committed only when the check finds nothing: then the
// check's verdict is returned and nothing was written, any old file left as it was.
QString WriteVkpFile(const QString& fileName, const QByteArray& header, const VkpLineSource& lines, Host& host,
                     VkpTextCheck* check = nullptr);

} // namespace glyphsmith
