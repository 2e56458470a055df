#pragma once

// Replacing a picture with a PNG file, in two steps: the request is made on the window's
// thread from the editing state (ReplacementRequestFor), the file is prepared from the
// request alone on any thread (PrepareReplacement, codec/Replacement.h), and the result is
// applied on the window's thread (EditSession::ApplyReplacement), which checks the size
// rule again as the state then stands.

#include "../base/Notice.h"
#include "../codec/Replacement.h"
#include "../editing/EditHistory.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace glyphsmith {

class EditSession;
class Host;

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

// The tools' failures of a preparation, as notices (ToolFailed): each said, the replacement
// went on without that tool.
std::vector<Notice> ToolFailureNotices(const ToolReport& report);

// A replacement made ready for its picture, and what the tools failed at on the way.
struct ReadyReplacement {
    PreparedReplacement prepared;
    std::vector<Notice> toolFailures;
    // Its colours were reduced to fit: the user confirms it before it is taken (FitPreviewOf).
    bool ReducedToFit() const { return prepared.fit && !prepared.failure && !prepared.refusal; }
};

// The first half of the replace command: the file made ready for picture `index` as the
// state now stands. With "Reduce colors to fit" the quality steps down until the edits place
// (SpaceCheck.h), never below the lowest fit quality. A picture of a kind that cannot be
// replaced is refused in the preparation, and no tool runs.
ReadyReplacement PrepareImageReplacement(EditSession& session, int index, const QString& pngFile);

// A replacement whose colours were reduced to fit ("Reduce colors to fit"), to be shown before
// it is taken: the picture's id, what was done, the file's picture as given and the result as
// the phone shows it, with their sizes in bytes: the file's, the new entry data's, and the
// most the entry may hold (-1: any size, while the shared deleted picture takes what is left).
struct FitPreview {
    QString picture;
    QString description;
    PngPicture original;
    std::shared_ptr<const PngPicture> fitted;
    std::int64_t fileBytes = 0;
    std::int64_t fittedBytes = 0;
    std::int64_t allowedBytes = -1;
};
FitPreview FitPreviewOf(EditSession& session, int index, const PreparedReplacement& prepared);

// The undoable step of replacing picture `index`. Begun before the first half, it undoes
// what making the replacement ready set up as well; the second half begins it when no
// caller did.
HistoryStep ReplacementStep(EditSession& session, int index);

// The second half, one undoable step: the prepared replacement applied (ApplyReplacement's
// refusals), and the free blocks rebuilt. Besides what the preparation says of the file, it
// tells when the replacement keeps the size rule but leaves the edits unplaceable
// (DoesNotPlace): what does not fit the free space, the bytes it lacks and what would help.
// GlyphError when the file is no picture.
Outcome ApplyImageReplacement(EditSession& session, int index, const PreparedReplacement& prepared);

// The replace command whole, the question of a replacement reduced to fit answered in
// advance: with `takeFitted` false such a replacement leaves everything as it was.
Outcome ReplaceImage(EditSession& session, int index, const QString& pngFile, bool takeFitted = true);

} // namespace glyphsmith
