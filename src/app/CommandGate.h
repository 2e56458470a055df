#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QKeySequence;
class QProgressBar;
class QTimer;
class QWidget;

namespace glyphsmith::gui {

class TfmWait;

// Runs `work` and gives the text of the failure that stopped it, or nothing when it ran
// through: the program's own errors by their message, running out of memory, and any
// other standard exception. The one place where the window puts a failure into words.
std::optional<QString> FailureOf(const std::function<void()>& work);

// The door every command of the main window goes through, and the busy state of the long
// ones.
//
// A command starts only while no other runs: long commands let the message loop run, and
// the user can still press buttons then. A failure that stops a command is shown by the
// window's failure handler (the error box). While a long command is busy, the wait window
// is up, the cursor is the hourglass, the progress bar moves, and the stop action asks the
// command to stop where it can; two seconds after, the progress bar goes.
class CommandGate : public QObject {
    Q_OBJECT
public:
    CommandGate(QWidget* window, std::function<void(const QString&)> showFailure);

    // Runs `command` unless another runs; false when it did not start.
    bool Run(const std::function<void()>& command);
    // An action of the window, with its hint, icon (a name of the program's icons) and
    // shortcut, that runs `command` through the gate.
    QAction* NewAction(const char* name, const char* hint, const QString& icon, const QKeySequence& shortcut,
                       std::function<void()> command);
    // While a command runs, `action` asks it to stop; its hint reads "Stop processing"
    // while busy and `idleHint` otherwise.
    void SetStopAction(QAction* action, const char* idleHint);

    bool Running() const { return running_; }
    bool StopRequested() const { return stopRequested_; }
    bool Busy() const { return busy_; }
    // No command runs and the window is not busy: a drop or a menu may start one.
    bool Idle() const { return !running_ && !busy_; }
    // An open command is under way. When it fails, the window stays busy, and the open
    // command ends the busy state.
    bool OpenInProgress() const { return openInProgress_; }
    void SetOpenInProgress(bool open) { openInProgress_ = open; }

    // Enters the busy state, lets the window repaint once, and starts the clock.
    void Begin();
    // Leaves the busy state (an open under way ends too); the milliseconds since Begin.
    qint64 End();
    void SetProgress(int percent);

    QProgressBar* ProgressBar() const { return pbProgress_; }
    TfmWait* WaitWindow() const { return fmWait_; }

Q_SIGNALS:
    // A command ended, whether it ran through or failed; sent before a failure is shown.
    void CommandEnded();

private:
    QWidget* window_;
    std::function<void(const QString&)> showFailure_;
    QAction* stopAction_ = nullptr;
    const char* idleHint_ = nullptr;
    bool running_ = false;
    bool stopRequested_ = false;
    bool busy_ = false;
    bool openInProgress_ = false;
    bool cursorSet_ = false;
    QElapsedTimer startTime_;
    QProgressBar* pbProgress_;
    QTimer* tmHideProgress_;
    TfmWait* fmWait_;
};

} // namespace glyphsmith::gui
