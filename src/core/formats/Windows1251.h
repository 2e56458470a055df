#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace glyphsmith {

// Windows-1251, the code page of VKP files: the Russian and Ukrainian header lines this
// program writes, and the comments of patches it reads.

// Characters the code page lacks become '?'.
QByteArray ToWindows1251(const QString& text);
// The characters of `text` that the code page lacks, each once, in their order.
QString Windows1251Lacks(const QString& text);
// The one byte the code page leaves undefined (0x98) becomes U+FFFD.
QString FromWindows1251(QByteArrayView bytes);

} // namespace glyphsmith
