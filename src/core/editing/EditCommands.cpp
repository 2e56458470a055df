// Deleting, restoring and linking pictures, discarding every edit, and the free-space
// accounting that follows them.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "EditSession.h"
#include "SpaceCheck.h"

#include <QRegularExpression>

#include <optional>
#include <variant>

namespace glyphsmith {

namespace {

// The new entry of every deleted picture: an empty 1 x 1 packed picture.
QByteArray EmptyPictureData() { return PackPicture(PngPicture::Blank(kColorTypeRgba, 1, 1)); }

} // namespace

void EditSession::PrepareWorkingEntry(int index)
{
    if (WorkingImages.empty()) {
        WorkingImages = OriginalImages;
        return;
    }
    GetImagePicture(index);
    auto& working = WorkingImages.at(static_cast<std::size_t>(index));
    if (working.NewSize == -1) // copied before the original was decoded
        working = OriginalImages.at(static_cast<std::size_t>(index));
}

bool EditSession::IsChanged(int index) const
{
    if (WorkingImages.empty())
        return false;
    const TfnImage& w = WorkingImages.at(static_cast<std::size_t>(index));
    return w.Deleted || w.Replaced;
}

int EditSession::CountChangedUpTo2() const
{
    int count = 0;
    for (const TfnImage& w : WorkingImages)
        if ((w.Deleted || w.Replaced) && ++count > 1)
            break;
    return count;
}

bool EditSession::SharesEntryWithGlobalDeleted(std::int32_t origOffset) const
{
    return HasGlobalDeletedPicture()
           && origOffset == OriginalImages.at(static_cast<std::size_t>(GlobalDeletedIndex)).OrigOffset;
}

std::int32_t EditSession::SharedDeletedAfterReplacing(int index) const
{
    const std::int32_t origin = OriginalImages.at(static_cast<std::size_t>(index)).OrigOffset;
    if (!SharesEntryWithGlobalDeleted(origin))
        return GlobalDeletedIndex;
    // Every deleted picture points at the same empty entry: any other one can hold it.
    for (std::size_t k = 0; k < WorkingImages.size(); ++k)
        if (WorkingImages[k].Deleted && WorkingImages[k].OrigOffset != origin)
            return static_cast<std::int32_t>(k);
    return -1;
}

void EditSession::CopyToSharers(const TfnImage& record)
{
    for (std::size_t k = 0; k < WorkingImages.size(); ++k)
        if (WorkingImages[k].OrigOffset == record.OrigOffset)
            TakeRecord(static_cast<int>(k), record);
}

void EditSession::TakeRecord(int index, const TfnImage& record)
{
    GetImagePicture(index);
    TfnImage& w = WorkingImages.at(static_cast<std::size_t>(index));
    const QString ownName = w.Name;
    w = record;
    w.Name = ownName.left(10);
}

std::optional<Refusal> EditSession::ReleaseGlobalDeleted(std::int32_t origOffset, int changedCount)
{
    if (!SharesEntryWithGlobalDeleted(origOffset))
        return std::nullopt;
    if (changedCount > 1)
        return Refusal{Tr("Cannot restore"),
                       Tr("This image is used as global deleted picture and can be restored only via full undo"),
                       MessageIcon::Warning};
    GlobalDeletedOffset = GlobalDeletedIndex = -1;
    return std::nullopt;
}

std::optional<Refusal> EditSession::UndoChangeOfEntry(std::int32_t origOffset, int changedCount)
{
    for (std::size_t k = 0; k < OriginalImages.size(); ++k) {
        if (OriginalImages[k].OrigOffset != origOffset)
            continue;
        if (std::optional<Refusal> refusal = ReleaseGlobalDeleted(origOffset, changedCount))
            return refusal;
        GetImagePicture(static_cast<int>(k));
        WorkingImages[k] = OriginalImages[k];
    }
    return std::nullopt;
}

void EditSession::DeleteEntry(int index)
{
    GetImagePicture(index);
    TfnImage r = WorkingImages.at(static_cast<std::size_t>(index));
    r.Kind = TImageKind::ikPacked;
    r.Fit.reset();
    if (HasGlobalDeletedPicture())
        r.Offset = GlobalDeletedOffset;
    const QByteArray data = EmptyPictureData();
    r.Deleted = r.Replaced = true;
    r.EditSource = index;
    r.Width = r.Height = 1;
    BuildImageEntry(r, data, Firmware(), TableInfo.PicBase);
    r.Picture.reset();
    if (!HasGlobalDeletedPicture()) {
        GlobalDeletedOffset = r.Offset;
        GlobalDeletedIndex = index;
    }
    CopyToSharers(r);
}

void EditSession::DeleteImages(const std::vector<SelectedRow>& selected, int rowCount)
{
    // Black-and-white pictures are never deleted.
    std::vector<SelectedRow> deletable;
    for (const SelectedRow& s : selected)
        if (KindOf(OriginalImages.at(static_cast<std::size_t>(s.image)).Kind).deletable)
            deletable.push_back(s);
    const auto step = RecordStep(
        [count = deletable.size(),
         name = deletable.size() == 1 ? OriginalImages[static_cast<std::size_t>(deletable[0].image)].Name : QString()] {
            return count == 1 ? Tr("delete image %1").arg(name)
                              : TrN("delete %1 image", "delete %1 images", static_cast<qint64>(count)).arg(count);
        });
    if (WorkingImages.empty())
        WorkingImages = OriginalImages;
    else
        for (const SelectedRow& s : selected)
            PrepareWorkingEntry(s.image);

    BusyScope busy(*host_);
    host_->SetStatusText(0, Tr("Deleting images..."));
    host_->ProcessEvents();
    ProgressSteps progress(*host_);
    // Pictures of one entry selected together are deleted together: only edits made
    // through pictures outside the selection can be replaced.
    std::vector<int> selectedImages;
    selectedImages.reserve(selected.size());
    for (const SelectedRow& s : selected)
        selectedImages.push_back(s.image);
    QStringList replaced;
    for (const SelectedRow& s : selected) {
        if (!KindOf(WorkingImages.at(static_cast<std::size_t>(s.image)).Kind).deletable)
            continue;
        progress.Update(s.row, rowCount);
        const std::vector<SharedEdit> before = EditsThroughSharers(s.image, selectedImages);
        DeleteEntry(s.image);
        replaced += ReplacedEditLines(s.image, before);
        MarkEditsChanged();
        host_->PicturesChanged();
    }
    RebuildFreeBlocks();
    busy.End();
    ShowReplacedEdits(replaced);
    // What the selection held that cannot be deleted is said, not passed over.
    if (const auto kept = static_cast<qint64>(selected.size() - deletable.size()); kept > 0) {
        host_->ShowMessage(Tr("Delete image"),
                           TrN("%1 black-and-white picture of the selection was not deleted: such pictures cannot "
                               "be deleted.",
                               "%1 black-and-white pictures of the selection were not deleted: such pictures cannot "
                               "be deleted.",
                               kept)
                               .arg(kept),
                           MessageIcon::Warning);
    }
}

bool EditSession::RestoreOriginal(int index)
{
    if (index < 0 || WorkingImages.empty())
        return true;
    const auto step = RecordStep(
        [name = OriginalImages.at(static_cast<std::size_t>(index)).Name] { return Tr("restore image %1").arg(name); });
    const int changed = CountChangedUpTo2();
    const bool wasChanged = IsChanged(index);
    const std::vector<SharedEdit> before = EditsThroughSharers(index);
    if (ShowRefusal(*host_, UndoChangeOfEntry(OriginalImages.at(static_cast<std::size_t>(index)).OrigOffset, changed)))
        return false;
    if (wasChanged)
        MarkEditsChanged();
    RebuildFreeBlocks();
    host_->PicturesChanged();
    ShowReplacedEdits(ReplacedEditLines(index, before));
    return true;
}

void EditSession::ClearFirmware()
{
    const auto step = RecordStep([] { return Tr("restore RAW"); });
    const bool anyChanged = CountChangedUpTo2() > 0;
    WorkingImages.clear();
    FreeBlocks.clear();
    GlobalDeletedOffset = GlobalDeletedIndex = -1;
    NeedCount = NeedBytes = NeedLargest = 0;
    if (anyChanged)
        MarkEditsChanged();
    RebuildFreeBlocks();
    host_->PicturesChanged();
}

bool EditSession::LinkImage(int index)
{
    if (index < 0 || index >= ImageNameList.size())
        return true;
    const auto b = static_cast<std::size_t>(index);
    const auto step = RecordStep([name = OriginalImages[b].Name] { return Tr("link image %1").arg(name); });
    if (WorkingImages.empty())
        WorkingImages = OriginalImages;
    GetImagePicture(index);

    // The three places a number may name, as the prompt says them.
    const std::optional<QString> text
        = host_->InputText(Tr("Enter address"),
                           Tr("Enter where the image to link to lies, in hexadecimal (\"0x\" in front or not):\n\r"
                              "- a phone address, %1 or above;\n\r"
                              "- a position in the firmware file, as \"Image address\" shows it;\n\r"
                              "- an offset from the picture base, as the offset table holds it.")
                               .arg(Hex8(ImageBase())),
                           Hex6(OriginalImages[b].Offset));
    if (!text)
        return true;
    // Hexadecimal digits only, "0x" in front or not: no sign, nothing between them.
    QString digits = text->trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    static const QRegularExpression plainHex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!plainHex.match(digits).hasMatch())
        throw GlyphError(Tr("'%1' is not a valid hexadecimal number").arg(*text));
    const auto number = static_cast<std::uint32_t>(digits.toULongLong(nullptr, 16));

    // The offset the number names, and a line that says how it was read. The offset table
    // holds offsets from the picture base, the panel shows the entry's position in the
    // firmware file, and patches for flashers speak of phone addresses: each is taken.
    const FirmwareLayout layout = Layout();
    const auto pictureAt = [this](const std::optional<PictureOffset>& offset) {
        for (std::size_t t = 0; offset && t < WorkingImages.size(); ++t)
            if (WorkingImages[t].Offset == offset->value)
                return static_cast<int>(t);
        return -1;
    };
    int target = -1;
    QString meaning;
    if (const auto typed = layout.Typed(number); const auto* address = std::get_if<PhoneAddress>(&typed)) {
        const std::optional<PictureOffset> offset = layout.OffsetOf(*address);
        target = pictureAt(offset);
        meaning = offset ? Tr("%1 is a phone address: picture offset %2").arg(address->Text(), offset->Text())
                         : Tr("%1 is a phone address outside the picture area").arg(address->Text());
    } else {
        const PictureOffset offset = std::get<PictureOffset>(typed);
        const BufferPosition position{number};
        const std::optional<PictureOffset> positionOffset = layout.OffsetOf(position);
        target = pictureAt(offset);
        if (target < 0 && pictureAt(positionOffset) >= 0) {
            target = pictureAt(positionOffset);
            meaning = Tr("%1 is a position in the firmware file: picture offset %2")
                          .arg(position.Text(), positionOffset->Text());
        } else {
            meaning = Tr("%1 is an offset from the picture base: phone address %2")
                          .arg(offset.Text(), layout.AddressOf(offset).Text());
        }
    }
    host_->Log(Tr("Link image %1: %2").arg(OriginalImages[b].Name, meaning));

    bool linked = false;
    QStringList replaced;
    if (target < 0) {
        host_->ShowMessage(Tr("Error"),
                           Tr("There is no image at address you entered") + QStringLiteral("\n\r") + meaning,
                           MessageIcon::Error);
    } else if (IsChanged(target) || !KindOf(WorkingImages[static_cast<std::size_t>(target)].Kind).decodable) {
        // A changed picture's entry in the firmware is no longer what it shows, and an entry
        // of unknown form has no known length: neither can be copied.
        host_->ShowMessage(Tr("Error"),
                           Tr("The image at this address is changed or of unknown kind and cannot be linked to; "
                              "restore it first"),
                           MessageIcon::Error);
    } else if (!ShowRefusal(*host_, ReleaseGlobalDeleted(OriginalImages[b].OrigOffset, CountChangedUpTo2()))) {
        // The shared deleted picture linked elsewhere is deleted no longer: like restoring or
        // replacing it, that ends it, and only while it is the one edit.
        GetWorkingImagePicture(target);
        const std::vector<SharedEdit> before = EditsThroughSharers(index);
        TfnImage link = LinkRecord(WorkingImages[static_cast<std::size_t>(target)], OriginalImages[b].OrigOffset);
        link.EditSource = index;
        CopyToSharers(link);
        MarkEditsChanged();
        linked = true;
        replaced = ReplacedEditLines(index, before);
    }
    host_->PicturesChanged();
    ShowReplacedEdits(replaced);
    return linked;
}

TfnImage EditSession::LinkRecord(const TfnImage& target, std::int32_t origOffset) const
{
    TfnImage link = target;
    link.Fit.reset(); // it points at the bytes the firmware holds there
    link.OrigOffset = origOffset;
    link.Replaced = true;
    link.Picture.reset();
    // The copy always takes Size + 12 bytes, whatever the target's kind.
    const FirmwareLayout layout = Layout();
    const BufferPosition entry = layout.PositionOf(PictureOffset{link.Offset});
    const std::int64_t length = std::int64_t(link.Size) + kEntryHeaderSize;
    if (!layout.Contains(entry, length))
        throw GlyphError(Tr("The entry at %1 lies outside the firmware").arg(entry.Text()));
    link.NewData
        = QByteArray(reinterpret_cast<const char*>(Firmware().data() + entry.value), static_cast<qsizetype>(length));
    return link;
}

void EditSession::ShowImageAddress(int index)
{
    if (index < 0 || index >= ImageNameList.size())
        return;
    const TfnImage& p = OriginalImages.at(static_cast<std::size_t>(index));
    host_->Log(QStringLiteral("Image %1: offset=%2; length=%3 bytes").arg(p.Name, Hex6(p.Offset)).arg(p.Size));
}

TBlockArray EditSession::FreedBlocks(const TimArray& working)
{
    TBlockArray blocks;
    for (std::size_t i = 0; i < working.size(); ++i) {
        if (!working[i].Deleted && !working[i].Replaced)
            continue;
        // A freed entry's length must be known whatever happens to have been decoded: a
        // record still at Size -1 would free 10 bytes, and duplicate removal could keep that
        // block in place of the real one.
        if (OriginalImages[i].Size < 0 && KindOf(OriginalImages[i].Kind).decodable)
            MeasureImage(Firmware(), TableInfo.PicBase, OriginalImages, static_cast<int>(i));
        blocks.push_back({OriginalImages[i].Offset, FreedLength(OriginalImages[i]), 0});
    }
    return blocks;
}

void EditSession::RebuildFreeBlocks()
{
    FreeBlocks = FreedBlocks(WorkingImages);
    ShowFreeSpace();
}

void EditSession::ShowFreeSpace()
{
    NormalizeFreeBlocks(FreeBlocks);
    ShowFreeSpaceLine();
}

void EditSession::ShowFreeSpaceLine()
{
    if (FreeBlocks.empty()) {
        host_->ShowFreeSpace(QString(), FreeSpaceRed);
        return;
    }
    // Red, and the line that says what is missing, when a patch would not place the edits.
    const SpaceVerdict verdict = CheckSpace(*this);
    FreeSpaceRed = !verdict.Places();
    QString text = FreeSpaceStatistics(FreeBlocks, NeedCount, NeedBytes);
    if (!verdict.Places())
        text += QStringLiteral("\n\r") + ShortOfSpaceText(*this, verdict);
    host_->ShowFreeSpace(text, FreeSpaceRed);
}

void EditSession::LogFreeSpace()
{
    SortBlocksByOffset(FreeBlocks);
    for (const QString& line : FreeSpaceLogLines(FreeBlocks))
        host_->Log(line);
}

} // namespace glyphsmith
