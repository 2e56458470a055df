#pragma once

#include "CheckedSaveFile.h"
#include "InputLimits.h"

#include <QByteArray>
#include <QString>

namespace glyphsmith {

class Host;

// Files are read and written in pieces of this size, with the progress bar following.
inline constexpr qint64 kFileChunk = 64768;

// Reads the whole file, an input of `kind` (OpenInputFile: a regular file within its
// limit); GlyphError when it cannot be read.
QByteArray ReadFileBytes(const QString& fileName, InputKind kind, Host& host);
// The same without the status text and the progress bar, for work away from the window;
// `message` says what failed (else "Cannot read the file").
QByteArray ReadFileBytes(const QString& fileName, InputKind kind = InputKind::PngFile, const QString& message = {});

// Writes `bytes` as the whole content of the file through a CheckedSaveFile, the progress
// bar following: the file is replaced only once everything is written and synced, so a
// failure leaves an existing file as it was (GlyphError).
void WriteFileBytes(const QString& fileName, const QByteArray& bytes, Host& host);

// The file name with its extension (from the last dot of the name on) replaced by
// `extension`, or `extension` appended when the name has no dot.
QString WithExtension(const QString& fileName, const QString& extension);

// Rounded percentage of done / total; 100 when there is nothing to do.
int Percent(qint64 done, qint64 total);

// Calls the host's progress only when the whole percentage changes, and lets the window
// repaint at each change.
class ProgressSteps {
public:
    ProgressSteps(Host& host, int shown = 0)
        : host_(host)
        , shown_(shown)
    {
    }
    void Update(qint64 done, qint64 total);

private:
    Host& host_;
    int shown_;
};

} // namespace glyphsmith
