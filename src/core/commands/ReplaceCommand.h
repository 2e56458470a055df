#pragma once

// Replacing a picture with a PNG file, in two steps: the request is made on the window's
// thread from the editing state (ReplacementRequestFor), the file is prepared from the
// request alone on any thread (PrepareReplacement, codec/Replacement.h), and the result is
// applied on the window's thread (EditSession::ApplyReplacement), which checks the size
// rule again as the state then stands.

#include "../codec/Replacement.h"

#include <QString>

#include <optional>

namespace glyphsmith {

class EditSession;

// How a command prepares its replacement files: the options as it starts and the tools.
struct PreparationOptions {
    bool fixColors = true;       // "Fix colors and optimize image"
    std::optional<int> fitFloor; // "Reduce colors to fit" on: the lowest fit quality
    PictureToolPaths tools;
};

// The session's options and tools, for a command that starts now.
PreparationOptions CurrentPreparationOptions(const EditSession& session);

// What preparing `pngFile` for picture `index` depends on, as the editing state now stands,
// with the fit request when "Reduce colors to fit" is on and the entry has a size limit.
// Decodes the original, whose size the replacement needs, and makes the working entry ready.
ReplacementRequest ReplacementRequestFor(EditSession& session, int index, const QString& pngFile,
                                         const PreparationOptions& options);

// The replace command: one undoable step. A replacement whose colours were reduced to fit is
// shown beside the file as given and taken only when the user accepts it. Returns false
// after telling the user why it was refused; GlyphError when the file is no picture.
bool ReplaceImage(EditSession& session, int index, const QString& pngFile);

} // namespace glyphsmith
