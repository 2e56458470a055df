#include "EditSession.h"

#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"

#include <QDir>

namespace glyphsmith {

EditSession::EditSession(Host& host)
    : host_(&host)
{
    history_.changed_ = [this] { host_->HistoryChanged(); };
}

void EditSession::Reset()
{
    TableInfo = {};
    mostData_.reset();
    firstImageByName_.clear();
    OriginalImages.clear();
    WorkingImages.clear();
    ImageNameList.clear();
    ReleaseNames();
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
}

bool EditSession::HasUnsavedEdits() const { return EditValues::Revision != savedRevision_ && CountChangedUpTo2() > 0; }

void EditSession::CloseFirmware()
{
    Reset();
    buffer_.Release();
    host_->ImageTableChanged();
}

bool EditSession::OpenFirmware(const QString& fileName)
{
    BusyScope busy(*host_);
    std::optional<CheckedFirmware> firmware = ReadFirmware(fileName);
    if (!firmware)
        return false;
    AdoptFirmware(std::move(*firmware));
    return true;
}

std::optional<CheckedFirmware> EditSession::ReadFirmware(const QString& fileName)
{
    BusyScope busy(*host_);
    CheckedFirmware firmware{fileName, {}, {}};
    glyphsmith::LoadFirmwareFile(fileName, firmware.buffer, *host_);
    if (firmware.buffer.empty())
        return std::nullopt; // a rejected MBN file: its warning has said why
    firmware.table = glyphsmith::ReadImageTable(firmware.buffer.bytes());
    if (!firmware.table.error.isEmpty()) {
        host_->Log(firmware.table.error);
        busy.End();
        host_->ShowMessage(Tr("Error"),
                           firmware.table.error + QStringLiteral("\n\r") + QDir::toNativeSeparators(fileName),
                           MessageIcon::Warning);
        return std::nullopt;
    }
    return firmware;
}

void EditSession::AdoptFirmware(CheckedFirmware firmware)
{
    BusyScope busy(*host_);
    Reset();
    buffer_ = std::move(firmware.buffer);
    FirmwareFileName = firmware.fileName;
    TableInfo = firmware.table.info;
    OriginalImages = std::move(firmware.table.images);
    ImageNameList = std::move(firmware.table.names);
    for (auto i = static_cast<int>(ImageNameList.size()) - 1; i >= 0; --i)
        firstImageByName_.insert(ImageNameList[i].toUpper(), i);
    RebuildFreeBlocks(); // no edits: the free-space line is empty
    host_->SetStatusText(1, ImagesFoundText(ImageNameList.size()));
    host_->ImageTableChanged();
    if (Options.UseNames)
        BuildNamesTable();
}

void EditSession::BuildNamesTable()
{
    std::optional<NamesTableResult> result
        = glyphsmith::BuildNamesTable(buffer_.bytes(), OriginalImages, Options.NamesFile, *host_);
    ReleaseNames();
    if (result) {
        NamesMap = std::move(result->names);
        NamesTableStart = result->start;
        NamesFound = result->found;
        NamesNotFound = result->notFound;
    }
}

void EditSession::ReleaseNames()
{
    NamesMap.reset();
    NamesTableStart = -1;
    NamesFound = NamesNotFound = 0;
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
        ShowRestoredState();
    return moved;
}

bool EditSession::Redo(int steps)
{
    bool moved = false;
    for (int k = 0; k < steps && history_.CanRedo(); ++k, moved = true)
        history_.Redo(EditSnapshot::Capture(*this, history_.Latest())).RestoreInto(*this);
    if (moved)
        ShowRestoredState();
    return moved;
}

void EditSession::ShowRestoredState()
{
    ShowFreeSpaceLine();
    host_->PicturesChanged();
}

QString EditSession::ReadableName(const QString& name) const
{
    if (!Options.UseNames || !NamesMap)
        return {};
    return glyphsmith::ReadableName(*NamesMap, name);
}

QString EditSession::PictureLabel(int index) const
{
    const QString& name = OriginalImages.at(static_cast<std::size_t>(index)).Name;
    const QString readable = ReadableName(name);
    return readable.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, readable);
}

int EditSession::FindImageByName(const QString& name) const
{
    // Names are uppercase hexadecimal, so the name itself is tried before its upper case.
    const auto it = firstImageByName_.constFind(name);
    if (it != firstImageByName_.constEnd())
        return it.value();
    return firstImageByName_.value(name.toUpper(), -1);
}

} // namespace glyphsmith
