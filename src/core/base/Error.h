#pragma once

#include <QString>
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

} // namespace glyphsmith
