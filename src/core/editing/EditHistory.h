#pragma once

#include "EditState.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace glyphsmith {

// A step's name, made in the language of the moment it is shown: the steps outlive a
// change of language.
using StepName = std::function<QString()>;

// An exact copy of the editing state that shares what it has in common with an earlier
// snapshot: the records are held in chunks, and a chunk equal to the one the earlier
// snapshot holds at the same place is shared rather than copied. Records copy their new
// entries and decoded pictures by reference.
class EditSnapshot {
public:
    // `previous`, when given, is the snapshot to share with.
    static EditSnapshot Capture(const EditState& state, const EditSnapshot* previous);

    // Puts the snapshot back. A record equal to the current one is left as it is, so it
    // keeps its decoded picture.
    void RestoreInto(EditState& state) const;
    // The state holds the same edits: the same values, free blocks and changed records.
    // Unchanged records may differ in what decoding has measured of them, and a working
    // table of unchanged copies holds what an empty one does.
    bool SameEdits(const EditState& state) const;

private:
    using Chunk = std::vector<TfnImage>;
    static constexpr std::size_t kChunkSize = 32;

    const TfnImage& Record(std::size_t i) const { return (*chunks_[i / kChunkSize])[i % kChunkSize]; }

    EditValues values_;
    std::size_t count_ = 0;
    std::vector<std::shared_ptr<const Chunk>> chunks_;
    std::shared_ptr<const TBlockArray> freeBlocks_;
};

// The undo and redo steps of one firmware's edits. Each step is named after its command
// and holds the state from before it (undo) or after it (redo).
class EditHistory {
public:
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The steps' names, the next one to undo (or redo) first.
    QStringList UndoNames() const;
    QStringList RedoNames() const;
    // The captions of the undo and redo commands ("Undo delete 3 images"); empty when
    // there is nothing to undo or redo.
    QString UndoText() const;
    QString RedoText() const;

    void Clear();

private:
    friend class EditSession;
    friend class HistoryStep;

    struct Step {
        StepName name;
        EditSnapshot state;
    };

    // The latest snapshot, the one a new capture shares with; null when there is none.
    const EditSnapshot* Latest() const;
    // A command changed the state: `before` becomes the latest undo step, and the redo
    // steps are dropped.
    void Push(StepName name, EditSnapshot before);
    // Moves one step: gives the state to restore and keeps `current` on the other side.
    EditSnapshot Undo(EditSnapshot current);
    EditSnapshot Redo(EditSnapshot current);

    std::vector<Step> undo_; // the latest at the back
    std::vector<Step> redo_; // the next one to redo at the back
    int generation_ = 0;     // counts the clears, so a step begun before one is dropped
    int openSteps_ = 0;
};

// One undoable step around a command. Made at the command's start, it keeps the state
// from before the command as a step of the history once the command has changed the
// edits, on every way out, failures included. A step begun inside another one, or
// before the history was cleared (another firmware opened), records nothing.
class HistoryStep {
public:
    HistoryStep(EditHistory& history, const EditState& state, StepName name);
    ~HistoryStep();
    HistoryStep(const HistoryStep&) = delete;
    HistoryStep& operator=(const HistoryStep&) = delete;

private:
    EditHistory& history_;
    const EditState& state_;
    StepName name_;
    bool outermost_;
    int generation_;
    EditSnapshot before_;
};

} // namespace glyphsmith
