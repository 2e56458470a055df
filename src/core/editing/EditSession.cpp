#include "EditSession.h"

#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"

namespace glyphsmith {

EditSession::EditSession(Host& host)
    : host_(&host)
{
    history_.changed_ = [this] { host_->HistoryChanged(); };
}

void EditSession::Reset()
{
    TableInfo = {};
    TableError.clear();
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

bool EditSession::HasUnsavedEdits() const { return EditValues::Revision != savedRevision_ && CountChangedUpTo2() > 0; }

void EditSession::CloseFirmware()
{
    Reset();
    buffer_.Release();
    host_->ImageTableChanged();
}

void EditSession::OpenFirmware(const QString& fileName)
{
    Reset();
    RebuildFreeBlocks();
    host_->BeginProcessing();
    FirmwareFileName = fileName;
    LoadFirmwareFile();
    if (!buffer_.empty()) {
        ReadImageTable();
        if (Options.UseNames)
            BuildNamesTable();
    }
    host_->EndProcessing();
}

void EditSession::LoadFirmwareFile() { glyphsmith::LoadFirmwareFile(FirmwareFileName, buffer_, *host_); }

void EditSession::ReadImageTable()
{
    ImageTableResult table = glyphsmith::ReadImageTable(buffer_.bytes());
    TableInfo = table.info;
    OriginalImages = std::move(table.images);
    ImageNameList = std::move(table.names);
    firstImageByName_.clear();
    for (auto i = static_cast<int>(ImageNameList.size()) - 1; i >= 0; --i)
        firstImageByName_.insert(ImageNameList[i].toUpper(), i);
    TableError = table.error;
    if (!table.error.isEmpty()) {
        host_->Log(table.error);
        host_->ShowMessage(Tr("Error"), table.error, MessageIcon::Warning);
    }
    host_->SetStatusText(1, ImagesFoundText(ImageNameList.size()));
    host_->ImageTableChanged();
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
