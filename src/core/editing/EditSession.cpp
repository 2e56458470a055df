/*
 * Holds one firmware with its image table, picture names and edits, and replaces the whole set
 * when another is opened. A file is first read and checked apart from the session; only then does
 * Reset empty the old tables and the new ones move in, with lookup and free blocks rebuilt from
 * them. Undo and redo trade snapshots of the edit state with the history, while a revision number
 * tells saved edits from unsaved.
 */
#include "EditSession.h"

#include "../base/Host.h"
#include "../base/Notice.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"

#include <QDir>

namespace glyphsmith {

EditSession::EditSession(Host& host)
    : host_(&host)
{
}

void EditSession::Reset()
{
    ++tables_;
    tableInfo_ = {};
    mostData_.reset();
    originals_.clear();
    state_.WorkingImages.clear();
    imageNames_.clear();
    ReleaseNames();
    lookup_ = {};
    state_.GlobalDeletedOffset = state_.GlobalDeletedIndex = -1;
    state_.NeedCount = state_.NeedBytes = state_.NeedLargest = 0;
    state_.FreeBlocks.clear();
    history_.Clear();
    // Nothing is edited, so nothing is unsaved.
    MarkEditsChanged();
    MarkEditsSaved();
}

void EditSession::MarkEditsChanged()
{
    // Numbered from lastRevision_, not from the current revision, which undo moves back. After
    // undoing from 5 to 4 the next edit gets 6; a second 5 could pass for the edits saved as 5.
    state_.Revision = ++lastRevision_;
    CountWaitingEntries();
    ++changes_;
}

// A differing revision is not enough: when every picture is back to its original there is nothing
// to lose.
bool EditSession::HasUnsavedEdits() const { return state_.Revision != savedRevision_ && CountChangedUpTo2() > 0; }

void EditSession::CloseFirmware()
{
    Reset();
    buffer_.Release();
}

Outcome EditSession::OpenFirmware(const QString& fileName)
{
    FirmwareRead read = ReadFirmware(fileName);
    Outcome outcome;
    if (read.refusal)
        outcome.Refuse(std::move(*read.refusal));
    else
        AdoptFirmware(std::move(*read.firmware));
    return outcome;
}

// Fills only a local CheckedFirmware, so a refusal leaves the session untouched. Exactly one half
// of the result is set, which OpenFirmware relies on when it dereferences.
FirmwareRead EditSession::ReadFirmware(const QString& fileName)
{
    CheckedFirmware firmware{fileName, {}, {}};
    if (std::optional<Notice> rejected = glyphsmith::LoadFirmwareFile(fileName, firmware.buffer, *host_))
        return {std::nullopt, std::move(rejected)};
    firmware.table = glyphsmith::ReadImageTable(firmware.buffer.bytes());
    if (!firmware.table.error.isEmpty()) {
        host_->Log(firmware.table.error);
        return {std::nullopt, Notice{NoticeKind::NoImageTable, Tr("Error"),
                                     firmware.table.error + QStringLiteral("\n\r") + QDir::toNativeSeparators(fileName),
                                     MessageIcon::Warning}};
    }
    return {std::move(firmware), std::nullopt};
}

void EditSession::AdoptFirmware(CheckedFirmware firmware)
{
    Reset();
    buffer_ = std::move(firmware.buffer);
    firmwareFileName_ = firmware.fileName;
    tableInfo_ = firmware.table.info;
    originals_ = RecordsOf(firmware.table.images);
    imageNames_ = std::move(firmware.table.names);
    lookup_ = PictureLookup(imageNames_, nullptr);
    RebuildFreeBlocks(); // no edits: no free blocks
    if (Options.UseNames)
        BuildNamesTable();
}

void EditSession::BuildNamesTable()
{
    std::optional<NamesTableResult> result
        = glyphsmith::BuildNamesTable(buffer_.bytes(), imageNames_, Options.NamesFile, *host_);
    // Runs whether or not a table was found, so a failed search leaves no old names. It also
    // resets the start and counts, so it must come before they are set below.
    ReleaseNames();
    if (result) {
        SetNamesMap(std::move(result->names));
        namesTableStart_ = result->start;
        namesFound_ = result->found;
        namesNotFound_ = result->notFound;
    }
}

void EditSession::SetNamesMap(TNamesMap names)
{
    namesMap_ = std::move(names);
    lookup_ = PictureLookup(imageNames_, &*namesMap_);
    ++changes_;
}

void EditSession::ReleaseNames()
{
    // The lookup was built with the address of this map, so it is replaced before the map goes.
    if (namesMap_)
        lookup_ = PictureLookup(imageNames_, nullptr);
    namesMap_.reset();
    namesTableStart_ = -1;
    namesFound_ = namesNotFound_ = 0;
    ++changes_;
}

std::shared_ptr<const PngPicture> EditSession::GetImagePicture(int index)
{
    return glyphsmith::GetImagePicture(buffer_.bytes(), tableInfo_.PicBase, originals_, index);
}

void EditSession::MeasureOriginal(int index) { MeasureImage(buffer_.bytes(), tableInfo_.PicBase, originals_, index); }

std::shared_ptr<const PngPicture> EditSession::GetWorkingImagePicture(int index)
{
    return glyphsmith::GetImagePicture(buffer_.bytes(), tableInfo_.PicBase, state_.WorkingImages, index);
}

std::shared_ptr<const PngPicture> EditSession::GetNewImagePicture(int index)
{
    return glyphsmith::GetNewImagePicture(state_.WorkingImages, index);
}

bool EditSession::Undo(int steps)
{
    bool moved = false;
    // Revision and need counters come back with the snapshot, so MarkEditsChanged must not be
    // called here: it would make a return to the saved state look unsaved. Asking for 5 steps with
    // 2 recorded moves 2 and returns true.
    for (int k = 0; k < steps && history_.CanUndo(); ++k, moved = true)
        history_.Undo(EditSnapshot::Capture(state_, history_.Latest())).RestoreInto(state_);
    if (moved)
        ++changes_;
    return moved;
}

bool EditSession::Redo(int steps)
{
    bool moved = false;
    for (int k = 0; k < steps && history_.CanRedo(); ++k, moved = true)
        history_.Redo(EditSnapshot::Capture(state_, history_.Latest())).RestoreInto(state_);
    if (moved)
        ++changes_;
    return moved;
}

QString EditSession::ReadableName(const QString& name) const
{
    if (!NamesOn())
        return {};
    return glyphsmith::ReadableName(*namesMap_, name);
}

QString EditSession::PictureLabel(int index) const
{
    const QString& name = originals_.at(static_cast<std::size_t>(index)).Name;
    const QString readable = ReadableName(name);
    // The two-argument arg fills both places in one pass, so a "%2" inside a name stays text.
    return readable.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, readable);
}

} // namespace glyphsmith
