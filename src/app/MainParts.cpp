#include "MainParts.h"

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

} // namespace glyphsmith::gui
