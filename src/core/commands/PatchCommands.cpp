// The patch commands: the VKP patch of every edit, with its preview beside it, and the
// restore patch that writes the original picture area back.
#include "PatchCommands.h"

#include "../base/CheckedSaveFile.h"
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/FileTypes.h"
#include "../base/HexText.h"
#include "../base/Host.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"
#include "../editing/LeaveOut.h"
#include "../editing/Placement.h"
#include "../editing/SpaceCheck.h"
#include "../formats/VkpFile.h"
#include "../formats/Windows1251.h"
#include "PatchPreview.h"
#include "PatchVerifier.h"

#include <QFileInfo>

#include <memory>

namespace glyphsmith {

namespace {

// PreparePatch refuses with this notice at two points: before placement when no picture is
// changed, and after it when the patched bytes turn out equal to the firmware's.
Notice NothingToWrite()
{
    return {NoticeKind::NothingToWrite, Tr("Nothing to write"),
            Tr("No images changed or images are equal!\r\nWill not create empty file"), MessageIcon::Warning};
}

// The version on a patch's first line is in the flashers' code page: what it lacks is logged.
void LogVersionCharacters(Host& host, const QString& version)
{
    // Only logged, never a refusal: a version with characters the code page lacks still gives a
    // patch.
    if (const QString lacking = Windows1251Lacks(version); !lacking.isEmpty())
        host.Log(QStringLiteral("The version text is written in Windows-1251, the code page of the patch, "
                                "which lacks %1: each is written as \"?\"")
                     .arg(lacking));
}

} // namespace

// Reads the session's free blocks as they stand, so they have to be rebuilt after the last change
// to an edit, as PreparePatch does. With no candidates it returns empty without a refusal; a
// shortage of space is reported through `said`.
TimArray PlaceNewData(EditSession& session, Outcome& said)
{
    Host& host = session.host();
    host.Log(QStringLiteral("--------------- Trying to place images ---------------"));
    TimArray candidates = PlacementCandidates(session.WorkingImages(), session.GlobalDeletedIndex());
    if (candidates.empty())
        return candidates;
    const PlacementOutcome outcome = PlaceCandidates(candidates, session.FreeBlocks(), host);
    // The shared deleted entry moves with its first placement, even when a later one fails.
    if (outcome.firstPlaced && session.HasGlobalDeletedPicture())
        session.MoveSharedDeletedEntry(outcome.firstOffset);
    if (!outcome.unplaced.empty()) {
        // Every picture that does not place, with what it lacks, and an edit to give up.
        QStringList lines{
            Tr("There is no enough free space to replace all images.\r\nEither cancel some of the "
               "replacements, or delete one or more images to get free space.")};
        lines += UnplacedLines(session, VerdictOf(session, outcome.unplaced));
        // The hint is added only when giving up a single replacement is enough to place the rest.
        if (const std::optional<int> giveUp = ReplacementToGiveUp(session))
            lines.append(Tr("Giving up the replacement of %1 places the others.").arg(session.PictureLabel(*giveUp)));
        // The notice can point at one picture only, so it takes the first that found no place; the
        // text lists them all.
        said.Refuse({NoticeKind::NotEnoughSpace, Tr("Not enough free blocks"), lines.join(QStringLiteral("\r\n")),
                     MessageIcon::Error, session.FindImageByName(outcome.unplaced.front().name)});
    }
    return candidates;
}

// Works on a copy of the firmware in a fixed order: offset table, zeroed free blocks, new entries.
// The data lines then come from comparing that copy with the untouched original. An offset or
// entry that would fall outside its bounds throws GlyphError instead of being written.
std::optional<PatchLines> BuildPatchedFirmware(EditSession& session, Outcome& said)
{
    Host& host = session.host();
    const TimArray placed = PlaceNewData(session, said);
    if (placed.empty())
        return std::nullopt;

    // Has to precede the table loop, which reads each picture's new offset from the working
    // images.
    session.TakePlaces(placed);

    const Bytes original = session.Firmware();
    std::vector<std::uint8_t> patched(original.begin(), original.end());
    // Called before each write into the copy, since the table, the blocks and the entries all get
    // their positions from computed offsets.
    const auto require = [&patched](std::int64_t pos, std::int64_t length) {
        if (!Fits(Bytes(patched.data(), patched.size()), pos, length))
            throw GlyphError(
                Tr("A new entry at %1 (%2 bytes) would lie outside the firmware").arg(Hex8(pos)).arg(length));
    };

    for (std::size_t i = 0; i < session.WorkingImages().size(); ++i) {
        const TfnImage& w = session.WorkingImages()[i];
        if (!w.Changed())
            continue;
        // A changed picture that kept its original offset needs no new table slot.
        if (w.Offset == session.OriginalImages()[i].Offset)
            continue;
        // A slot takes three bytes, so 0xFFFFFF is the largest offset it can hold; a larger one
        // would lose its top bits and point at another place.
        if (w.Offset < 0 || w.Offset > 0xFFFFFF)
            throw GlyphError(Tr("The place %1 of image %2 does not fit the offset table").arg(w.Offset).arg(w.Name));
        // Widened to 64 bits before multiplying and adding, so a bad table address reaches the
        // bounds check as it is instead of wrapping round.
        const std::int64_t slot = std::int64_t(session.TableInfo().OffsetTable) + kOffsetBytes * std::int64_t(i);
        require(slot, 3);
        // Lowest byte first: offset 0x012345 is stored as 45 23 01.
        patched[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(w.Offset);
        patched[static_cast<std::size_t>(slot + 1)] = static_cast<std::uint8_t>(w.Offset >> 8);
        patched[static_cast<std::size_t>(slot + 2)] = static_cast<std::uint8_t>(w.Offset >> 16);
    }
    const FirmwareLayout layout = session.Layout();
    // Zeroed before the new entries are copied in: those were placed in these blocks, and clearing
    // afterwards would wipe them.
    for (const TFreeBlock& b : session.FreeBlocks()) {
        const std::int64_t at = layout.PositionOf(PictureOffset{b.Offset}).value;
        require(at, b.Length);
        std::memset(patched.data() + at, 0, static_cast<std::size_t>(b.Length));
    }
    for (const TfnImage& p : placed) {
        const std::int64_t at = layout.PositionOf(PictureOffset{p.Offset}).value;
        require(at, p.NewData.size());
        std::memcpy(patched.data() + at, p.NewData.constData(), static_cast<std::size_t>(p.NewData.size()));
    }
    host.SetProgress(0);
    const PatchRange range = FindPatchRange(session);
    // The all-graphics option counts only while expert mode is on, even if it is still set from
    // before.
    return MakePatchLines(original, Bytes(patched.data(), patched.size()), range,
                          session.Options.ExpertMode && session.Options.AllGraphicsInVkp, host);
}

// Judged by the original offsets, not the edits, so the patch and the restore patch of one
// firmware cover the same range. Both ends are inclusive.
PatchRange FindPatchRange(EditSession& session)
{
    Host& host = session.host();
    ProgressSteps progress(host);
    std::size_t last = 0;
    // The comparison is strict, so of several pictures sharing the furthest entry the first is
    // kept; they start at the same place.
    for (std::size_t i = 0; i < session.OriginalImages().size(); ++i) {
        if (session.OriginalImages()[i].OrigOffset > session.OriginalImages()[last].OrigOffset)
            last = i;
        progress.Update(static_cast<qint64>(i) + 1, static_cast<qint64>(session.OriginalImages().size()));
    }
    PatchRange range;
    range.first = session.TableInfo().OffsetTable;
    // Without pictures there is no entry to measure, and index 0 would be out of range below; only
    // the start of the range is set.
    if (session.OriginalImages().empty())
        return range;
    // Only the entry's length is needed: measured as decoding would, without the pixels.
    session.MeasureOriginal(static_cast<int>(last));
    const TfnImage& l = session.OriginalImages()[last];
    const BufferPosition entry = session.Layout().PositionOf(PictureOffset{l.OrigOffset});
    // Minus one because the end is inclusive: an entry at 0x1000 with a 4-byte header and 16 bytes
    // of data ends at 0x1013.
    range.last = entry.value + KindOf(l.Kind).headerSize + l.Size - 1;
    return range;
}

// The folder is ignored, the match is case-sensitive and the first "_MAIN" counts:
// "AB_12_MAIN.bin" gives "AB_12". A name that starts with "_MAIN" gives an empty text, not
// nothing.
std::optional<QString> GuessFirmwareVersion(const QString& firmwareFile)
{
    const QString name = QFileInfo(firmwareFile).fileName();
    const qsizetype main = name.indexOf(QLatin1String("_MAIN"));
    if (main < 0)
        return std::nullopt;
    return name.left(main);
}

// Changes the session as it goes: sharing pictures take records, free blocks are rebuilt and new
// places are taken. None of this is undone here when the result is a refusal.
PreparedPatch PreparePatch(EditSession& session)
{
    Host& host = session.host();
    PreparedPatch prepared;
    host.SetStep(Tr("Generating patch..."));
    bool anyChanged = false;
    for (std::size_t i = 0; i < session.WorkingImages().size() && !anyChanged; ++i)
        anyChanged = session.IsChanged(static_cast<int>(i));
    if (!anyChanged) {
        prepared.Refuse(NothingToWrite());
        return prepared;
    }
    // Pictures of one original entry follow the first of them that was changed; one that
    // holds an edit of its own keeps it.
    for (const auto& [picture, source] : SharerCopies(session.WorkingImages()))
        session.TakeRecord(static_cast<int>(picture), session.WorkingImages()[source]);
    // Comes after the records are copied and before placement, so that the blocks match the edits
    // being placed.
    session.RebuildFreeBlocks();

    // `prepared` is itself the Outcome, so a refusal during placement lands directly in the
    // result.
    prepared.lines = BuildPatchedFirmware(session, prepared);
    // Edits can be marked changed and still produce identical bytes. The lines are dropped then,
    // because MakeVkpPatch decides by their presence whether to write.
    if (prepared.lines && prepared.lines->IsEmpty()) {
        prepared.lines.reset();
        prepared.Refuse(NothingToWrite());
    }
    return prepared;
}

// The order is what protects the files: write and verify the patch, put the preview in place,
// commit the patch, remove a stale preview, and only then mark the edits saved.
PatchMade WriteVkpPatch(EditSession& session, const PatchLines& lines, const PatchRequest& request)
{
    Host& host = session.host();
    PatchMade made;
    LogVersionCharacters(host, request.version);
    host.Log(QStringLiteral("Patch addresses from image base %1").arg(Hex8(session.ImageBase())));
    // What gets flashed is checked as the file holds it, before it is committed: a patch
    // that fails is never left under the chosen name, and an older file there stays as it
    // was.
    CheckedSaveFile patch(request.target);
    PatchVerifier verifier(session);
    const QString verifyError
        = WriteVkpText(patch, VkpPatchHeader(request.version, session.ImageBase()), lines, host, &verifier);
    // Returning here leaves the save file uncommitted.
    if (!verifyError.isEmpty()) {
        made.Refuse({NoticeKind::VerifyFailed, Tr("Patch verification failed"),
                     Tr("The patch does not give the expected firmware: %1.\r\nNothing was written.").arg(verifyError),
                     MessageIcon::Error});
        return made;
    }
    int changed = 0;
    for (std::size_t i = 0; i < session.WorkingImages().size(); ++i)
        changed += session.IsChanged(static_cast<int>(i)) ? 1 : 0;
    host.Log(QStringLiteral("Patch verified: %1 %2 changed").arg(changed).arg(changed == 1 ? "image" : "images"));

    // The preview goes in place first and is taken away again when the patch cannot be: a
    // patch never stands beside another patch's preview. A preview that cannot be made is
    // said; one that cannot be written fails the command, as the patch would.
    const QString previewFile = PreviewFileOf(request.target);
    std::unique_ptr<CheckedSaveFile> preview;
    bool previewFailed = false;
    // A very large preview is made only if the request allows it; for other sizes the option alone
    // decides.
    if (session.Options.MakePreview && (request.largePreview || !LargePreviewQuestion(session))) {
        host.SetStep(Tr("Generating preview..."));
        host.ProcessEvents();
        QByteArray png;
        // Only the building of the picture is guarded. Writing and committing it stay outside, so
        // their errors leave the command before the patch is committed.
        try {
            png = BuildPreviewPicture(session).Save();
        } catch (const std::exception&) {
            previewFailed = true;
        }
        if (!png.isEmpty()) {
            preview = std::make_unique<CheckedSaveFile>(previewFile);
            preview->Write(png);
            preview->Commit();
        }
    }
    // Catches everything because the preview has to go whatever the failure was; the error is then
    // passed on unchanged.
    try {
        patch.Commit();
    } catch (...) {
        if (preview)
            RemoveFile(previewFile);
        throw;
    }
    // With no new preview, one left by an earlier patch of this name would show the wrong
    // pictures. It is removed only once the new patch is in place.
    if (!preview)
        RemoveFile(previewFile);
    made.vkpFile = request.target;
    made.previewFile = preview ? previewFile : QString();
    // After the commit, so that a failed write leaves the edits counted as unsaved.
    session.MarkEditsSaved();
    // Told, not refused: the patch is already written and stands without its preview.
    if (previewFailed)
        made.Tell({NoticeKind::PreviewFailed, QStringLiteral("Cannot generate preview"),
                   QStringLiteral("Cannot generate patch preview image, maybe you have replaced too many "
                                  "images\r\nHowever, the .vkp should be ok!"),
                   MessageIcon::Warning});
    return made;
}

PatchMade MakeVkpPatch(EditSession& session, const PatchRequest& request)
{
    PreparedPatch prepared = PreparePatch(session);
    if (!prepared.lines) {
        PatchMade made;
        // The two results share only their Outcome base, so just that part is moved across; the
        // file names stay empty, which tells the caller that nothing was written.
        static_cast<Outcome&>(made) = std::move(prepared);
        return made;
    }
    return WriteVkpPatch(session, *prepared.lines, request);
}

// Takes its bytes from the loaded firmware and its range from the original pictures, so pending
// edits do not affect it, and they are not marked saved.
bool MakeRestorePatch(EditSession& session, const QString& version, const QString& target)
{
    Host& host = session.host();
    // Checked before FindPatchRange, which can give no end of range without pictures.
    if (session.OriginalImages().empty())
        return false;
    host.SetStep(Tr("Generating patch..."));
    host.ProcessEvents();
    host.Log(QStringLiteral("-------------- Generating restore patch --------------"));
    host.Log(QStringLiteral("Table start: ") + Hex8(session.TableInfo().OffsetTable));
    const PatchRange range = FindPatchRange(session);
    host.Log(QStringLiteral("Last image end: ") + Hex8(range.last));
    // Every byte of the range goes into the file: the lines are made as it is written.
    const RestoreLines lines(session.Firmware(), range);
    LogVersionCharacters(host, version);
    host.SetStep(Tr("Saving..."));
    host.ProcessEvents();
    host.Log(QStringLiteral("Patch addresses from image base %1").arg(Hex8(session.ImageBase())));
    CheckedSaveFile file(target);
    WriteVkpText(file, RestorePatchHeader(version, session.ImageBase()), lines, host);
    file.Commit();
    return true;
}

} // namespace glyphsmith
