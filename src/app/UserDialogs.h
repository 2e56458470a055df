#pragma once

#include "core/base/Notice.h"

#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace glyphsmith::gui {

// The main window's four file dialogs: one open and one save dialog for files that are
// not pictures, and one of each for PNG pictures.
enum class FileDialog { OpenFile, SaveFile, OpenPicture, SavePicture };

// The answers to a question that may also be cancelled.
enum class Answer { Yes, No, Cancel };

// Every dialog the main window shows goes through here: file choosers, message boxes,
// questions and input boxes. The program shows real dialogs; tests answer from a script.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // Shows one of the file dialogs with a filter in the form "Text|*.ext;*.ext2|..." and
    // the file name it opens with; the chosen file, or nothing when cancelled.
    virtual std::optional<QString> ChooseFile(FileDialog dialog, const QString& filter, const QString& fileName) = 0;
    // Task-modal message box with an OK button.
    virtual void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) = 0;
    // Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes) = 0;
    // Yes/No/Cancel question; Yes is the default button.
    virtual Answer AskYesNoCancel(const QString& caption, const QString& text, MessageIcon icon) = 0;
    // Input box; nothing when cancelled.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) = 0;
    // A folder chooser with a caption, opening at `folder`; nothing when cancelled.
    virtual std::optional<QString> ChooseFolder(const QString& caption, const QString& folder) = 0;
    // Shows a dialog the window made, modal, until it is closed; true when it was accepted.
    virtual bool Exec(QDialog& dialog) = 0;
};

// The real dialogs, owned by the window they are shown over.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* owner)
        : owner_(owner)
    {
    }

    std::optional<QString> ChooseFile(FileDialog dialog, const QString& filter, const QString& fileName) override;
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
    bool AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes) override;
    Answer AskYesNoCancel(const QString& caption, const QString& text, MessageIcon icon) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> ChooseFolder(const QString& caption, const QString& folder) override;
    bool Exec(QDialog& dialog) override;

private:
    QWidget* owner_;
};

// The message box the real dialogs show: task-modal, owned by `owner`, never narrower
// than its caption needs.
std::unique_ptr<QMessageBox> NewMessageBox(MessageIcon icon, const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* owner);

// A filter in the form "Text|*.a;*.b|Text|*.c" as the name filters of a Qt file dialog
// ("Text (*.a *.b)").
QStringList QtNameFilters(const QString& filter);

// A text of the system as a dialog shows it: its line breaks ("\n\r" and "\r\n") become
// plain line feeds.
QString ShownText(QString text);

} // namespace glyphsmith::gui
