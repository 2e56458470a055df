// Deleting, restoring and linking pictures, and discarding every edit.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/HexText.h"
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

// Makes the working record of `index` ready to edit. The working table is either empty, meaning
// every picture is as in the firmware, or holds one record for each of `originals_`, so the first
// edit copies the whole table and later ones refresh at most this one record.
void EditSession::PrepareWorkingEntry(int index)
{
    if (state_.WorkingImages.empty()) {
        state_.WorkingImages = originals_;
        return;
    }
    // Called before the check below, so that a copy still marked -1 is replaced from an original
    // that has been decoded by then.
    GetImagePicture(index);
    auto& working = state_.WorkingImages.at(static_cast<std::size_t>(index));
    if (working.NewSize == -1) // copied before the original was decoded
        working = originals_.at(static_cast<std::size_t>(index));
}

// An empty working table has no changed pictures, whatever the index; otherwise an index outside
// the table throws from at().
bool EditSession::IsChanged(int index) const
{
    if (state_.WorkingImages.empty())
        return false;
    const TfnImage& w = state_.WorkingImages.at(static_cast<std::size_t>(index));
    return w.Changed();
}

// Gives 0, 1 or 2, where 2 means "two or more": with five changed records the loop stops at the
// second. The callers ask only whether there is an edit at all and whether there is more than one.
int EditSession::CountChangedUpTo2() const
{
    int count = 0;
    for (const TfnImage& w : state_.WorkingImages)
        if (w.Changed() && ++count > 1)
            break;
    return count;
}

// Compares original offsets, not indexes, so every picture that shares the entry of the global
// deleted one matches too. The first test must stay first: without a global deleted picture the
// index is -1, and at() would throw on it.
bool EditSession::SharesEntryWithGlobalDeleted(std::int32_t origOffset) const
{
    return HasGlobalDeletedPicture()
           && origOffset == originals_.at(static_cast<std::size_t>(state_.GlobalDeletedIndex)).OrigOffset;
}

// Tells which picture would hold the shared empty entry once `index` is replaced, and changes
// nothing itself. Sharers of the same original entry are passed over because a replacement reaches
// them as well; -1 means that no other deleted picture is left to hold it.
std::int32_t EditSession::SharedDeletedAfterReplacing(int index) const
{
    const std::int32_t origin = originals_.at(static_cast<std::size_t>(index)).OrigOffset;
    if (!SharesEntryWithGlobalDeleted(origin))
        return state_.GlobalDeletedIndex;
    // Every deleted picture points at the same empty entry: any other one can hold it.
    for (std::size_t k = 0; k < state_.WorkingImages.size(); ++k)
        if (state_.WorkingImages[k].Deleted() && state_.WorkingImages[k].OrigOffset != origin)
            return static_cast<std::int32_t>(k);
    return -1;
}

// Writes `record` to every picture of its original entry, the edited picture included. The
// pictures are found by `record.OrigOffset`, so that field must name the edited entry before the
// call.
void EditSession::CopyToSharers(const TfnImage& record)
{
    for (std::size_t k = 0; k < state_.WorkingImages.size(); ++k)
        if (state_.WorkingImages[k].OrigOffset == record.OrigOffset)
            TakeRecord(static_cast<int>(k), record);
}

// The picture takes over everything from `record` but its name, which stays its own, cut to 10
// characters.
void EditSession::TakeRecord(int index, const TfnImage& record)
{
    GetImagePicture(index);
    TfnImage& w = state_.WorkingImages.at(static_cast<std::size_t>(index));
    const QString ownName = w.Name;
    w = record;
    w.Name = ownName.left(10);
}

// Returns nothing both when there was nothing to release and when the release was made; a notice
// means refusal, with the state untouched. `changedCount` has to be counted before the caller
// undoes or overwrites anything.
std::optional<Notice> EditSession::ReleaseGlobalDeleted(std::int32_t origOffset, int changedCount)
{
    if (!SharesEntryWithGlobalDeleted(origOffset))
        return std::nullopt;
    // Other deleted pictures may point at the same empty entry, since DeleteEntry reuses its
    // offset. With a count of 1 the shared picture is the one edit and can go; with 2 it has to
    // stay.
    if (changedCount > 1)
        return Notice{NoticeKind::GlobalDeletedInUse, Tr("Cannot restore"),
                      Tr("This image is used as global deleted picture and can be restored only via full undo"),
                      MessageIcon::Warning, state_.GlobalDeletedIndex};
    // Offset and index are set and cleared as a pair; -1 stands for none.
    state_.GlobalDeletedOffset = state_.GlobalDeletedIndex = -1;
    return std::nullopt;
}

// Puts back every picture of the entry, not only the one asked for. A refusal can come only at the
// first match, before any record is put back, because a release there leaves nothing to refuse at
// later matches. The working table must be filled, as it is indexed without a check.
std::optional<Notice> EditSession::UndoChangeOfEntry(std::int32_t origOffset, int changedCount)
{
    for (std::size_t k = 0; k < originals_.size(); ++k) {
        if (originals_[k].OrigOffset != origOffset)
            continue;
        if (std::optional<Notice> refusal = ReleaseGlobalDeleted(origOffset, changedCount))
            return refusal;
        GetImagePicture(static_cast<int>(k));
        state_.WorkingImages[k] = originals_[k];
    }
    return std::nullopt;
}

// Gives the picture an empty entry and passes it on to all sharers. The first deletion stores the
// offset its entry ended up with; later ones start from that offset, so all deleted pictures point
// at one entry.
void EditSession::DeleteEntry(int index)
{
    GetImagePicture(index);
    // The work is done on a copy that reaches the table only through CopyToSharers at the end, so
    // a failure while building the entry leaves no half-made record behind.
    TfnImage r = state_.WorkingImages.at(static_cast<std::size_t>(index));
    r.Kind = TImageKind::ikPacked;
    r.Fit.reset();
    if (HasGlobalDeletedPicture())
        r.Offset = state_.GlobalDeletedOffset;
    const QByteArray data = EmptyPictureData();
    r.State = PictureState::Deleted;
    r.EditSource = index;
    r.Width = r.Height = 1;
    BuildImageEntry(r, data, Firmware(), tableInfo_.PicBase);
    // The copy still carries the picture decoded before the deletion; without the reset the
    // sharers would take it along.
    r.Picture.reset();
    if (!HasGlobalDeletedPicture()) {
        state_.GlobalDeletedOffset = r.Offset;
        state_.GlobalDeletedIndex = index;
    }
    CopyToSharers(r);
}

// Deletes what can be deleted of the selection and reports the rest. With three rows selected, one
// of them black-and-white, the step is named "delete 2 images" and the outcome carries a warning
// about one picture.
Outcome EditSession::DeleteImages(const std::vector<SelectedRow>& selected, int rowCount)
{
    // Black-and-white pictures are never deleted.
    std::vector<SelectedRow> deletable;
    // Only the first such picture is remembered, as the one the notice refers to.
    int kept = -1; // a picture of the selection that cannot be deleted
    for (const SelectedRow& s : selected) {
        if (KindOf(originals_.at(static_cast<std::size_t>(s.image)).Kind).deletable)
            deletable.push_back(s);
        else if (kept < 0)
            kept = s.image;
    }
    Outcome outcome;
    // What the selection held that cannot be deleted is said, not passed over; a selection
    // of nothing else is refused.
    const auto keptCount = static_cast<qint64>(selected.size() - deletable.size());
    // One wording serves both ends: the refusal when nothing can be deleted, and the remark after
    // a mixed selection was handled.
    const auto notDeleted = [&] {
        return Notice{NoticeKind::KindNotDeletable, Tr("Delete image"),
                      TrN("%1 black-and-white picture of the selection was not deleted: such pictures cannot be "
                          "deleted.",
                          "%1 black-and-white pictures of the selection were not deleted: such pictures cannot be "
                          "deleted.",
                          keptCount)
                          .arg(keptCount),
                      MessageIcon::Warning, kept};
    };
    // Refused before the step begins and before the working table is filled. An empty selection is
    // not refused here: it runs through without deleting anything.
    if (deletable.empty() && keptCount > 0) {
        outcome.Refuse(notDeleted());
        return outcome;
    }
    // Begun before the first change, so that it holds the state to go back to, and kept in a local
    // until the function is left. The name is captured by value because the text is made later,
    // each time it is shown.
    const auto step = RecordStep(
        [count = deletable.size(),
         name = deletable.size() == 1 ? originals_[static_cast<std::size_t>(deletable[0].image)].Name : QString()] {
            return count == 1 ? Tr("delete image %1").arg(name)
                              : TrN("delete %1 image", "delete %1 images", static_cast<qint64>(count)).arg(count);
        });
    if (state_.WorkingImages.empty())
        state_.WorkingImages = originals_;
    else
        for (const SelectedRow& s : selected)
            PrepareWorkingEntry(s.image);

    host_->SetStep(Tr("Deleting images..."));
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
        if (!KindOf(state_.WorkingImages.at(static_cast<std::size_t>(s.image)).Kind).deletable)
            continue;
        progress.Update(s.row, rowCount);
        // Must be read before DeleteEntry, which overwrites the records of the sharers; afterwards
        // their earlier edits could no longer be listed.
        const std::vector<SharedEdit> before = EditsThroughSharers(s.image, selectedImages);
        DeleteEntry(s.image);
        replaced += ReplacedEditLines(s.image, before);
        // Marked after each picture and not once at the end, so deletions already made count as
        // changes even if a later one throws.
        MarkEditsChanged();
        outcome.changed = true;
    }
    // Once for the whole selection, and still before the step ends, because the history compares
    // free blocks too.
    RebuildFreeBlocks();
    if (std::optional<Notice> replacedEdits = ReplacedEditsNotice(replaced))
        outcome.Tell(std::move(*replacedEdits));
    if (keptCount > 0)
        outcome.Tell(notDeleted());
    return outcome;
}

// Restores the entry of `index` and with it every picture that shares it. A negative index or an
// empty working table leaves nothing to restore, and no step is begun.
Outcome EditSession::RestoreOriginal(int index)
{
    Outcome outcome;
    if (index < 0 || state_.WorkingImages.empty())
        return outcome;
    const auto step = RecordStep(
        [name = originals_.at(static_cast<std::size_t>(index)).Name] { return Tr("restore image %1").arg(name); });
    // The count, the changed flag and the sharers' edits all describe the state before the undo,
    // which overwrites the records they are read from. Counted afterwards, the one remaining edit
    // would give 0 instead of 1.
    const int changed = CountChangedUpTo2();
    const bool wasChanged = IsChanged(index);
    const std::vector<SharedEdit> before = EditsThroughSharers(index);
    if (std::optional<Notice> refusal
        = UndoChangeOfEntry(originals_.at(static_cast<std::size_t>(index)).OrigOffset, changed)) {
        outcome.Refuse(std::move(*refusal));
        return outcome;
    }
    if (wasChanged) {
        MarkEditsChanged();
        outcome.changed = true;
    }
    RebuildFreeBlocks();
    if (std::optional<Notice> replacedEdits = ReplacedEditsNotice(ReplacedEditLines(index, before)))
        outcome.Tell(std::move(*replacedEdits));
    return outcome;
}

// Goes back to the empty working table, which stands for the unedited firmware, and resets the
// values that depend on edits. The step is begun first, so the discarded edits can be brought
// back.
Outcome EditSession::DiscardEdits()
{
    const auto step = RecordStep([] { return Tr("restore RAW"); });
    Outcome outcome;
    // Counted before the table is cleared; afterwards it would be 0 in every case.
    outcome.changed = CountChangedUpTo2() > 0;
    state_.WorkingImages.clear();
    state_.FreeBlocks.clear();
    state_.GlobalDeletedOffset = state_.GlobalDeletedIndex = -1;
    state_.NeedCount = state_.NeedBytes = state_.NeedLargest = 0;
    if (outcome.changed)
        MarkEditsChanged();
    RebuildFreeBlocks();
    return outcome;
}

// Makes a picture use an entry that the firmware already holds. The typed text is checked,
// resolved to a picture, and that picture tested; each refusal returns before any picture's record
// is overwritten by CopyToSharers.
Outcome EditSession::LinkImage(int index, const QString& address)
{
    Outcome outcome;
    if (index < 0 || index >= imageNames_.size())
        return outcome;
    const auto b = static_cast<std::size_t>(index);
    const auto step = RecordStep([name = originals_[b].Name] { return Tr("link image %1").arg(name); });
    if (state_.WorkingImages.empty())
        state_.WorkingImages = originals_;
    GetImagePicture(index);

    // Hexadecimal digits only, "0x" in front or not: no sign, nothing between them.
    QString digits = address.trimmed();
    // "0x1A2B" becomes "1A2B". A bare "0x" leaves an empty string, which the pattern below
    // rejects.
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // At most eight digits, so the largest value, FFFFFFFF, still fits the 32-bit number made from
    // it, and the conversion needs no check of its own.
    static const QRegularExpression plainHex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!plainHex.match(digits).hasMatch()) {
        outcome.Refuse({NoticeKind::NotAnAddress, Tr("Error"),
                        Tr("'%1' is not a valid hexadecimal number").arg(address), MessageIcon::Error, index});
        return outcome;
    }
    const auto number = static_cast<std::uint32_t>(digits.toULongLong(nullptr, 16));

    // The offset the number names, and a line that says how it was read. The offset table
    // holds offsets from the picture base, the panel shows the entry's position in the
    // firmware file, and patches for flashers speak of phone addresses: each is taken.
    const FirmwareLayout layout = Layout();
    // Searches the offsets as they stand now, edits included, and gives the first match. A missing
    // offset gives -1, so callers can pass the result of a failed conversion straight in.
    const auto pictureAt = [this](const std::optional<PictureOffset>& offset) {
        for (std::size_t t = 0; offset && t < state_.WorkingImages.size(); ++t)
            if (state_.WorkingImages[t].Offset == offset->value)
                return static_cast<int>(t);
        return -1;
    };
    int target = -1;
    QString meaning;
    std::int64_t place = -1; // the position in the firmware the number names
    if (const auto typed = layout.Typed(number); const auto* phone = std::get_if<PhoneAddress>(&typed)) {
        const std::optional<PictureOffset> offset = layout.OffsetOf(*phone);
        target = pictureAt(offset);
        if (offset)
            place = layout.PositionOf(*offset).value;
        meaning = offset ? Tr("%1 is a phone address: picture offset %2").arg(phone->Text(), offset->Text())
                         : Tr("%1 is a phone address outside the picture area").arg(phone->Text());
    } else {
        const PictureOffset offset = std::get<PictureOffset>(typed);
        const BufferPosition position{number};
        const std::optional<PictureOffset> positionOffset = layout.OffsetOf(position);
        target = pictureAt(offset);
        // The reading as an offset wins; the file position is tried only when no picture has that
        // offset. Suppose the picture base lies at position 0x1000 and an entry at offset 0x200:
        // "200" finds it as an offset, while "1200" finds none at offset 0x1200 and is then taken
        // as a position, giving offset 0x200.
        if (target < 0 && pictureAt(positionOffset) >= 0) {
            target = pictureAt(positionOffset);
            place = position.value;
            meaning = Tr("%1 is a position in the firmware file: picture offset %2")
                          .arg(position.Text(), positionOffset->Text());
        } else {
            place = layout.PositionOf(offset).value;
            meaning = Tr("%1 is an offset from the picture base: phone address %2")
                          .arg(offset.Text(), layout.AddressOf(offset).Text());
        }
    }
    // Logged ahead of the refusals below, so the reading of the number is on record even when the
    // link fails.
    host_->Log(Tr("Link image %1: %2").arg(originals_[b].Name, meaning));

    if (target < 0) {
        outcome.Refuse({NoticeKind::NoImageAtAddress, Tr("Error"),
                        Tr("There is no image at address you entered") + QStringLiteral("\n\r") + meaning,
                        MessageIcon::Error, index, place});
        return outcome;
    }
    if (IsChanged(target) || !KindOf(state_.WorkingImages[static_cast<std::size_t>(target)].Kind).decodable) {
        // A changed picture's entry in the firmware is no longer what it shows, and an entry
        // of unknown form has no known length: neither can be copied.
        outcome.Refuse({NoticeKind::LinkTargetChanged, Tr("Error"),
                        Tr("The image at this address is changed or of unknown kind and cannot be linked to; "
                           "restore it first"),
                        MessageIcon::Error, target, place});
        return outcome;
    }
    // The shared deleted picture linked elsewhere is deleted no longer: like restoring or
    // replacing it, that ends it, and only while it is the one edit.
    if (std::optional<Notice> refusal = ReleaseGlobalDeleted(originals_[b].OrigOffset, CountChangedUpTo2())) {
        outcome.Refuse(std::move(*refusal));
        return outcome;
    }
    GetWorkingImagePicture(target);
    const std::vector<SharedEdit> before = EditsThroughSharers(index);
    TfnImage link = LinkRecord(state_.WorkingImages[static_cast<std::size_t>(target)], originals_[b].OrigOffset);
    link.EditSource = index;
    CopyToSharers(link);
    MarkEditsChanged();
    outcome.changed = true;
    if (std::optional<Notice> replacedEdits = ReplacedEditsNotice(ReplacedEditLines(index, before)))
        outcome.Tell(std::move(*replacedEdits));
    return outcome;
}

// Builds the record of a link: the target's row and offset, but the original offset of the picture
// being linked, with the entry's bytes copied from the firmware.
TfnImage EditSession::LinkRecord(const TfnImage& target, std::int32_t origOffset) const
{
    TfnImage link = target;
    link.Fit.reset(); // it points at the bytes the firmware holds there
    // CopyToSharers finds its pictures by this offset. Left at the target's value, the link would
    // be written over the target and its sharers instead.
    link.OrigOffset = origOffset;
    link.State = PictureState::Replaced;
    link.Picture.reset();
    // The copy always takes Size + 12 bytes, whatever the target's kind.
    const FirmwareLayout layout = Layout();
    const BufferPosition entry = layout.PositionOf(PictureOffset{link.Offset});
    // Widened to 64 bits before adding, so a large Size cannot overflow. A Size of 100 gives 112
    // bytes, and the range is checked before any of them is read.
    const std::int64_t length = std::int64_t(link.Size) + kEntryHeaderSize;
    if (!layout.Contains(entry, length))
        throw GlyphError(Tr("The entry at %1 lies outside the firmware").arg(entry.Text()));
    // This constructor makes a deep copy, so the record does not depend on the firmware buffer
    // staying as it is.
    link.NewData
        = QByteArray(reinterpret_cast<const char*>(Firmware().data() + entry.value), static_cast<qsizetype>(length));
    return link;
}

// Logs offset and length from the originals, so for a linked or replaced picture it still gives
// the original entry's place. An index out of range is ignored.
void EditSession::ShowImageAddress(int index)
{
    if (index < 0 || index >= imageNames_.size())
        return;
    const TfnImage& p = originals_.at(static_cast<std::size_t>(index));
    host_->Log(QStringLiteral("Image %1: offset=%2; length=%3 bytes").arg(p.Name, Hex6(p.Offset)).arg(p.Size));
}

} // namespace glyphsmith
