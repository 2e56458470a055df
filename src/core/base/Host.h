#pragma once

#include <QString>
#include <optional>

namespace glyphsmith {

class PngPicture;

// A replacement whose colours were reduced to fit ("Reduce colors to fit"), shown before it
// is taken: the picture's id, what was done, the file's picture as given and the result as the
// phone shows it, with their sizes in bytes: the file's, the new entry data's, and the most
// the entry may hold (-1: any size, while the shared deleted picture takes what is left).
struct FitPreview {
    QString picture;
    QString description;
    const PngPicture& original;
    const PngPicture& fitted;
    std::int64_t fileBytes = 0;
    std::int64_t fittedBytes = 0;
    std::int64_t allowedBytes = -1;
};

enum class MessageIcon { Error, Warning, Question, Information };

// Everything a core command needs from whoever runs it: dialogs, the log, the status
// bar and the progress bar. The desktop program shows real windows; the command line
// answers from its options; tests record the calls.
class Host {
public:
    virtual ~Host() = default;

    // Diagnostic lines (the log pane); never translated.
    virtual void Log(const QString& line) = 0;
    virtual void AppendToLastLogLine(const QString& text) = 0;

    // Status bar: panel 0 names the current step, panel 1 holds the picture count.
    virtual void SetStatusText(int panel, const QString& text) = 0;
    // Progress bar position in whole percent.
    virtual void SetProgress(int percent) = 0;
    // Lets the window repaint in the middle of a long command.
    virtual void ProcessEvents() = 0;

    // Task-modal message box with an OK button.
    virtual void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) = 0;
    // The box that reports a failed external program; the command goes on after it.
    virtual void ShowToolError(const QString& text);
    // Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes) = 0;
    // Input box; nothing when cancelled.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) = 0;
    // Save dialog with a filter in the form "Text|*.ext|..." and a proposed name
    // (empty: the dialog keeps the name it last held); nothing when cancelled.
    virtual std::optional<QString> ChooseSaveFile(const QString& filter, const std::optional<QString>& proposedName)
        = 0;

    // A single replacement was reduced to fit: true takes it, false leaves everything as it was.
    virtual bool ConfirmFit(const FitPreview& preview)
    {
        Q_UNUSED(preview);
        return true;
    }
    // A replacement reduced to fit was made (in a batch too).
    virtual void FitApplied(const QString& picture, const QString& description)
    {
        Q_UNUSED(picture);
        Q_UNUSED(description);
    }

    // The busy state of the window around long commands.
    virtual void BeginProcessing() = 0;
    virtual void EndProcessing() = 0;
    // The user asked a long command to stop ("Stop processing"); commands that can stop
    // part-way ask between their steps.
    virtual bool StopRequested() { return false; }

    // What the window shows of the editing state; front ends without a window ignore them.
    // The image table was read: refill the picture list, the table data and the count.
    virtual void ImageTableChanged() { }
    // Pictures changed: refresh the information panels and repaint the list.
    virtual void PicturesChanged() { }
    // The undo history changed: its steps, and what undo and redo would do next.
    virtual void HistoryChanged() { }
    // The free-space statistics line and whether it is drawn in red.
    virtual void ShowFreeSpace(const QString& text, bool red)
    {
        Q_UNUSED(text);
        Q_UNUSED(red);
    }
};

// Enters the busy state and leaves it on every way out of the scope, failures included.
class BusyScope {
public:
    explicit BusyScope(Host& host)
        : host_(host)
    {
        host_.BeginProcessing();
    }
    ~BusyScope() { End(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Leaves the busy state early, before a command's last message.
    void End()
    {
        if (busy_)
            host_.EndProcessing();
        busy_ = false;
    }

private:
    Host& host_;
    bool busy_ = true;
};

} // namespace glyphsmith
