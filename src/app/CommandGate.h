#pragma once

#include "core/base/Stopping.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QKeySequence;
class QProgressBar;
class QPushButton;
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
// command to stop where it can; two seconds after, the progress bar goes. A batch (a
// command over many pictures that can stop between them) shows its progress and a Stop
// button in the status bar instead of the wait window, and the list stays drawn.
//
// The busy state nests: a command made of others is busy from its first Begin to its last
// End. Its time runs from the command's start to that End, without the time its dialogs
// were open.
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
    // Asks the running command to stop: the stop action and the Stop button do. The running
    // picture tools are ended at once.
    void AskToStop();

    bool StopRequested() const { return IsStopRequested(); }
    bool Busy() const { return depth_ > 0; }
    int Depth() const { return depth_; }
    // No command runs and the window is not busy: a drop or a menu may start one.
    bool Idle() const { return !running_ && depth_ == 0; }
    // The picture list may be drawn: the window is not busy, or a batch runs, or a command
    // waits for a dialog with its state complete.
    bool ListDrawn() const { return depth_ == 0 || batch_ || dialogsOpen_ > 0; }

    // Enters the busy state (or one level deeper) and lets the window repaint once. Outside a
    // command it starts the clock.
    void Begin();
    // Leaves one level of the busy state; when that was the last, the milliseconds of the
    // command's work so far, else nothing. Outside the busy state it ends it again.
    std::optional<qint64> End();
    void SetProgress(int percent);

    // A batch command runs between BeginBatch and EndBatch.
    void BeginBatch() { batch_ = true; }
    void EndBatch() { batch_ = false; }

    // A dialog of a command opens and closes: its time is not work, and the wait window and
    // the hourglass step aside meanwhile.
    void DialogOpened();
    void DialogClosed();

    QProgressBar* ProgressBar() const { return pbProgress_; }
    QPushButton* StopButton() const { return btStop_; }
    TfmWait* WaitWindow() const { return fmWait_; }

Q_SIGNALS:
    // A command ended, whether it ran through or failed; sent before a failure is shown.
    void CommandEnded();
    // ListDrawn changed.
    void ListDrawnChanged();
    // The user asked the running command to stop.
    void StopAsked();

private:
    void StartClock();
    void SetWaitShown(bool shown);
    void SetHourglass(bool on);

    QWidget* window_;
    std::function<void(const QString&)> showFailure_;
    QAction* stopAction_ = nullptr;
    const char* idleHint_ = nullptr;
    bool running_ = false;
    int depth_ = 0;
    bool batch_ = false;
    int dialogsOpen_ = 0;
    bool hourglass_ = false;
    QElapsedTimer startTime_;
    QElapsedTimer dialogTime_; // runs while a dialog of a busy command is open
    qint64 pausedMs_ = 0;      // the dialogs' time since Begin
    QProgressBar* pbProgress_;
    QPushButton* btStop_;
    QTimer* tmHideProgress_;
    TfmWait* fmWait_;
};

// A command's dialog as the busy state sees it (CommandGate::DialogOpened), for its scope.
class DialogScope {
public:
    explicit DialogScope(CommandGate* gate)
        : gate_(gate)
    {
        if (gate_)
            gate_->DialogOpened();
    }
    ~DialogScope()
    {
        if (gate_)
            gate_->DialogClosed();
    }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    CommandGate* gate_;
};

} // namespace glyphsmith::gui
