#include "Error.h"

#include "Translation.h"

#include <QDir>

#include <new>
#include <utility>

namespace glyphsmith {

QString ShownFileName(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

GlyphError::GlyphError(const QString& message, const QString& file, const QString& reason)
    : GlyphError(message + QStringLiteral("\n\r") + ShownFileName(file)
                 + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason))
{
    file_ = file;
    reason_ = reason;
}

GlyphError GlyphError::OfFile(const QString& message, const QString& file)
{
    GlyphError error(message);
    error.file_ = file;
    return error;
}

QString OutOfMemoryText() { return Tr("There is not enough memory for this."); }

QString FailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const GlyphError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return OutOfMemoryText();
    } catch (const std::exception& e) {
        return Tr("The command failed: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Tr("The command failed for a reason the program does not know.");
    }
}

} // namespace glyphsmith
