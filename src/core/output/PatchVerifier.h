#pragma once

#include <QString>

namespace glyphsmith {

class EditSession;

// Applies the data lines of the patch file to a copy of the loaded firmware and checks
// the result: every old byte matches the firmware; the image table reads the same;
// every changed picture decodes to its new entry (a deleted one to the empty picture);
// no picture shares an entry with a changed one without being changed itself; and every
// unchanged picture keeps its offset and its entry's bytes. Returns an empty text when
// all holds, else what failed first.
QString VerifyPatchFile(EditSession& session, const QString& vkpFile);

} // namespace glyphsmith
