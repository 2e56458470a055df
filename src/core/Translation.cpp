#include "Translation.h"

namespace glyphsmith {

QString Tr(const char* msgid)
{
    return QString::fromUtf8(msgid);
}

} // namespace glyphsmith
