#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace glyphsmith {

// A failure that stops a command. The message is already translated where it comes
// from the tool itself; front ends show it as it stands.
class GlyphError : public std::runtime_error {
public:
    explicit GlyphError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// What a front end says when a command or a picture needed more memory than there was.
QString OutOfMemoryText();

// The one text every front end shows for a failure, whatever was thrown: the message of a
// GlyphError, OutOfMemoryText() for memory that ran out, and a sentence around the text of
// any other exception. Call it in a catch block with std::current_exception().
QString FailureText(std::exception_ptr failure);

} // namespace glyphsmith
