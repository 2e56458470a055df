#include "CommandDialogs.h"

#include "CommandGate.h"
#include "core/base/Translation.h"

#include <QFileInfo>

namespace glyphsmith::gui {

std::optional<QString> CommandDialogs::ChooseFile(FileDialog dialog, const QString& filter, const QString& fileName)
{
    const DialogScope open(gate_);
    return shown_->ChooseFile(dialog, filter, fileName);
}

void CommandDialogs::ShowMessage(const QString& caption, const QString& text, MessageIcon icon)
{
    const DialogScope open(gate_);
    shown_->ShowMessage(caption, text, icon);
}

bool CommandDialogs::AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes)
{
    const DialogScope open(gate_);
    return shown_->AskYesNo(caption, text, icon, defaultYes);
}

Answer CommandDialogs::AskYesNoCancel(const QString& caption, const QString& text, MessageIcon icon)
{
    const DialogScope open(gate_);
    return shown_->AskYesNoCancel(caption, text, icon);
}

std::optional<QString> CommandDialogs::InputText(const QString& caption, const QString& prompt, const QString& initial)
{
    const DialogScope open(gate_);
    return shown_->InputText(caption, prompt, initial);
}

std::optional<QString> CommandDialogs::ChooseFolder(const QString& caption, const QString& folder)
{
    const DialogScope open(gate_);
    return shown_->ChooseFolder(caption, folder);
}

bool CommandDialogs::Exec(QDialog& dialog)
{
    const DialogScope open(gate_);
    return shown_->Exec(dialog);
}

bool CommandDialogs::MayOverwrite(const QString& target)
{
    return !QFileInfo::exists(target)
           || AskYesNo(Tr("Rewrite?"), Tr("File already exists. Rewrite?"), MessageIcon::Question, true);
}

} // namespace glyphsmith::gui
