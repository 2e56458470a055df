#pragma once

#include "../base/Notice.h"
#include "../base/ProgramFiles.h"
#include "../codec/Fitting.h"
#include "../codec/PictureRecord.h"
#include "../codec/PngPicture.h"
#include "../codec/Replacement.h"
#include "../firmware/FirmwareBuffer.h"
#include "../firmware/ImageNames.h"
#include "../firmware/PictureLookup.h"
#include "../firmware/Positions.h"
#include "EditHistory.h"
#include "FreeBlocks.h"
#include "PatchEdits.h"

#include <QSet>
#include <optional>

namespace glyphsmith {

class Host;

// The message that names the edits of other pictures an edit took the place of
// (SharedEdits.cpp); nothing when there are none.
std::optional<Notice> ReplacedEditsNotice(const QStringList& lines);

// The settings of the window that the commands read.
struct SessionOptions {
    bool FixColors = true;                     // "Fix colors and optimize image"
    bool FitColors = false;                    // "Reduce colors to fit"
    int MinFitQuality = kDefaultMinFitQuality; // "Lowest fit quality" (0-100)
    bool UseNames = false;                     // "Use names"
    bool ExpertMode = false;                   // "Expert mode"
    bool AllGraphicsInVkp = false;             // "Include all graphics in VKP"
    QString NamesFile;                         // the names file; empty: "IconsHash.xml" where the program's files are
    QString ToolFolder; // where the external picture tools are looked for first; empty: beside the program
    // Where prepared replacements are kept between runs (codec/PreparationCache.h); empty:
    // nowhere, every file is prepared anew.
    QString PreparationCacheFolder;
    QString DownloadPage = glyphsmith::DownloadPage(); // named when a project is too new
    bool MakePreview = true;                           // the preview picture beside a patch
};

// Where a new entry for a picture goes, as the size rule judges it: the entry's kind and the
// most data bytes it may hold, all that an entry could ever take.
struct ReplacementTarget {
    TImageKind kind = TImageKind::ikPng;
    std::int32_t sizeLimit = 0;
};

// A selected row of the picture list and the picture it leads to.
struct SelectedRow {
    int row;
    int image;
};

// A firmware file read and its image table found, not yet the firmware of a session.
struct CheckedFirmware {
    QString fileName;
    FirmwareBuffer buffer;
    ImageTableResult table;
};

// A firmware file read: the firmware and its table, or why it was refused.
struct FirmwareRead {
    std::optional<CheckedFirmware> firmware;
    std::optional<Notice> refusal;
};

// The editing state of one piece of work: the firmware, its image table, the edits and
// the space they free, with the primitive edits that keep its rules and the history that
// undo and redo move along. It is told what to do and says what it did in its outcomes;
// only its log lines and progress go through the host while it works. Every other capability (replacing from a file,
// packs, patches, projects, export, opening patches) is a unit of its own in commands/ that takes the session.
class EditSession {
public:
    explicit EditSession(Host& host);

    Host& host() const { return *host_; }
    SessionOptions Options;

    // The firmware as loaded; read-only for everything.
    Bytes Firmware() const { return buffer_.bytes(); }
    std::int32_t FirmwareSize() const { return buffer_.size(); }
    std::uint32_t ImageBase() const { return buffer_.imageBase(); }
    const QString& FirmwareFileName() const { return firmwareFileName_; }
    // Where the firmware and its picture area lie: the conversions between offsets from the
    // picture base, buffer positions and phone addresses.
    FirmwareLayout Layout() const { return {tableInfo_.PicBase, FirmwareSize(), ImageBase()}; }

    // The image table as read, and its pictures as the firmware holds them.
    const TImageTableInfo& TableInfo() const { return tableInfo_; }
    const TimArray& OriginalImages() const { return originals_; }
    const QStringList& ImageNameList() const { return imageNames_; }
    const std::optional<TNamesMap>& NamesMap() const { return namesMap_; }
    // Where the names table was found and how many pictures got names (-1: not searched
    // or not found).
    std::int64_t NamesTableStart() const { return namesTableStart_; }
    int NamesFound() const { return namesFound_; }
    int NamesNotFound() const { return namesNotFound_; }

    // The edit state, read-only: the primitive edits below change it.
    const EditState& CurrentEdits() const { return state_; }
    const TimArray& WorkingImages() const { return state_.WorkingImages; }
    const TBlockArray& FreeBlocks() const { return state_.FreeBlocks; }
    std::int32_t NeedCount() const { return state_.NeedCount; }
    std::int32_t NeedBytes() const { return state_.NeedBytes; }
    std::int32_t NeedLargest() const { return state_.NeedLargest; }
    std::int32_t GlobalDeletedOffset() const { return state_.GlobalDeletedOffset; }
    std::int32_t GlobalDeletedIndex() const { return state_.GlobalDeletedIndex; }
    bool HasGlobalDeletedPicture() const { return state_.GlobalDeletedOffset != -1; }

    // Unsaved edits. Every command that changes the edits gives the session a new revision,
    // one never given before; a project saved or a verified patch marks the revision saved.
    // The revision is one of the edit values, so an undo step puts it back: undoing back to
    // what was saved counts as no edits.
    using Revision = std::uint64_t;
    Revision EditRevision() const { return state_.Revision; }
    void SetEditRevision(Revision revision) { state_.Revision = revision; }
    // Some picture is changed, and not as last saved: closing or opening other work loses it.
    bool HasUnsavedEdits() const;
    // Counts every change of what the session shows: the table, the edits, the free blocks.
    // A front end that showed them at one count shows them again once it differs.
    std::uint64_t Changes() const { return changes_; }
    // Counts the tables the session has held: another firmware, or none.
    std::uint64_t TableGeneration() const { return tables_; }

    // Clears the tables, the names and every edit; the firmware stays loaded.
    void Reset();
    // Reset, and the firmware released too.
    void CloseFirmware();
    // A firmware a command opened released again (CloseFirmware), and the file name shown
    // before it was opened put back.
    void CloseOpenedFirmware(const QString& fileNameBefore)
    {
        CloseFirmware();
        firmwareFileName_ = fileNameBefore;
    }

    // The open command without its dialog: ReadFirmware, then AdoptFirmware. Refused (a
    // rejected MBN file, a firmware without a readable image table) with the firmware,
    // edits and history before left as they were, also when it cannot be read (GlyphError).
    Outcome OpenFirmware(const QString& fileName);
    // The file read and its image table found, the session left as it is. Refused, naming
    // the file, for a rejected MBN file (NotBabeFile, BabeVersion) or a firmware without a
    // readable image table (NoImageTable); GlyphError, naming the file and the reason, when
    // it cannot be read.
    FirmwareRead ReadFirmware(const QString& fileName);
    // The checked firmware in place of everything before (Reset): its pictures listed and,
    // with "Use names" on, their names read.
    void AdoptFirmware(CheckedFirmware firmware);
    // Finds the names table and fills NamesMap (absent when it is not found).
    void BuildNamesTable();
    // The readable names of the pictures, as a names table gives them.
    void SetNamesMap(TNamesMap names);
    void ReleaseNames();
    // Readable names are shown: "Use names" is on and the names are known.
    bool NamesOn() const { return Options.UseNames && namesMap_; }

    // Decoded pictures: the original of picture i, the picture a working record's entry
    // in the firmware holds, and a changed record's new entry. Cached in the records.
    std::shared_ptr<const PngPicture> GetImagePicture(int index);
    std::shared_ptr<const PngPicture> GetWorkingImagePicture(int index);
    std::shared_ptr<const PngPicture> GetNewImagePicture(int index);
    // Drops the decoded original of picture i; its measure (Size, Width, Height) stays.
    // Commands that walk every picture use it, so they hold one picture at a time.
    // Measures the original entry of picture i (Size, NewSize, Width, Height) as decoding
    // would, without its pixels.
    void MeasureOriginal(int index);
    void ForgetImagePicture(int index) { originals_.at(static_cast<std::size_t>(index)).Picture.reset(); }

    // Makes working record i ready to be read or changed (see PrepareWorkingEntry in the
    // table's rules): the working table is created on first need.
    void PrepareWorkingEntry(int index);
    // Whether working record i is changed; false while there is no working table.
    bool IsChanged(int index) const;

    // The primitive edits: every change of the edits goes through them, and they keep the
    // rules of shared entries, the shared deleted picture and the need counters. Each says
    // in its outcome what changed, what it refused and why, and what else the user is told.
    // The first four are whole commands, each one undoable step.
    //
    // Deletes the pictures of the selected rows; those of a kind that cannot be deleted are
    // left as they were and said (KindNotDeletable), refused when the selection holds no other.
    Outcome DeleteImages(const std::vector<SelectedRow>& selected, int rowCount);
    Outcome RestoreOriginal(int index);
    // "Restore RAW": every edit is discarded.
    Outcome DiscardEdits();
    // Links picture `index` to the entry `address` names, in hexadecimal with "0x" in front
    // or not: a number at or above the image base is a phone address, a position in the
    // firmware file where a picture's entry lies there, else an offset from the picture
    // base; the log says how it was read.
    Outcome LinkImage(int index, const QString& address);
    // The entry a replacement of picture `index` makes and the size rule it must keep, as
    // the state now stands (the working entry made ready): the limit the preparation fits
    // into is the one ApplyReplacement checks.
    ReplacementTarget ReplacementTargetOf(int index);
    // The most data bytes a new entry could ever hold: the longest span that giving up every
    // entry that can be given up would free, less the entry's header. Found once a firmware.
    std::int32_t MostDataAnyEntryTakes();
    // The second half of a replacement (commands/ReplaceCommand.h), on the window's thread:
    // the size rule, the new entry for the picture and every picture sharing its entry, and
    // the need counters. `prepared` answers ReplacementRequestFor as the state now stands.
    // Refused (KindNotReplaceable, FileRefused, GlobalDeletedInUse, TooBig) with the edits
    // of other pictures of the entry it would have taken the place of named in its text;
    // GlyphError when the file was no picture. Made, it tells the edits it took the place of
    // (EditReplaced), a reduction of its colours (ReducedToFit) and a file of another size
    // than the picture (OtherSize). The caller records the step and rebuilds the free blocks.
    Outcome ApplyReplacement(int index, const PreparedReplacement& prepared);
    // The edits of `before` (a state of these edits, such as a command's start) put back for
    // each of `pictures` and every picture that shares its entry; the shared deleted picture
    // too, where its entry is among them. A batch gives up so what does not place.
    // The caller rebuilds the free blocks.
    void PutBackEntries(const EditState& before, const std::vector<int>& pictures);
    // The whole state `before` (taken at a command's start) put back: a command that fails or
    // is refused part-way leaves the edits as they were.
    void PutBackState(const EditState& before)
    {
        state_ = before;
        ++changes_;
    }
    // The picture that holds the shared deleted entry once picture `index` takes a new entry:
    // the one that holds it now, another deleted picture when `index`'s own entry holds it
    // (every deleted picture points at the same empty entry), or -1 when none is left to.
    std::int32_t SharedDeletedAfterReplacing(int index) const;
    // The edits a patch makes (commands/OpenPatch.h), in place of the edits before:
    // deletions first, as the delete command makes them, then links and replacements. The
    // caller records the step.
    void InstallPatchEdits(const PatchEdits& edits);
    // Working record `index` becomes a copy of `record` (an edit, or the record of another
    // picture of its entry) and keeps its own Name; its original is decoded first, so that
    // its entry's length is known.
    void TakeRecord(int index, const TfnImage& record);
    // Loading edits as a whole (a project): the working table begins as the originals, each
    // record of the file is then taken (TakeRecord, then `SetEditSource`), and the shared
    // deleted picture is set; the caller marks the change (MarkEditsChanged).
    void BeginLoadedEdits() { state_.WorkingImages = originals_; }
    void SetEditSource(int index, std::int32_t source)
    {
        state_.WorkingImages.at(std::size_t(index)).EditSource = source;
    }
    void SetSharedDeleted(std::int32_t offset, std::int32_t index)
    {
        state_.GlobalDeletedOffset = offset;
        state_.GlobalDeletedIndex = index;
    }
    // The places a patch chose for the new entries (PlaceNewData): each goes to the pictures
    // of its entry that hold the same new entry, and every deleted picture but the shared
    // deleted one points at the shared deleted entry.
    void TakePlaces(const TimArray& placed);
    void MoveSharedDeletedEntry(std::int32_t offset) { state_.GlobalDeletedOffset = offset; }
    // The edits changed: a new revision. They were saved (a project written, a patch
    // verified): the revision is the saved one. A command that sets the edits without a
    // primitive edit (loading a project) marks them itself.
    // The need counters follow the edits.
    void MarkEditsChanged();
    void MarkEditsSaved() { savedRevision_ = state_.Revision; }

    // Logs the picture's offset and length.
    void ShowImageAddress(int index);

    // Undo and redo: each moves the given number of steps (as far as there are any) and
    // returns whether it moved at all. Opening another firmware clears the history.
    const EditHistory& History() const { return history_; }
    bool Undo(int steps = 1);
    bool Redo(int steps = 1);
    // Forgets every step; the edits stay as they are.
    void ClearHistory() { history_.Clear(); }
    // Opens one undoable step named after the command (e.g. "delete 3 images"): made at
    // a command's start, it records the state from before the command once the command
    // has changed anything.
    HistoryStep RecordStep(StepName name) { return HistoryStep(history_, state_, std::move(name)); }

    // Free space (FreeSpace.cpp): the free blocks rebuilt from the flags of the working table
    // and normalised, and logged.
    void RebuildFreeBlocks();
    // The blocks the changed records of `working` free, as RebuildFreeBlocks makes them
    // before they are normalised.
    TBlockArray FreedBlocks(const TimArray& working);
    void LogFreeSpace();

    // The readable name of a picture Name when names are on and known, else empty.
    QString ReadableName(const QString& name) const;
    // Picture `index` as messages name it: "ID (readable name)", or the id alone.
    QString PictureLabel(int index) const;

    // The pictures by their ids and readable names.
    const PictureLookup& Lookup() const { return lookup_; }
    // The first picture with this Name, or -1: the picture of a list row.
    int FindImageByName(const QString& name) const { return lookup_.FirstWithId(name); }

    int ImageCount() const { return static_cast<int>(originals_.size()); }
    // The table that shows the edit state: the working one once it exists.
    const TimArray& ShownImages() const { return state_.WorkingImages.empty() ? originals_ : state_.WorkingImages; }

private:
    PictureLookup lookup_;          // made with the table and its names
    QSet<QString> toolNotesLogged_; // the picture tools' notes already in the log
    EditHistory history_;

    // Deletes working picture i and every picture that shares its original entry: the
    // empty 1 x 1 entry, pointing at the shared deleted entry once there is one; the first
    // deleted picture becomes the shared deleted picture.
    void DeleteEntry(int index);
    // The record of a picture of original entry `origOffset` linked to the entry that
    // `target` uses: a copy of target's record carrying a copy of the firmware's bytes there.
    TfnImage LinkRecord(const TfnImage& target, std::int32_t origOffset) const;
    // The need counters of the edits as they stand: every new entry waiting to be placed,
    // once.
    void CountWaitingEntries();

    // An edit of another picture that an edit of one picture of the same original entry may
    // take the place of, as it stood before: the sharer holding it and the picture it was
    // made through.
    struct SharedEdit {
        int sharer;
        int source;
        bool deleted;
        QByteArray newData;
    };
    // The edits the original entry of `index` holds that were made through other pictures
    // (not through those of `sameCommand`), one for each such picture.
    std::vector<SharedEdit> EditsThroughSharers(int index, const std::vector<int>& sameCommand = {}) const;
    // The lines that name each of `before` that the edit of `index` has changed.
    QStringList ReplacedEditLines(int index, const std::vector<SharedEdit>& before) const;
    // Copies the record to each of `pictures`, which keep their own names.
    void CopyToPictures(const TfnImage& record, const std::vector<int>& pictures);

    // Changed working records counted in table order, stopping once more than one.
    int CountChangedUpTo2() const;
    bool SharesEntryWithGlobalDeleted(std::int32_t origOffset) const;
    // Every working record whose OrigOffset is the record's takes it (TakeRecord).
    void CopyToSharers(const TfnImage& record);
    // Ends the shared deleted picture when `origOffset` is its entry and it is the only
    // edit; refused while other edits exist.
    std::optional<Notice> ReleaseGlobalDeleted(std::int32_t origOffset, int changedCount);
    // Gives every picture of one original entry its original record back, within the rule
    // above.
    std::optional<Notice> UndoChangeOfEntry(std::int32_t origOffset, int changedCount);
    Host* host_;
    FirmwareBuffer buffer_;
    QString firmwareFileName_;
    TImageTableInfo tableInfo_;
    TimArray originals_;
    QStringList imageNames_;
    std::optional<TNamesMap> namesMap_;
    std::int64_t namesTableStart_ = -1;
    int namesFound_ = 0;
    int namesNotFound_ = 0;
    EditState state_;
    std::optional<std::int32_t> mostData_; // MostDataAnyEntryTakes, once found
    Revision savedRevision_ = 0;
    Revision lastRevision_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t tables_ = 0;
};

} // namespace glyphsmith
