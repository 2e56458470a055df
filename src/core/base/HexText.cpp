/*
 * Formats numbers as zero-padded uppercase hexadecimal: Hex(26, 4) gives "001A".
 */
#include "HexText.h"

namespace glyphsmith {

QString Hex(std::uint64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace glyphsmith
