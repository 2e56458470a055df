#include "Application.h"

#include "core/Error.h"
#include "core/Translation.h"

namespace glyphsmith::gui {

QString ProgramTitle() { return QStringLiteral("Glyphsmith") + QStringLiteral(" v") + QStringLiteral("2.04"); }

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
    setOrganizationName(QStringLiteral("Velmor"));
    setApplicationName(QStringLiteral("Glyphsmith"));
    setApplicationVersion(QStringLiteral("2.04"));
    // No display name: the platform would add it to the caption of every window and dialog,
    // which carry their own captions (the main window's names the program).
    SelectLanguage(QStringLiteral("en"));
    installTranslator(&toolkitTexts_);
}

bool GlyphsmithApplication::notify(QObject* receiver, QEvent* event)
{
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const GlyphError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (errorHandler_)
        errorHandler_(failure);
    return false;
}

} // namespace glyphsmith::gui
