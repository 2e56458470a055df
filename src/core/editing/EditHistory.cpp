/*
 * Captures editing states as snapshots, compares them, and moves them between an undo and a redo
 * stack. A HistoryStep captures the state when a command starts and, when destroyed, pushes that
 * snapshot if the edits now differ. Undo and Redo take a snapshot of the present state for the
 * opposite stack and hand back the one to put in place with RestoreInto. The count of open steps
 * and the generation number, both kept in the history, decide whether a step may record.
 */
#include "EditHistory.h"

#include "../base/Translation.h"

namespace glyphsmith {

// The references to the two base parts pick their own comparisons; whatever else TfnImage holds is
// left out and does not make records differ.
bool SameRecord(const TfnImage& a, const TfnImage& b)
{
    const auto row = [](const TfnImage& r) -> const ImageRow& { return r; };
    const auto edit = [](const TfnImage& r) -> const PictureEdit& { return r; };
    return row(a) == row(b) && edit(a) == edit(b);
}

EditSnapshot EditSnapshot::Capture(const EditState& state, const EditSnapshot* previous)
{
    EditSnapshot s;
    s.values_ = state;
    s.count_ = state.WorkingImages.size();
    // Chunks are matched by position, so sharing needs equal record counts. With 70 records the
    // chunks cover 0-31, 32-63 and 64-69; a change to record 40 alone copies the second and shares
    // the other two.
    const bool comparable = previous && previous->count_ == s.count_;
    for (std::size_t first = 0; first < s.count_; first += kChunkSize) {
        const std::size_t last = std::min(s.count_, first + kChunkSize);
        const std::size_t k = first / kChunkSize;
        bool same = comparable;
        for (std::size_t i = first; i < last && same; ++i)
            same = SameRecord(state.WorkingImages[i], previous->Record(i));
        if (same)
            s.chunks_.push_back(previous->chunks_[k]);
        else
            s.chunks_.push_back(
                std::make_shared<const Chunk>(state.WorkingImages.begin() + static_cast<std::ptrdiff_t>(first),
                                              state.WorkingImages.begin() + static_cast<std::ptrdiff_t>(last)));
    }
    if (previous && previous->freeBlocks_ && *previous->freeBlocks_ == state.FreeBlocks)
        s.freeBlocks_ = previous->freeBlocks_;
    else
        s.freeBlocks_ = std::make_shared<const TBlockArray>(state.FreeBlocks);
    return s;
}

// Also fits the table to the snapshot's size, so a snapshot from before the first edit empties it
// again.
void EditSnapshot::RestoreInto(EditState& state) const
{
    static_cast<EditValues&>(state) = values_;
    state.WorkingImages.resize(count_);
    for (std::size_t i = 0; i < count_; ++i)
        if (!SameRecord(state.WorkingImages[i], Record(i)))
            state.WorkingImages[i] = Record(i);
    state.FreeBlocks = freeBlocks_ ? *freeBlocks_ : TBlockArray();
}

bool EditSnapshot::SameEdits(const EditState& state) const
{
    if (!(static_cast<const EditValues&>(state) == values_)
        || state.FreeBlocks != (freeBlocks_ ? *freeBlocks_ : TBlockArray()))
        return false;
    const auto changed = [](const TfnImage* r) { return r && r->Changed(); };
    const std::size_t size = state.WorkingImages.size();
    // Runs over the longer table, a missing record counting as unchanged: an empty table against
    // 100 unchanged copies is equal.
    for (std::size_t i = 0; i < std::max(count_, size); ++i) {
        const TfnImage* before = i < count_ ? &Record(i) : nullptr;
        const TfnImage* now = i < size ? &state.WorkingImages[i] : nullptr;
        // Both pointers are set when SameRecord is reached, since a null one never counts as
        // changed.
        if (changed(before) != changed(now) || (changed(now) && !SameRecord(*before, *now)))
            return false;
    }
    return true;
}

QStringList EditHistory::UndoNames() const
{
    QStringList names;
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        names.append(it->name());
    return names;
}

QStringList EditHistory::RedoNames() const
{
    QStringList names;
    for (auto it = redo_.rbegin(); it != redo_.rend(); ++it)
        names.append(it->name());
    return names;
}

QString EditHistory::UndoText() const { return undo_.empty() ? QString() : Tr("Undo %1").arg(undo_.back().name()); }

QString EditHistory::RedoText() const { return redo_.empty() ? QString() : Tr("Redo %1").arg(redo_.back().name()); }

void EditHistory::Clear()
{
    undo_.clear();
    redo_.clear();
    // Steps still open hold the older number and will not push into the cleared history.
    ++generation_;
}

// The pointer goes into the vector and holds only until the undo steps change.
const EditSnapshot* EditHistory::Latest() const { return undo_.empty() ? nullptr : &undo_.back().state; }

void EditHistory::Push(StepName name, EditSnapshot before)
{
    undo_.push_back({std::move(name), std::move(before)});
    redo_.clear();
}

// Needs a step to undo, as back() on an empty vector is undefined. The name moves along, so the
// same step can be redone under it.
EditSnapshot EditHistory::Undo(EditSnapshot current)
{
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back({std::move(step.name), std::move(current)});
    return std::move(step.state);
}

EditSnapshot EditHistory::Redo(EditSnapshot current)
{
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back({std::move(step.name), std::move(current)});
    return std::move(step.state);
}

// `outermost_` is read before the counter goes up. A nested step captures nothing, as the outer
// one already holds the state from before both.
HistoryStep::HistoryStep(EditHistory& history, const EditState& state, StepName name)
    : history_(history)
    , state_(state)
    , name_(std::move(name))
    , outermost_(history.openSteps_ == 0)
    , generation_(history.generation_)
{
    ++history_.openSteps_;
    if (outermost_)
        before_ = EditSnapshot::Capture(state_, history_.Latest());
}

// The counter goes down in every case, or later steps would all look nested. The tests before
// SameEdits keep it from comparing a snapshot that was never captured.
HistoryStep::~HistoryStep()
{
    --history_.openSteps_;
    if (outermost_ && generation_ == history_.generation_ && !before_.SameEdits(state_))
        history_.Push(std::move(name_), std::move(before_));
}

} // namespace glyphsmith
