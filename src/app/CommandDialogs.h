#pragma once

#include "UserDialogs.h"

#include <memory>

namespace glyphsmith::gui {

class CommandGate;

// The main window's dialogs as its commands show them: each is shown by the dialogs given
// (the real ones, or a test's script) while the command gate knows it is open, so that a
// busy command's clock stops and its wait window steps aside meanwhile.
class CommandDialogs : public UserDialogs {
public:
    explicit CommandDialogs(std::unique_ptr<UserDialogs> shown)
        : shown_(std::move(shown))
    {
    }

    // The gate is made after the dialogs; until it is set, dialogs are only shown.
    void SetGate(CommandGate* gate) { gate_ = gate; }

    std::optional<QString> ChooseFile(FileDialog dialog, const QString& filter, const QString& fileName) override;
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
    bool AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes) override;
    Answer AskYesNoCancel(const QString& caption, const QString& text, MessageIcon icon) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> ChooseFolder(const QString& caption, const QString& folder) override;
    bool Exec(QDialog& dialog) override;

    // Asks "Rewrite?" when `target` exists; true to go on writing it.
    bool MayOverwrite(const QString& target);

private:
    std::unique_ptr<UserDialogs> shown_;
    CommandGate* gate_ = nullptr;
};

} // namespace glyphsmith::gui
