#pragma once

#include "../codec/PngPicture.h"
#include "../firmware/FirmwareBuffer.h"
#include "../firmware/ImageNames.h"
#include "../firmware/ImageTable.h"
#include "../formats/PatchLines.h"
#include "EditHistory.h"
#include "FreeBlocks.h"
#include "IconPack.h"
#include "PatchEdits.h"
#include "Replacement.h"

#include <QSet>
#include <optional>

namespace glyphsmith {

class Host;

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
    std::optional<QString> FirmwareVersion; // given for patches; otherwise guessed from the file name
    QString DownloadPage = QStringLiteral("https://glyphsmith.org/download"); // named when a project is too new
    bool MakePreview = true;                                                  // the preview picture beside a patch
};

// What the patch command left behind.
struct MakePatchResult {
    QString vkpFile;     // empty when no patch was written
    QString previewFile; // empty when no preview was written
    QString verifyError; // empty when the written patch was verified
};

// How a command prepares its replacement files: the options as it starts and the tools.
struct PreparationOptions {
    bool fixColors = true;       // "Fix colors and optimize image"
    std::optional<int> fitFloor; // "Reduce colors to fit" on: the lowest fit quality
    PictureToolPaths tools;
};

// Where a new entry for a picture goes, as the size rule judges it: the entry's kind and the
// most data bytes it may hold (nothing: any size, while the shared deleted picture stays).
struct ReplacementTarget {
    TImageKind kind = TImageKind::ikPng;
    std::optional<std::int32_t> sizeLimit;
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

// The editing state of one piece of work: the firmware, its image table, the edits and
// the space they free. Commands are its methods; whatever they must ask, show or log
// goes through the host. Every command that changes the edits is one step of the
// history, which undo and redo move along.
class EditSession : public EditState {
public:
    explicit EditSession(Host& host);

    Host& host() const { return *host_; }
    SessionOptions Options;

    // The firmware as loaded; read-only for everything.
    Bytes Firmware() const { return buffer_.bytes(); }
    std::int32_t FirmwareSize() const { return buffer_.size(); }
    std::uint32_t ImageBase() const { return buffer_.imageBase(); }
    QString FirmwareFileName;

    TImageTableInfo TableInfo;
    TimArray OriginalImages;
    QStringList ImageNameList;
    std::optional<TNamesMap> NamesMap;
    // Where the names table was found and how many pictures got names (-1: not searched
    // or not found).
    std::int64_t NamesTableStart = -1;
    int NamesFound = 0;
    int NamesNotFound = 0;

    // The edit state itself (WorkingImages, FreeBlocks, the need counters, the shared
    // deleted picture, the free-space line's colour) is the EditState this session is.
    bool HasGlobalDeletedPicture() const { return GlobalDeletedOffset != -1; }

    // Unsaved edits. Every command that changes the edits gives the session a new revision,
    // one never given before; a project saved or a verified patch marks the revision saved.
    // The revision is one of the edit values, so an undo step puts it back: undoing back to
    // what was saved counts as no edits.
    using Revision = std::uint64_t;
    Revision EditRevision() const { return EditValues::Revision; }
    void SetEditRevision(Revision revision) { EditValues::Revision = revision; }
    // Some picture is changed, and not as last saved: closing or opening other work loses it.
    bool HasUnsavedEdits() const;

    // Clears the tables, the names and every edit; the firmware stays loaded.
    void Reset();
    // Reset, and the firmware released too.
    void CloseFirmware();

    // The open command without its dialog: ReadFirmware, then AdoptFirmware. False when the
    // file was refused; the firmware, edits and history before then stay as they were, also
    // when it cannot be read (GlyphError).
    bool OpenFirmware(const QString& fileName);
    // The file read and its image table found, the session left as it is. Nothing, after a
    // warning that names the file, for a rejected MBN file or a firmware without a readable
    // image table; GlyphError, naming the file and the reason, when it cannot be read.
    std::optional<CheckedFirmware> ReadFirmware(const QString& fileName);
    // The checked firmware in place of everything before (Reset): its pictures listed and,
    // with "Use names" on, their names read.
    void AdoptFirmware(CheckedFirmware firmware);
    // Finds the names table and fills NamesMap (absent when it is not found).
    void BuildNamesTable();
    void ReleaseNames();

    // Decoded pictures: the original of picture i, the picture a working record's entry
    // in the firmware holds, and a changed record's new entry. Cached in the records.
    std::shared_ptr<const PngPicture> GetImagePicture(int index);
    std::shared_ptr<const PngPicture> GetWorkingImagePicture(int index);
    std::shared_ptr<const PngPicture> GetNewImagePicture(int index);
    // Drops the decoded original of picture i; its measure (Size, Width, Height) stays.
    // Commands that walk every picture use it, so they hold one picture at a time.
    void ForgetImagePicture(int index) { OriginalImages.at(static_cast<std::size_t>(index)).Picture.reset(); }

    // Makes working record i ready to be read or changed (see PrepareWorkingEntry in the
    // table's rules): the working table is created on first need.
    void PrepareWorkingEntry(int index);
    // Whether working record i is changed; false while there is no working table.
    bool IsChanged(int index) const;

    // Edit commands. Those that can refuse return false after telling the user why.
    // Replacing a picture is its preparation (PrepareReplacement) followed by ApplyReplacement.
    bool ReplaceImage(int index, const QString& pngFile);
    // What preparing `pngFile` for picture `index` depends on, as the editing state now
    // stands. Decodes the original, whose size the replacement needs, and makes the working
    // entry ready.
    ReplacementRequest ReplacementRequestFor(int index, const QString& pngFile, const PreparationOptions& options);
    // The session's options and tools, for a command that starts now.
    PreparationOptions CurrentPreparationOptions() const;
    // The entry a replacement of picture `index` makes and the size rule it must keep, as
    // the state now stands (the working entry made ready): the limit the preparation fits
    // into is the one ApplyReplacement checks.
    ReplacementTarget ReplacementTargetOf(int index) const;
    // The second half of a replacement, on the window's thread: the size rule, the new entry
    // for the picture and every picture sharing its entry, and the need counters. `prepared`
    // answers ReplacementRequestFor as the state now stands. Returns why it was refused, or
    // nothing; GlyphError when the file was no picture. The caller rebuilds the free blocks.
    std::optional<Refusal> ApplyReplacement(int index, const PreparedReplacement& prepared);
    // Replaces every picture the review will replace, in its order, as one command: the
    // files are prepared on worker threads while the window repaints, and each is applied as
    // ReplaceImage would, one by one. Refusals do not stop it; the host's stop request ends
    // it once the running tools are done. One box tells how it went.
    PackReplaceSummary ReplaceFromPack(const PackReview& review);
    void DeleteImages(const std::vector<SelectedRow>& selected, int rowCount);
    bool RestoreOriginal(int index);
    void ClearFirmware(); // "Restore RAW": every edit is discarded
    bool LinkImage(int index);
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
    HistoryStep RecordStep(StepName name) { return HistoryStep(history_, *this, std::move(name)); }

    // Free space: rebuilt from the flags of the working table, shown and logged.
    void RebuildFreeBlocks();
    void ShowFreeSpace();
    void LogFreeSpace();

    // VKP patches opened as edits. FindPatchEdits compares the firmware a patch leaves
    // (ApplyVkp over Firmware() and ImageBase()) with the loaded one picture by picture and
    // changes nothing of the edits; GlyphError when a picture the patch changes cannot be
    // read after it.
    PatchEdits FindPatchEdits(const PatchedFirmware& patched);
    // The open-patch command: reads the patch, applies it to a copy of the firmware, asks
    // before going on over lines whose old bytes differ, and makes the pictures it changes
    // the edits of this session, in place of the edits before, as one undoable step. Says
    // when there is nothing to open and when the patch changes bytes outside the pictures.
    // GlyphError for a patch that cannot be read or writes outside the firmware.
    OpenPatchOutcome OpenPatch(const QString& fileName);
    OpenPatchOutcome OpenPatchData(const QByteArray& file);

    // The new entries with their chosen places: the shared deleted entry first, then the
    // others by best fit. Empty when placement failed or there was nothing to place.
    TimArray PlaceNewData();
    // Places every new entry into the free blocks and returns the data lines of the
    // patched firmware; nothing when placement failed or there was nothing to place.
    std::optional<PatchLines> BuildPatchedFirmware();
    // From the offset table to the last byte of the entry furthest into the picture area.
    PatchRange FindPatchRange();

    // Project files (".imt"): the edits of this firmware, saved and loaded again.
    // SaveProject writes the file whole or not at all (GlyphError). LoadProject asks and
    // tells through the host and opens the project's firmware when none is open; it
    // returns false when the user declined or the file was refused. A load that fails
    // part-way leaves the editing state exactly as it was and raises GlyphError.
    void SaveProject(const QString& fileName);
    bool LoadProject(const QString& fileName);
    // LoadProject over the file's bytes.
    bool LoadProjectData(const QByteArray& file);

    // The patch commands; see MakePatchResult.
    MakePatchResult MakeVkpPatch();
    bool MakeRestorePatch();
    // The firmware version from the file name (the part before "_MAIN"), or asked for.
    std::optional<QString> GuessFirmwareVersion();
    // Every changed picture once, original above replacement; nothing when the user
    // declines a very large one.
    std::optional<PngPicture> BuildPreviewPicture();

    // The readable name of a picture Name when names are on and known, else empty.
    QString ReadableName(const QString& name) const;

    // The first picture with this Name (letter case ignored), or -1.
    int FindImageByName(const QString& name) const;

    int ImageCount() const { return static_cast<int>(OriginalImages.size()); }
    // The table that shows the edit state: the working one once it exists.
    const TimArray& ShownImages() const { return WorkingImages.empty() ? OriginalImages : WorkingImages; }

private:
    // Name in upper case -> the first picture with it; made with the table.
    QHash<QString, int> firstImageByName_;
    QSet<QString> toolNotesLogged_; // the picture tools' notes already in the log
    EditHistory history_;

    // The free-space line for the blocks as they are, in the colour the state holds.
    void ShowFreeSpaceLine();
    // After an undo or redo: the free-space line and the pictures shown again.
    void ShowRestoredState();
    // Deletes working picture i and every picture that shares its original entry: the
    // empty 1 x 1 entry, pointing at the shared deleted entry once there is one; the first
    // deleted picture becomes the shared deleted picture.
    void DeleteEntry(int index);
    // The record of a picture of original entry `origOffset` linked to the entry that
    // `target` uses: a copy of target's record carrying a copy of the firmware's bytes there.
    TfnImage LinkRecord(const TfnImage& target, std::int32_t origOffset) const;
    // A replacement made while the shared deleted picture exists waits to be placed.
    void CountWaitingReplacement(const TfnImage& record);
    // The edits a patch makes, in place of the edits before.
    void InstallPatchEdits(const PatchEdits& edits);

    // Changed working records counted in table order, stopping once more than one.
    int CountChangedUpTo2() const;
    bool SharesEntryWithGlobalDeleted(std::int32_t origOffset) const;
    // Every working record whose OrigOffset is the record's becomes a copy of it and keeps
    // its own Name; each picture's original is decoded first, so its entry's length is known.
    void CopyToSharers(const TfnImage& record);
    // Ends the shared deleted picture when `origOffset` is its entry and it is the only
    // edit; refused while other edits exist.
    std::optional<Refusal> ReleaseGlobalDeleted(std::int32_t origOffset, int changedCount);
    // Gives every picture of one original entry its original record back, within the rule
    // above.
    std::optional<Refusal> UndoChangeOfEntry(std::int32_t origOffset, int changedCount);
    // Shows a replacement whose colours were reduced to fit beside the original and asks
    // whether to take it.
    bool ConfirmFit(int index, const PreparedReplacement& prepared);
    // Shows the refusal, when there is one; true when there was.
    bool ShowRefusal(const std::optional<Refusal>& refusal);

    // The edits changed: a new revision. They were saved: the revision is the saved one.
    void EditsChanged() { EditValues::Revision = ++lastRevision_; }
    void EditsSaved() { savedRevision_ = EditValues::Revision; }

    Host* host_;
    FirmwareBuffer buffer_;
    Revision savedRevision_ = 0;
    Revision lastRevision_ = 0;
};

} // namespace glyphsmith
