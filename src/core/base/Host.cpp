#include "Host.h"

#include "Translation.h"

namespace glyphsmith {

void Host::ShowToolError(const QString& text) { ShowMessage(Tr("Error!"), text, MessageIcon::Error); }

} // namespace glyphsmith
