#pragma once

#include <QString>

namespace glyphsmith {

// The one translation facility: every text shown to the user passes through Tr before
// it is shown. Log lines do not. The msgid is the English text, as in the catalogues.
QString Tr(const char* msgid);

} // namespace glyphsmith
