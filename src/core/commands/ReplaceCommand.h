#pragma once

// Replacing a picture with a PNG file, in two steps: the request is made on the window's
// thread from the editing state (ReplacementRequestFor), the file is prepared from the
// request alone on any thread (PrepareReplacement, codec/Replacement.h), and the result is
// applied on the window's thread (EditSession::ApplyReplacement), which checks the size
// rule again as the state then stands.

#include "../codec/Replacement.h"

#include <QString>

#include <memory>
#include <optional>

namespace glyphsmith {

class EditSession;

// How a command prepares its replacement files: the options as it starts, the tools and
// the results kept from earlier runs.
struct PreparationOptions {
    bool fixColors = true;       // "Fix colors and optimize image"
    std::optional<int> fitFloor; // "Reduce colors to fit" on: the lowest fit quality
    PictureToolPaths tools;
    std::shared_ptr<PreparationCache> cache; // nothing: every file is prepared anew
};

// The session's options and tools, for a command that starts now. GlyphError "pngquant was
// not found: install it to reduce colors" when "Reduce colors to fit" is on without it.
PreparationOptions CurrentPreparationOptions(const EditSession& session);

// What preparing `pngFile` for picture `index` depends on, as the editing state now stands.
// With "Reduce colors to fit" on, the fit aims at `fitTarget` data bytes, or else at the size
// rule's limit, the most any entry could take. Decodes the original, whose size the
// replacement needs, and makes the working entry ready.
ReplacementRequest ReplacementRequestFor(EditSession& session, int index, const QString& pngFile,
                                         const PreparationOptions& options,
                                         std::optional<std::int64_t> fitTarget = std::nullopt);

// Prepares on a worker thread while the window repaints, with the options' cache.
PreparedReplacement PrepareWhileRepainting(const ReplacementRequest& request, const PreparationOptions& options,
                                           Host& host);

// The replace command: one undoable step. With "Reduce colors to fit" the quality steps down
// until the edits place (SpaceCheck.h), never below the lowest fit quality; a replacement
// whose colours were reduced is shown beside the file as given and taken only when the user
// accepts it. A replacement that keeps the size rule but leaves the edits unplaceable is
// taken with a warning that names what does not fit the free space, the bytes it lacks and
// what would help. Returns false after telling the user why it was refused; GlyphError when
// the file is no picture.
bool ReplaceImage(EditSession& session, int index, const QString& pngFile);

} // namespace glyphsmith
