#include "Application.h"

#include "core/Error.h"

namespace glyphsmith::gui {

QString ProgramTitle()
{
    return QStringLiteral("Glyphsmith") + QStringLiteral(" v") + QStringLiteral("2.04");
}

GlyphsmithApplication::GlyphsmithApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
