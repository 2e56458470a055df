#pragma once

// Icon packs: a folder of PNG files, each named after the pictures it replaces
// (PackFileNames.h). A file replaces every picture it names; nothing is guessed.
//
// A pack is matched against the pictures (MatchPack), reviewed with its budget
// (EstimatePackBudget), then replaced as one command (ReplaceFromPack); ExportPack writes
// a pack that matches back. Matching and export are IconPack.cpp and PackExport.cpp; the
// batch, with its worker threads, is PackReplace.cpp.

#include "../editing/SpaceCheck.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace glyphsmith {

class EditSession;

// What a file of a pack does to one picture, or why it is skipped.
enum class PackState {
    WillReplace,
    Unchanged,            // the file's picture is the picture there now, as its entry would store it
    NotMatched,           // the file names no picture, or is no ".png" file
    KindCannotBeReplaced, // it names a black-and-white or unknown picture
    NotPng,               // it names pictures but holds no PNG picture
    CannotBeRead,         // it cannot be opened or read
    NotAFile,             // a folder, a link to a folder or to nothing, or a special file
    Hidden,               // a hidden file (its name starts with a dot)
    Superseded,           // another file replaces the same picture (or its entry) and wins
};

// The text of a state, as the totals show it.
QString PackStateText(PackState state);

// One row of a pack's review: a file and one picture it names.
struct PackRow {
    QString fileName; // the file's name in the folder
    int picture = -1; // -1 when the file names none
    PackState state = PackState::NotMatched;
    // Why it cannot be read or is no picture, what it is, the file that wins, or, for a file to
    // replace with, its picture's size where it is not the picture's (OtherSizeDetail).
    QString detail;

    // The state with its detail, as the review's rows and the warnings say it.
    QString Text() const;
    // Whether the batch leaves the row alone for a reason the user should read.
    bool Skipped() const { return state != PackState::WillReplace && state != PackState::Unchanged; }
};

// What a folder would do, before anything changes. The rows hold the entries of the folder
// sorted by name (letter case ignored first), each file's pictures in table order: the order
// in which the batch replaces them. Where several files would replace one picture, or
// pictures that share one entry, the first of them in this order wins and the others are
// skipped (Superseded).
struct PackReview {
    QString folder;
    std::vector<PackRow> rows;

    QString FilePath(const PackRow& row) const;
    int Count(PackState state) const;
    // Entries of the folder: files, and what is skipped for not being one.
    int FileCount() const;
    // "N files: A will replace, B unchanged, ...": those to replace, then every other state
    // that some row has.
    QString TotalsText() const;
    // "FILE: reason" for every row skipped for a reason the user should read.
    QStringList SkippedLines() const;
};

// Matches every entry of `folder` (not its subfolders) against the pictures of `session`,
// and reads each file that would replace a picture: a file that cannot be read or holds no
// PNG picture is skipped with the reason, and one whose picture is the picture there now is
// unchanged. Runs on worker threads while the window repaints. GlyphError when the folder
// cannot be read.
PackReview MatchPack(EditSession& session, const QString& folder);

// The space a pack would take, before anything changes: the bytes of its files, once for
// each entry they replace (what the new data comes to before the picture tools), against
// the free bytes now; with "Reduce colors to fit" on, what reducing the files too big for
// their entries would save at most, each brought down to its entry's size. A dry run of the
// placement with each file's bytes as its new data names the pictures that may not place.
struct PackBudget {
    std::int64_t newBytes = 0;
    std::int64_t freeBytes = 0;
    std::optional<std::int64_t> fitSaving;
    QStringList mayNotPlace; // the pictures, as messages name them
    std::int64_t bytesShort = 0;
    SpaceVerdict estimate; // the dry run they come from, to mark the rows that may not place

    // "New data: about N bytes; free: M bytes" and, with fitSaving, the saving on a line;
    // the pictures that may not place on another.
    QString Text() const;
};
// Decodes the originals it needs to know their entries' sizes.
PackBudget EstimatePackBudget(EditSession& session, const PackReview& review);

// One replacement of a batch that did not go as planned.
struct PackProblem {
    QString fileName; // empty for a picture no file of the batch replaced
    int picture = -1;
    QString reason; // on one line
};

// How a batch went.
struct PackReplaceSummary {
    int planned = 0;   // replacements the review listed
    int done = 0;      // how many of them the batch got to before it ended
    int replaced = 0;  // how many of those were made
    int unchanged = 0; // rows the review found unchanged, left alone
    bool stopped = false;
    std::vector<PackProblem> reduced; // made with its colors reduced to fit; the reason says how far
    std::vector<PackProblem> refusals;
    std::vector<PackProblem> toolFailures; // the picture tools failed; the replacement went on
    std::vector<PackProblem> warnings;     // made, with something the user should know
    std::vector<PackProblem> unplaced;     // made, but the edits then do not place
    std::int64_t bytesShort = 0;           // what those lack

    // The text of the box that ends the batch; the log gets every problem.
    QString Text(const EditSession& session) const;
};

// Replaces every picture the review will replace, in its order, as one undoable command: the
// files are prepared on worker threads while the window repaints, and each is applied as
// ReplaceImage would, one by one, on the calling thread. Refusals do not stop it; the host's
// stop request ends it once the running tools are done. With "Reduce colors to fit", while
// the edits then do not place, the largest pictures of the batch not yet reduced are reduced
// as far as the space asks, never below the lowest fit quality. One box tells how it went,
// with the pictures that still do not place.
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
