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
    TableInfo = {};
    mostData_.reset();
    OriginalImages.clear();
    WorkingImages.clear();
    ImageNameList.clear();
    ReleaseNames();
    lookup_ = {};
    GlobalDeletedOffset = GlobalDeletedIndex = -1;
    NeedCount = NeedBytes = NeedLargest = 0;
    FreeBlocks.clear();
    history_.Clear();
    // Nothing is edited, so nothing is unsaved.
    MarkEditsChanged();
    MarkEditsSaved();
}

void EditSession::MarkEditsChanged()
{
    EditValues::Revision = ++lastRevision_;
    CountWaitingEntries();
    ++changes_;
}

bool EditSession::HasUnsavedEdits() const { return EditValues::Revision != savedRevision_ && CountChangedUpTo2() > 0; }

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
    FirmwareFileName = firmware.fileName;
    TableInfo = firmware.table.info;
    OriginalImages = RecordsOf(firmware.table.images);
    ImageNameList = std::move(firmware.table.names);
    lookup_ = PictureLookup(ImageNameList, nullptr);
    RebuildFreeBlocks(); // no edits: no free blocks
    if (Options.UseNames)
        BuildNamesTable();
}

void EditSession::BuildNamesTable()
{
    std::optional<NamesTableResult> result
        = glyphsmith::BuildNamesTable(buffer_.bytes(), ImageNameList, Options.NamesFile, *host_);
    ReleaseNames();
    if (result) {
        SetNamesMap(std::move(result->names));
        NamesTableStart = result->start;
        NamesFound = result->found;
        NamesNotFound = result->notFound;
    }
}

void EditSession::SetNamesMap(TNamesMap names)
{
    NamesMap = std::move(names);
    lookup_ = PictureLookup(ImageNameList, &*NamesMap);
    ++changes_;
}

void EditSession::ReleaseNames()
{
    if (NamesMap)
        lookup_ = PictureLookup(ImageNameList, nullptr);
    NamesMap.reset();
    NamesTableStart = -1;
    NamesFound = NamesNotFound = 0;
    ++changes_;
}

std::shared_ptr<const PngPicture> EditSession::GetImagePicture(int index)
{
    return glyphsmith::GetImagePicture(buffer_.bytes(), TableInfo.PicBase, OriginalImages, index);
}

std::shared_ptr<const PngPicture> EditSession::GetWorkingImagePicture(int index)
{
    return glyphsmith::GetImagePicture(buffer_.bytes(), TableInfo.PicBase, WorkingImages, index);
}

std::shared_ptr<const PngPicture> EditSession::GetNewImagePicture(int index)
{
    return glyphsmith::GetNewImagePicture(WorkingImages, index);
}

bool EditSession::Undo(int steps)
{
    bool moved = false;
    for (int k = 0; k < steps && history_.CanUndo(); ++k, moved = true)
        history_.Undo(EditSnapshot::Capture(*this, history_.Latest())).RestoreInto(*this);
    if (moved)
        ++changes_;
    return moved;
}

bool EditSession::Redo(int steps)
{
    bool moved = false;
    for (int k = 0; k < steps && history_.CanRedo(); ++k, moved = true)
        history_.Redo(EditSnapshot::Capture(*this, history_.Latest())).RestoreInto(*this);
    if (moved)
        ++changes_;
    return moved;
}

QString EditSession::ReadableName(const QString& name) const
{
    if (!NamesOn())
        return {};
    return glyphsmith::ReadableName(*NamesMap, name);
}

QString EditSession::PictureLabel(int index) const
{
    const QString& name = OriginalImages.at(static_cast<std::size_t>(index)).Name;
    const QString readable = ReadableName(name);
    return readable.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, readable);
}

} // namespace glyphsmith
