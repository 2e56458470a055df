#pragma once

#include "UserDialogs.h"
#include "core/base/Notice.h"

#include <functional>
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

// The busy state of the window around a long command: the wait window, the list taking no
// input, the clock that says how long the work took.
class BusyState {
public:
    virtual ~BusyState() = default;
    virtual void BeginProcessing() = 0;
    virtual void EndProcessing() = 0;
};

// Enters the busy state and leaves it on every way out of the scope, failures included.
class BusyScope {
public:
    explicit BusyScope(BusyState& state)
        : state_(state)
    {
        state_.BeginProcessing();
    }
    ~BusyScope() { End(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Leaves the busy state early, before a command's last message.
    void End()
    {
        if (busy_)
            state_.EndProcessing();
        busy_ = false;
    }

private:
    BusyState& state_;
    bool busy_ = true;
};

// What the features of the main window share: the editing state, the door every command
// goes through, the dialogs with what the file dialogs remember, the busy state, and the
// status bar's two panels. The window owns them all and outlives its features.
struct MainParts {
    QWidget* window; // the owner of the features' controls and dialogs
    EditSession& session;
    CommandGate& gate;
    CommandDialogs& dialogs;
    FileDialogMemory& files;
    BusyState& busy;
    QLabel* step;  // status panel 0: the step a command is on, or what it did
    QLabel* count; // status panel 1: the pictures found
    // Shows now what the session changed (a new table's rows a command goes on with); the
    // window shows it anyway once a command is over.
    std::function<void()> showChanges;

    // Shows `text` in status panel 0 while a file dialog is open; a cancelled dialog puts the
    // text before back. The chosen file, or nothing.
    std::optional<QString> ChooseFileSaying(const char* text, FileDialog dialog, const QString& filter) const;
    // Shows what a command said in boxes, its notices and then its refusal; true when it was
    // not refused. A reduction to fit is shown by the rows, and lines of a patch that do not
    // match are said by the question asked before.
    bool Show(const Outcome& outcome) const;
    // Asks the question a refusal puts (caption, text and icon are the refusal's).
    bool Ask(const Notice& question, bool defaultYes) const;
};

} // namespace glyphsmith::gui
