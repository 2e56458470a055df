#pragma once

#include "VkpFile.h"

#include <QString>
#include <vector>

namespace glyphsmith {

class EditSession;

// Checks the text of a patch of the session's edits: its data lines, placed by the offset
// line, are applied to a copy of the loaded firmware, and the result must hold: every old
// byte matches the firmware; the image table reads the same; every changed picture decodes
// to its new entry (a deleted one to the empty picture); no picture shares an entry with a
// changed one without being changed itself; and every unchanged picture keeps its offset
// and its entry's bytes. Finish gives an empty text when all holds, else what failed first.
class PatchVerifier : public VkpTextCheck {
public:
    explicit PatchVerifier(EditSession& session);
    void Feed(QByteArrayView text) override;
    QString Finish() override;

private:
    void ApplyLine(QByteArrayView line);

    EditSession& session_;
    std::vector<std::uint8_t> patched_;
    QByteArray pending_; // the start of a line whose end has not come yet
    QByteArray oldBytes_, newBytes_;
    qint64 offset_ = 0;
    int lineNumber_ = 0;
    QString error_;
};

// The same check of a patch file on disk.
QString VerifyPatchFile(EditSession& session, const QString& vkpFile);

} // namespace glyphsmith
