#pragma once

#include "../formats/VkpFile.h"

#include <QString>
#include <vector>

namespace glyphsmith {

class EditSession;

// Checks the text of a patch of the session's edits: it is read as any patch is, and its
// data lines, placed by the offset lines, are applied to a copy of the loaded firmware, and the result must hold: every
// old byte matches the firmware; the image table reads the same; every changed picture decodes to its new entry (a
// deleted one to the empty picture); no picture shares an entry with a changed one without being changed itself; and
// every unchanged picture keeps its offset and its entry's bytes. Finish gives an empty text when all holds, else what
// failed first.
class PatchVerifier : public VkpTextCheck {
public:
    explicit PatchVerifier(EditSession& session);
    void Feed(QByteArrayView text) override;
    QString Finish() override;

private:
    EditSession& session_;
    QByteArray text_;
};

} // namespace glyphsmith
