// Giving pictures new entries: a prepared replacement, and the edits a patch makes.
#include "../base/Error.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "EditSession.h"

#include <algorithm>

namespace glyphsmith {

ReplacementTarget EditSession::ReplacementTargetOf(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const TfnImage& working = WorkingImages.at(i);
    const bool changed = working.Replaced || working.Deleted;
    // A changed picture's entry is first given back its original, which ends the shared
    // deleted picture when that is this entry (and the only edit; else it is refused).
    const TfnImage& entry = changed ? OriginalImages.at(i) : working;
    const bool releasesShared = changed && SharesEntryWithGlobalDeleted(entry.OrigOffset);
    if (HasGlobalDeletedPicture() && !releasesShared)
        return {entry.Kind, std::nullopt};
    return {entry.Kind, entry.Size};
}

std::optional<Refusal> EditSession::ApplyReplacement(int index, const PreparedReplacement& prepared, QStringList* notes)
{
    const auto i = static_cast<std::size_t>(index);
    if (std::optional<Refusal> refusal = KindRefusal(OriginalImages.at(i).Kind))
        return refusal;
    // What the tools note (a stand-in used for a missing one) is said once in a session.
    for (const QString& line : prepared.tools.log)
        if (!toolNotesLogged_.contains(line)) {
            toolNotesLogged_.insert(line);
            host_->Log(line);
        }
    if (prepared.failure)
        throw GlyphError(*prepared.failure);
    if (prepared.refusal)
        return prepared.refusal;

    const ReplacementTarget target = ReplacementTargetOf(index);
    TfnImage r = WorkingImages.at(i);
    host_->SetStatusText(0, Tr("Replacing image..."));
    const std::vector<SharedEdit> before = EditsThroughSharers(index);
    // The edits of other pictures this one takes the place of, said however it ends.
    const auto sayReplaced = [&](std::optional<Refusal> refusal) {
        const QStringList lines = ReplacedEditLines(index, before);
        if (refusal && !lines.isEmpty())
            refusal->text += QStringLiteral("\n\r") + lines.join(QStringLiteral("\n\r"));
        else if (notes)
            *notes += lines;
        else
            ShowReplacedEdits(lines);
        return refusal;
    };
    if (r.Replaced || r.Deleted) {
        const int changed = CountChangedUpTo2();
        r = OriginalImages[i];
        if (std::optional<Refusal> refusal = UndoChangeOfEntry(r.OrigOffset, changed))
            return refusal;
        MarkEditsChanged(); // the old replacement is gone even when the new one is refused
    }

    const QByteArray data = EntryData(target.kind, prepared.bytes);
    if (target.sizeLimit && data.size() > *target.sizeLimit) {
        QString text = Tr("Image is too big, can't replace\n\rImage size: ") + QString::number(data.size())
                       + QStringLiteral("\n\r") + Tr("Allowed size: ") + QString::number(*target.sizeLimit);
        if (const QString fitShort = FitShortText(prepared); !fitShort.isEmpty())
            text += QStringLiteral("\n\r") + fitShort;
        return sayReplaced(Refusal{Tr("Error"), text, MessageIcon::Error});
    }
    r.Width = prepared.size.width;
    r.Height = prepared.size.height;
    BuildImageEntry(r, data, Firmware(), TableInfo.PicBase);
    r.Replaced = true;
    r.Deleted = false;
    r.EditSource = index;
    r.Picture.reset();
    r.Fit = prepared.fit;
    if (r.Fit) {
        host_->Log(QStringLiteral("%1: reduced to %2 colors, quality %3 to fit")
                       .arg(r.Name)
                       .arg(r.Fit->colors)
                       .arg(r.Fit->quality));
        host_->FitApplied(r.Name, FitDescription(*r.Fit));
    }
    CountWaitingReplacement(r);
    WorkingImages[i] = r;
    CopyToSharers(r);
    MarkEditsChanged();
    sayReplaced(std::nullopt);
    // Taken as asked; a size other than the picture's own is seldom meant, and the phone shows
    // the new size wherever the picture appears.
    const TfnImage& original = OriginalImages[i];
    if (const QString otherSize = OtherSizeText(original.Name, {original.Width, original.Height}, prepared.size);
        !otherSize.isEmpty()) {
        if (notes)
            notes->append(otherSize);
        else
            host_->ShowMessage(Tr("Size changed"), otherSize, MessageIcon::Warning);
    }
    return std::nullopt;
}

std::optional<Refusal> EditSession::ReduceReplacement(int index, const PreparedReplacement& prepared)
{
    const EditValues before = *this;
    const auto oldLength = static_cast<std::int32_t>(WorkingImages.at(static_cast<std::size_t>(index)).NewData.size());
    std::optional<Refusal> refusal = ApplyReplacement(index, prepared);
    if (refusal || !HasGlobalDeletedPicture())
        return refusal;
    const auto newLength = static_cast<std::int32_t>(WorkingImages[static_cast<std::size_t>(index)].NewData.size());
    NeedCount = before.NeedCount;
    NeedBytes = before.NeedBytes - oldLength + newLength;
    NeedLargest = std::max(before.NeedLargest, newLength);
    return std::nullopt;
}

void EditSession::CountWaitingReplacement(const TfnImage& record)
{
    if (!HasGlobalDeletedPicture())
        return;
    ++NeedCount;
    NeedBytes += static_cast<std::int32_t>(record.NewData.size());
    NeedLargest = std::max(NeedLargest, static_cast<std::int32_t>(record.NewData.size()));
}

void EditSession::InstallPatchEdits(const PatchEdits& edits)
{
    WorkingImages = OriginalImages;
    NeedCount = NeedBytes = NeedLargest = 0;
    GlobalDeletedOffset = GlobalDeletedIndex = -1;
    // Deletions first, as the delete command makes them: the first deleted picture in
    // table order becomes the shared deleted picture, and replacements made after it wait
    // to be placed. A deletion reaches every picture of its entry; the edits of the
    // entry's other places, made after it, take their own pictures back.
    for (const PatchPictureEdit& e : edits.pictures)
        if (e.kind == PatchEditKind::Deleted)
            DeleteEntry(e.images.front());
    for (const PatchPictureEdit& e : edits.pictures) {
        const int first = e.images.front();
        if (e.kind == PatchEditKind::Linked) {
            GetImagePicture(e.linkTarget);
            TfnImage link = LinkRecord(OriginalImages[static_cast<std::size_t>(e.linkTarget)],
                                       OriginalImages[static_cast<std::size_t>(first)].OrigOffset);
            link.EditSource = first;
            CopyToPictures(link, e.images);
        } else if (e.kind == PatchEditKind::Replaced) {
            GetImagePicture(first);
            TfnImage r = OriginalImages[static_cast<std::size_t>(first)];
            // The kind is the new entry's: it decides how the entry decodes.
            r.Kind = e.entryKind;
            r.Width = e.width;
            r.Height = e.height;
            r.NewData = e.entry;
            r.NewSize = static_cast<std::int32_t>(e.entry.size() - KindOf(e.entryKind).headerSize);
            r.Replaced = true;
            r.Deleted = false;
            r.EditSource = first;
            r.Picture.reset();
            CountWaitingReplacement(r);
            CopyToPictures(r, e.images);
        }
    }
    MarkEditsChanged();
    RebuildFreeBlocks();
    host_->PicturesChanged();
}

} // namespace glyphsmith
