#pragma once

// Project files (".imt"): the edits of a firmware, saved and loaded again.

#include <QByteArray>
#include <QString>

namespace glyphsmith {

class EditSession;

// Writes the file whole or not at all (GlyphError) and marks the edits saved.
void SaveProject(EditSession& session, const QString& fileName);
// Asks and tells through the host and opens the project's firmware when none is open; the
// edits of the file take the place of the edits before, as one undoable step. Returns false
// when the user declined or the file was refused. A load that fails part-way leaves the
// editing state exactly as it was and raises GlyphError.
bool LoadProject(EditSession& session, const QString& fileName);
// LoadProject over the file's bytes.
bool LoadProjectData(EditSession& session, const QByteArray& file);

} // namespace glyphsmith
