#pragma once

#include "UserDialogs.h"

#include <optional>

class QLabel;
class QWidget;

namespace glyphsmith {
class EditSession;
}

namespace glyphsmith::gui {

class CommandDialogs;
class CommandGate;
class FileDialogMemory;

// What the features of the main window share: the editing state, the door every command
// goes through, the dialogs with what the file dialogs remember, and the status bar's two
// panels. The window owns them all and outlives its features.
struct MainParts {
    QWidget* window; // the owner of the features' controls and dialogs
    EditSession& session;
    CommandGate& gate;
    CommandDialogs& dialogs;
    FileDialogMemory& files;
    QLabel* step;  // status panel 0: the step a command is on, or what it did
    QLabel* count; // status panel 1: the pictures found

    // Shows `text` in status panel 0 while a file dialog is open; a cancelled dialog puts the
    // text before back. The chosen file, or nothing.
    std::optional<QString> ChooseFileSaying(const char* text, FileDialog dialog, const QString& filter) const;
};

} // namespace glyphsmith::gui
