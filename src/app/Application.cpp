#include "Application.h"

#include "CommandGate.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"

namespace glyphsmith::gui {

QString ToolkitTranslator::translate(const char*, const char* sourceText, const char*, int) const
{
    if (!sourceText || !*sourceText)
        return QString();
    const QString text = Tr(sourceText);
    // Nothing found: the toolkit shows its own text.
    return text == QString::fromUtf8(sourceText) ? QString() : text;
}

GlyphsmithApplication::GlyphsmithApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    SetProgramIdentity();
    // No display name: the platform would add it to the caption of every window and dialog,
    // which carry their own captions (the main window's names the program).
    SelectLanguage(QStringLiteral("en"));
    installTranslator(&toolkitTexts_);
}

bool GlyphsmithApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    const std::optional<QString> failure = FailureOf([&] { handled = QApplication::notify(receiver, event); });
    if (!failure)
        return handled;
    if (errorHandler_)
        errorHandler_(*failure);
    return false;
}

} // namespace glyphsmith::gui
