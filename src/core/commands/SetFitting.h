#pragma once

// "Reduce colors to fit" over the replacements a batch made: which of them to reduce, and how
// far, so that the edits place at the least loss to the eye over the whole set
// (codec/FitChoice.h). The reductions of every picture are measured on worker threads while
// the window repaints; the choice is made by dry runs of the placement on the window's
// thread; the reductions chosen are made on worker threads again and applied in turn.

#include "../editing/SpaceCheck.h"
#include "ReplaceCommand.h"

#include <functional>
#include <vector>

namespace glyphsmith {

class EditSession;

class SetFitting {
public:
    // A replacement of the set, one for each entry: its picture and its file.
    struct Edit {
        int picture;
        QString path;
    };
    // Each edit's tools' failures, as the batch reports them.
    using ToolFailures = std::function<void(std::size_t edit, const ToolReport& report)>;

    // Measures the reductions of every one of `edits` as the session now stands, at the lowest
    // quality of `options` and above (OptionQualities). A stop asked meanwhile ends it: the
    // edits not measured then are not reduced.
    SetFitting(EditSession& session, std::vector<Edit> edits, const PreparationOptions& options,
               const ToolFailures& toolFailures);

    // The entry each edit would take at its smallest reduction, as fitting brings it down:
    // where the edits do not place even so, what to leave out is judged with these.
    std::vector<SupposedEntry> Smallest() const;

    // Reduces the edits `kept` keeps, chosen for the least loss, while they do not place as
    // they are: each chosen one prepared again aiming at the bytes chosen for it, and taken
    // where that made it smaller. Then gives back, where the edits place with it, what a
    // picture lost beyond the space's need. Gives false when a stop asked meanwhile ended it.
    bool Reduce(const std::function<bool(std::size_t edit)>& kept);

private:
    // Picture `picture` as it stands, as an option of the choice.
    FitOption Now(int picture) const;
    // Edit `edit` as a candidate of the choice: as it is now, then its reductions smaller.
    FitCandidate Candidate(std::size_t edit) const;
    // What the edits lack with the edits of `set` taking `bytes`.
    std::int64_t Lacking(const std::vector<std::size_t>& set, const std::vector<std::int64_t>& bytes) const;
    // The reductions taken beyond the space's need given back, where the edits still place.
    bool GiveBack(const std::function<bool(std::size_t edit)>& kept);
    // Each edit prepared again, aiming at its bytes, and taken where that changed it within
    // them: the edits taken; nothing when stopped.
    std::optional<std::vector<std::size_t>> Take(const std::vector<std::pair<std::size_t, std::int64_t>>& targets);

    EditSession& session_;
    std::vector<Edit> edits_;
    const PreparationOptions& options_;
    ToolFailures toolFailures_;
    std::vector<FitOption> first_;                          // each edit before fitting
    std::vector<std::vector<FitOption>> measured_;          // each edit's reductions
    std::vector<std::optional<PreparedReplacement>> taken_; // what fitting made each edit last
};

} // namespace glyphsmith
