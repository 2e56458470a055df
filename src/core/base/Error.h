#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace glyphsmith {

// A failure that stops a command. The message is already translated where it comes
// from the tool itself; the window shows it as it stands.
class GlyphError : public std::runtime_error {
public:
    explicit GlyphError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    // A failure of one file: the message, then the file and the system's reason (when there
    // is one) on a line of their own. The command line says it on one line, the file first.
    GlyphError(const QString& message, const QString& file, const QString& reason);
    // A failure of one file whose message says all there is to say.
    static GlyphError OfFile(const QString& message, const QString& file);

    const QString& message() const noexcept { return message_; }
    // The file the failure is about, and the system's reason; empty when it is about none.
    const QString& file() const noexcept { return file_; }
    const QString& reason() const noexcept { return reason_; }

private:
    QString message_;
    QString file_;
    QString reason_;
};

// A file's name as messages show it: in the system's form (backslashes on Windows).
QString ShownFileName(const QString& fileName);

// What a front end says when a command or a picture needed more memory than there was.
QString OutOfMemoryText();

// The one text every front end shows for a failure, whatever was thrown: the message of a
// GlyphError, OutOfMemoryText() for memory that ran out, and a sentence around the text of
// any other exception. Call it in a catch block with std::current_exception().
QString FailureText(std::exception_ptr failure);

} // namespace glyphsmith
