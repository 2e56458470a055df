#pragma once

// Icon packs: a folder of PNG files, each named after the pictures it replaces
// (PackFileNames.h). A file replaces every picture it names; nothing is guessed.
//
// A pack is matched against the pictures (MatchPack), reviewed with its budget
// (EstimatePackBudget), then replaced as one command (ReplaceFromPack); ExportPack writes
// a pack that matches back. Matching and export are IconPack.cpp and PackExport.cpp; the
// batch, with its worker threads, is PackReplace.cpp.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace glyphsmith {

class EditSession;

// What a file of a pack does to one picture.
enum class PackState {
    WillReplace,
    NotMatched,           // the file names no picture, or is no ".png" file
    KindCannotBeReplaced, // it names a black-and-white or unknown picture
    NotPng,               // it names pictures but holds no PNG picture
};

// The text of a state, as the review shows it.
QString PackStateText(PackState state);

// One row of a pack's review: a file and one picture it names.
struct PackRow {
    QString fileName; // the file's name in the folder
    int picture = -1; // -1 when the file names none
    PackState state = PackState::NotMatched;
};

// What a folder would do, before anything changes. The rows hold the files sorted by name
// (letter case ignored first), each file's pictures in table order: the order in which
// the batch replaces them.
struct PackReview {
    QString folder;
    std::vector<PackRow> rows;

    QString FilePath(const PackRow& row) const;
    int Count(PackState state) const;
    int FileCount() const;
};

// Matches every file of `folder` (not its subfolders, nor hidden files) against the
// pictures of `session`. GlyphError when the folder cannot be read.
PackReview MatchPack(const EditSession& session, const QString& folder);

// The space a pack would take, before anything changes: the bytes of its files, once for
// each entry they replace (what the new data comes to before the picture tools), against
// the free bytes now; with "Reduce colors to fit" on, what reducing the files too big for
// their entries would save at most, each brought down to its entry's size.
struct PackBudget {
    std::int64_t newBytes = 0;
    std::int64_t freeBytes = 0;
    std::optional<std::int64_t> fitSaving;

    // "New data: about N bytes; free: M bytes" and, with fitSaving, the saving on a line.
    QString Text() const;
};
// Decodes the originals it needs to know their entries' sizes.
PackBudget EstimatePackBudget(EditSession& session, const PackReview& review);

// One replacement of a batch that did not go as planned.
struct PackProblem {
    QString fileName;
    int picture = -1;
    QString reason; // on one line
};

// How a batch went.
struct PackReplaceSummary {
    int planned = 0;  // replacements the review listed
    int done = 0;     // how many of them the batch got to before it ended
    int replaced = 0; // how many of those were made
    bool stopped = false;
    std::vector<PackProblem> refusals;
    std::vector<PackProblem> toolFailures; // the picture tools failed; the replacement went on
    std::vector<PackProblem> warnings;     // made, with something the user should know

    // The text of the box that ends the batch; the log gets every problem.
    QString Text(const EditSession& session) const;
};

// Replaces every picture the review will replace, in its order, as one undoable command: the
// files are prepared on worker threads while the window repaints, and each is applied as
// ReplaceImage would, one by one, on the calling thread. Refusals do not stop it; the host's
// stop request ends it once the running tools are done. One box tells how it went.
PackReplaceSummary ReplaceFromPack(EditSession& session, const PackReview& review);

struct PackExportResult {
    int written = 0;
    QStringList failures;   // "FILE: why" for each picture that could not be written
    int deletedLeftOut = 0; // deleted pictures, which have no picture of their own to write
};

// Writes `pictures` as they now stand (ExportedCurrentPng) into `folder`, made when it is
// missing, each under its name in a pack (PackFileNames::FileName); deleted pictures are
// left out and counted. When some of those files exist, asks "Rewrite?"
// once; nothing is written when the answer is No (no result then). A picture that cannot be written does not stop the
// others; one box lists them. GlyphError when the folder cannot be made.
std::optional<PackExportResult> ExportPack(EditSession& session, const std::vector<int>& pictures,
                                           const QString& folder, bool fixColors);

} // namespace glyphsmith
