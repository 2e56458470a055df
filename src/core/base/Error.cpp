#include "Error.h"

#include "Translation.h"

namespace glyphsmith {

QString OutOfMemoryText() { return Tr("There is not enough memory for this."); }

} // namespace glyphsmith
