#include "MainParts.h"

#include "CommandDialogs.h"
#include "FileDialogMemory.h"
#include "WindowTexts.h"

#include <QLabel>

namespace glyphsmith::gui {

std::optional<QString> MainParts::ChooseFileSaying(const char* text, FileDialog dialog, const QString& filter) const
{
    const QString before = step->text();
    ForgetText(step);
    step->setText(Tr(text));
    std::optional<QString> chosen = files.ChooseFile(dialog, filter);
    if (!chosen) {
        ForgetText(step);
        step->setText(before);
    }
    return chosen;
}

bool MainParts::Show(const Outcome& outcome) const
{
    for (const Notice& notice : outcome.notices)
        if (notice.kind != NoticeKind::ReducedToFit && notice.kind != NoticeKind::PatchMismatch)
            dialogs.ShowMessage(notice.caption, notice.text, notice.icon);
    if (outcome.refusal)
        dialogs.ShowMessage(outcome.refusal->caption, outcome.refusal->text, outcome.refusal->icon);
    return !outcome.Refused();
}

bool MainParts::Ask(const Notice& question, bool defaultYes) const
{
    return dialogs.AskYesNo(question.caption, question.text, question.icon, defaultYes);
}

} // namespace glyphsmith::gui
