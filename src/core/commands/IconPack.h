#pragma once

// Icon packs: a folder of PNG files, each made for a picture. A file finds its picture by
// what the picture showed first: the original its manifest names (PackManifest.h), or, for a
// file the manifest does not list, the file's own picture where it is one of the firmware's
// (ContentIndex.h). Otherwise its name says which pictures it replaces (PackFileNames.h): a
// file replaces every picture it names. Nothing is guessed: a file whose original is not in
// the firmware, or is there twice, replaces nothing.
//
// A pack is matched against the pictures (MatchPack), reviewed with its budget
// (EstimatePackBudget), then replaced as one command (ReplaceFromPack); ExportPack writes
// a pack that matches back. Matching and export are IconPack.cpp and PackExport.cpp; the
// batch, with its worker threads, is PackReplace.cpp.

#include "../base/Notice.h"
#include "../editing/EditHistory.h"
#include "../editing/LeaveOut.h"
#include "../editing/SpaceCheck.h"
#include "ContentIndex.h"
#include "ReplaceCommand.h"

#include <QHash>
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
    OwnEdit,              // an edit of its own names the picture (or its entry) and wins
    Gone,                 // the manifest names its original, and no picture here shows it
    Ambiguous,            // several pictures here show its original, and nothing tells which
};

// The text of a state, as the totals show it.
QString PackStateText(PackState state);
// "content", "name" or "id", as the review's column says how a file found its picture.
QString FoundByText(FoundBy by);

// One row of a pack's review: a file and one picture it names.
struct PackRow {
    PackRow() = default;
    PackRow(QString fileName_, int picture_, PackState state_, QString detail_ = {},
            std::optional<FoundBy> found_ = std::nullopt)
        : fileName(std::move(fileName_))
        , picture(picture_)
        , state(state_)
        , detail(std::move(detail_))
        , found(found_)
    {
    }

    QString fileName; // the file's name in the folder
    int picture = -1; // -1 when the file names none
    PackState state = PackState::NotMatched;
    // Why it cannot be read or is no picture, what it is, the file or edit that wins, that an
    // unchanged picture stays deleted, the pictures that show an ambiguous file's original,
    // or, for a file to replace with, its picture's size where it is not the picture's
    // (OtherSizeDetail).
    QString detail;
    std::optional<FoundBy> found; // how the file found its picture, for a row that has one
    std::vector<int> candidates;  // Ambiguous: a picture of each entry that shows its original

    // The state with its detail, as the review's rows and the warnings say it.
    QString Text() const;
    // Whether the batch leaves the row alone for a reason the user should read, its original
    // found aside.
    bool Skipped() const
    {
        return state != PackState::WillReplace && state != PackState::Unchanged && !Noise() && !NotFound();
    }
    // A file whose original is gone from the firmware, or ambiguous there.
    bool NotFound() const { return state == PackState::Gone || state == PackState::Ambiguous; }
    // A file that is no part of the pack: it names no picture, or is hidden.
    bool Noise() const { return state == PackState::NotMatched || state == PackState::Hidden; }
};

// What a folder would do, before anything changes. The rows hold the entries of the folder
// sorted by name (letter case ignored first), each file's pictures in table order: the order
// in which the batch replaces them. Where several files would replace one picture, or
// pictures that share one entry, the first of them in this order wins and the others are
// skipped (Superseded).
struct PackReview {
    QString folder;
    std::vector<PackRow> rows;
    int manifestFiles = -1; // the files the folder's manifest lists; -1 without a manifest

    QString FilePath(const PackRow& row) const;
    int Count(PackState state) const;
    // Unchanged rows of deleted pictures: the file is the firmware's own picture, and the
    // picture stays deleted.
    int StaysDeleted() const;
    // Entries of the folder: files, and what is skipped for not being one.
    int FileCount() const;
    // "N files: A will replace, B unchanged, ...": those to replace, then every other state
    // that some row has.
    QString TotalsText() const;
    // "Found by content: N, name: M, id: K", of the rows that found a picture, the ways none
    // found left out; empty when none did.
    QString FoundText() const;
    // "FILE: reason" for every row skipped for a reason the user should read (NotFound aside:
    // a batch's summary names them).
    QStringList SkippedLines() const;
    // "FILE: reason" for every row that is no part of the pack (Noise).
    QStringList NoiseLines() const;

private:
    // "FILE: reason" for every row `which` says.
    QStringList RowLines(bool (PackRow::*which)() const) const;
};

// What the user chose, before a folder is matched, that matching would otherwise not do.
struct PackMatchChoices {
    // A file whose original is gone from the firmware replaces the pictures its name names,
    // as a file the manifest does not list; without it, it replaces nothing.
    bool goneByName = false;
};

// Matches every entry of `folder` (not its subfolders) against the pictures of `session`,
// and reads each file that would replace a picture: a file that cannot be read or holds no
// PNG picture is skipped with the reason, and one whose picture is the picture there now is
// unchanged; so is one whose picture is the firmware's own of a deleted picture, which stays
// deleted. Runs on worker threads while the window repaints. GlyphError when the folder
// or its manifest cannot be read.
PackReview MatchPack(EditSession& session, const QString& folder, const PackMatchChoices& choices = {});

// Leaves to the edits named on their own the pictures they name: each file that would
// replace such a picture, or one sharing its entry, becomes OwnEdit with that edit's text
// (`named`: the edits by the original place of the entry they name).
void LeaveToOwnEdits(PackReview& review, const EditSession& session, const QHash<std::int32_t, QString>& named);

// The space a pack would take, before anything changes: the bytes of its files, once for
// each entry they replace (what the new data comes to before the picture tools), against
// the free bytes now; with "Reduce colors to fit" on, what reducing the files too big for
// their entries would save at most, each brought down to its entry's size. A dry run of the
// placement with each file's bytes as its new data chooses, as the batch will, the files to
// leave out so that the others place.
struct PackBudget {
    std::int64_t newBytes = 0;
    std::int64_t freeBytes = 0;
    std::optional<std::int64_t> fitSaving;
    SpaceVerdict estimate; // the dry run of every file
    // The pictures the batch would leave out, with what each lacks; nothing when leaving out
    // every file would not place the other edits either.
    std::optional<std::vector<LeftOutEdit>> leftOut;
    // Those whose files are larger than every span an entry could take, refused in their turn.
    std::vector<LeftOutEdit> tooBig;
    QStringList leftOutNames; // those pictures, as messages name them
    std::int64_t bytesShort = 0;

    // "New data: about N bytes; free: M bytes" and, with fitSaving, the saving on a line;
    // the pictures that would be left out, or that do not place, on another.
    QString Text() const;
    // Whether the row's picture would not place, with the bytes it lacks.
    std::optional<std::int64_t> ShortOf(const EditSession& session, int picture) const;
};
// Decodes the originals it needs to know their entries' sizes.
PackBudget EstimatePackBudget(EditSession& session, const PackReview& review);

// At most this many problems of each sort are listed in a batch's box; the log has them all.
inline constexpr std::size_t kListedProblems = 10;

// One replacement of a batch that did not go as planned.
struct PackProblem {
    QString fileName; // empty for a picture no file of the batch replaced
    int picture = -1;
    QString reason; // on one line
};

// How a batch went.
struct PackReplaceSummary {
    int planned = 0;     // replacements the review listed
    int done = 0;        // how many of them the batch got to before it ended
    int replaced = 0;    // how many of those were made and kept
    int unchanged = 0;   // rows the review found unchanged, left alone
    int stayDeleted = 0; // of those, deleted pictures, which stay deleted
    bool stopped = false;
    std::vector<PackProblem> reduced; // made with its colors reduced to fit; the reason says how far
    std::vector<PackProblem> refusals;
    std::vector<PackProblem> toolFailures; // the picture tools failed; the replacement went on
    std::vector<PackProblem> warnings;     // made, with something the user should know
    std::vector<PackProblem> leftOut;      // made, then left out so that the others place
    std::vector<PackProblem> unplaced;     // kept, but the edits do not place for other edits
    std::int64_t bytesShort = 0;           // what those lack
    // How the files replaced or left unchanged found their pictures, by FoundBy.
    int foundBy[3] = {0, 0, 0};
    // Files whose originals are gone from the firmware, or ambiguous there: nothing is
    // placed for them. The picture is -1.
    std::vector<PackProblem> notFound;
    // What the box that ends the batch says (BatchSummary), made as the batch ends.
    std::optional<Notice> said;

    // Some replacement the review planned was not made: refused, or left out for the space.
    bool DoneInPart() const { return !refusals.empty() || !leftOut.empty(); }
    // Everything went as planned: nothing stopped, refused, failed, warned or left out.
    bool Clean() const;
    // The text of the box that ends the batch, with at most `listed` problems of each sort;
    // the log gets every problem.
    QString Text(const EditSession& session, std::size_t listed = kListedProblems) const;
    // That box: information when the batch went as planned, else a warning.
    Notice SummaryNotice(const EditSession& session, std::size_t listed) const;
};

// Replacing from folders as one command, one undoable step. Each folder's files are
// prepared on worker threads while the window repaints and applied one by one in the
// review's order on the calling thread, as ReplaceImage would apply them; refusals do not
// stop it, and the host's stop request ends it once the running tools are done. Then the
// batch is judged as a whole (Finish): with "Reduce colors to fit", while the edits do not
// place, the largest pictures of the batch not yet reduced are reduced as far as the space
// asks, never below the lowest fit quality; what still does not place is left out, the
// fewest pictures and then the fewest bytes, each with the bytes it lacks.
class PackBatch {
public:
    // GlyphError "pngquant was not found..." when "Reduce colors to fit" is on without it.
    explicit PackBatch(EditSession& session);
    // A batch whose files are prepared with `options`, one undoable step named `step`.
    PackBatch(EditSession& session, PreparationOptions options, StepName step);
    PackBatch(const PackBatch&) = delete;
    PackBatch& operator=(const PackBatch&) = delete;

    // Replaces every picture the review will replace.
    void Replace(const PackReview& review);
    // Reduces and leaves out what the space asks; the summary says how the batch went, its
    // box listing at most `listed` problems of each sort.
    PackReplaceSummary Finish(std::size_t listed);

private:
    // One replacement a review plans.
    struct Planned {
        QString fileName;
        QString path;
        int picture;
        std::optional<FoundBy> found;
    };

    // With "Reduce colors to fit", while the edits do not place: what the batch replaced is
    // reduced where that costs the eye least over the whole set (SetFitting).
    void FitSet();
    std::vector<std::size_t> LastMadeOfEachEntry() const;
    // What does not place is left out, judged with `supposed` in place of what those
    // pictures have.
    void LeaveOutWhatDoesNotPlace(const std::vector<SupposedEntry>& supposed = {});
    void Problem(std::vector<PackProblem>& list, const Planned& p, const QString& reason);
    // The tools' failures of planned replacement k.
    void ToolFailures(std::size_t k, const ToolReport& report);

    EditSession& session_;
    HistoryStep step_; // the whole batch is one step: one undo takes back all it made
    EditState before_; // the edits as the batch found them, what a picture left out goes back to
    PreparationOptions options_;
    std::vector<Planned> plan_;
    std::vector<bool> made_;
    PackReplaceSummary summary_;
};

// One folder replaced as a batch (PackBatch), the box listing at most kListedProblems of
// each sort.
PackReplaceSummary ReplaceFromPack(EditSession& session, const PackReview& review);

// What writing a pack did: the files written, those that could not be (each "FILE: why",
// and a notice of them: PicturesNotSaved), and the deleted pictures left out.
struct PackExportOutcome : Outcome {
    int written = 0;
    QStringList failures;
    int deletedLeftOut = 0; // deleted pictures, which have no picture of their own to write
    // Why the pack's manifest could not be written, with the system's reason; empty when it was.
    QString manifestFailure;
};

// Writes `pictures` as they now stand (ExportedCurrentPng) into `folder`, made when it is
// missing, each under its name in a pack (PackFileNames::FileName), and the folder's manifest
// with each file's original (PackManifest.h); deleted pictures are left out and counted. When
// some of those files exist and `overwrite` is not given, nothing is written and the refusal
// (FilesExist) asks whether to write over them. A picture that cannot be written does not
// stop the others (PicturesNotSaved), nor does the manifest (ManifestNotSaved). GlyphError
// when the folder cannot be made.
PackExportOutcome ExportPack(EditSession& session, const std::vector<int>& pictures, const QString& folder,
                             bool fixColors, bool overwrite);

} // namespace glyphsmith
