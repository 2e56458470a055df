#pragma once

// Project files (".imt"): the edits of a firmware, saved and loaded again.

#include "../base/Notice.h"

#include <QByteArray>
#include <QString>

namespace glyphsmith {

class EditSession;

// Writes the file whole or not at all (GlyphError) and marks the edits saved.
void SaveProject(EditSession& session, const QString& fileName);

// The answers to the questions loading a project may raise, chosen before it loads.
struct ProjectLoading {
    bool oldVersion = false;    // load a project of the version whose bugs spoil its projects
    bool otherFirmware = false; // load a project made for another firmware into the one open
};

// What loading a project did.
struct ProjectLoadOutcome : Outcome {
    bool openedFirmware = false; // the project's firmware was opened, none being open
};

// Opens the project's firmware when none is open; the edits of the file take the place of
// the edits before, as one undoable step. Refused, everything left as it was: a project of
// the buggy version (ProjectOldVersion) or for another firmware (ProjectOtherFirmware) unless
// `answers` load it, each refusal's text the question to ask; one made by a newer version
// (ProjectTooNew); one of whose pictures this firmware has none (ProjectNothingFits); a
// firmware that cannot be opened (its own refusal). Loaded into another firmware, it tells
// what it took (ProjectLoaded). A load that fails part-way leaves the editing state exactly
// as it was and raises GlyphError.
ProjectLoadOutcome LoadProject(EditSession& session, const QString& fileName, ProjectLoading answers = {});
// LoadProject over the file's bytes.
ProjectLoadOutcome LoadProjectData(EditSession& session, const QByteArray& file, ProjectLoading answers = {});

} // namespace glyphsmith
