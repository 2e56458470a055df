// Giving pictures new entries: a prepared replacement, and the edits a patch makes.
#include "../base/Error.h"
#include "../base/Host.h"
#include "../base/Notice.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "EditSession.h"
#include "Placement.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace glyphsmith {

ReplacementTarget EditSession::ReplacementTargetOf(int index)
{
    const auto i = static_cast<std::size_t>(index);
    const TfnImage& working = state_.WorkingImages.at(i);
    // A changed picture's entry is first given back its original.
    const TfnImage& entry = working.Changed() ? originals_.at(i) : working;
    return {entry.Kind, MostDataAnyEntryTakes()};
}

std::int32_t EditSession::MostDataAnyEntryTakes()
{
    if (mostData_)
        return *mostData_;
    // Every entry of a kind that can be given up, as if it were: the longest span they make
    // together is all a new entry could ever take.
    TBlockArray blocks;
    for (std::size_t i = 0; i < originals_.size(); ++i) {
        const PictureKind& kind = KindOf(originals_[i].Kind);
        if (!kind.decodable || !(kind.deletable || kind.replaceable))
            continue;
        try {
            MeasureImage(Firmware(), tableInfo_.PicBase, originals_, static_cast<int>(i));
        } catch (const GlyphError&) {
            continue; // an entry that cannot be read has no length to give
        }
        if (originals_[i].Size >= 0)
            blocks.push_back({originals_[i].Offset, FreedLength(originals_[i]), 0});
    }
    NormalizeFreeBlocks(blocks);
    std::int64_t longest = 0;
    for (const TFreeBlock& b : blocks)
        longest = std::max<std::int64_t>(longest, b.Length);
    mostData_ = static_cast<std::int32_t>(std::max<std::int64_t>(0, longest - kEntryHeaderSize));
    return *mostData_;
}

Outcome EditSession::ApplyReplacement(int index, const PreparedReplacement& prepared)
{
    const auto i = static_cast<std::size_t>(index);
    Outcome outcome;
    if (std::optional<Notice> refusal = KindRefusal(originals_.at(i).Kind)) {
        refusal->picture = index;
        outcome.Refuse(std::move(*refusal));
        return outcome;
    }
    // What the tools note (a stand-in used for a missing one) is said once in a session.
    for (const QString& line : prepared.tools.log)
        if (!toolNotesLogged_.contains(line)) {
            toolNotesLogged_.insert(line);
            host_->Log(line);
        }
    if (prepared.failure)
        throw GlyphError::OfFile(*prepared.failure, prepared.request.pngFile);
    if (prepared.refusal) {
        outcome.Refuse(*prepared.refusal);
        outcome.refusal->picture = index;
        return outcome;
    }

    const ReplacementTarget target = ReplacementTargetOf(index);
    TfnImage r = state_.WorkingImages.at(i);
    host_->SetStep(Tr("Replacing image..."));
    const std::vector<SharedEdit> before = EditsThroughSharers(index);
    // The edits of other pictures this one takes the place of, said however it ends: in the
    // refusal's text, or beside the edit.
    const auto refuse = [&](Notice refusal) {
        if (const QStringList lines = ReplacedEditLines(index, before); !lines.isEmpty())
            refusal.text += QStringLiteral("\n\r") + lines.join(QStringLiteral("\n\r"));
        outcome.Refuse(std::move(refusal));
        return outcome;
    };
    if (r.Changed()) {
        const int changed = CountChangedUpTo2();
        r = originals_[i];
        // A deleted picture replaced: restored first, as one edit. When its entry is the
        // shared deleted one, another deleted picture takes that over.
        if (const std::int32_t holder = SharedDeletedAfterReplacing(index); holder >= 0)
            state_.GlobalDeletedIndex = holder;
        if (UndoChangeOfEntry(r.OrigOffset, changed)) {
            outcome.Refuse({NoticeKind::GlobalDeletedInUse, Tr("Cannot replace"),
                            Tr("Image %1 is the last deleted image, and the other changed images need the empty entry "
                               "it holds. Delete another image first, or restore the other changes.")
                                .arg(r.Name),
                            MessageIcon::Warning, index});
            return outcome;
        }
        MarkEditsChanged(); // the old replacement is gone even when the new one is refused
        outcome.changed = true;
    }

    const QByteArray data = EntryData(target.kind, prepared.bytes);
    // Any size is taken that some placement could hold: the space check says whether the
    // edits place. Only more than every byte an entry could ever take is refused.
    if (data.size() > target.sizeLimit) {
        QString text = Tr("Image is too big, can't replace\n\rImage size: ") + QString::number(data.size())
                       + QStringLiteral("\n\r") + Tr("Allowed size: ") + QString::number(target.sizeLimit);
        if (const QString fitShort = FitShortText(prepared); !fitShort.isEmpty())
            text += QStringLiteral("\n\r") + fitShort;
        return refuse({NoticeKind::TooBig, Tr("Error"), text, MessageIcon::Error, index});
    }
    r.Width = prepared.size.width;
    r.Height = prepared.size.height;
    BuildImageEntry(r, data, Firmware(), tableInfo_.PicBase);
    r.State = PictureState::Replaced;
    r.EditSource = index;
    r.Picture.reset();
    r.Fit = prepared.fit;
    state_.WorkingImages[i] = r;
    CopyToSharers(r);
    MarkEditsChanged();
    outcome.changed = true;
    if (std::optional<Notice> replacedEdits = ReplacedEditsNotice(ReplacedEditLines(index, before)))
        outcome.Tell(std::move(*replacedEdits));
    if (r.Fit) {
        host_->Log(QStringLiteral("%1: reduced to %2 colors, quality %3 to fit")
                       .arg(r.Name)
                       .arg(r.Fit->colors)
                       .arg(r.Fit->quality));
        outcome.Tell({NoticeKind::ReducedToFit, Tr("Reduce colors to fit"),
                      r.Name + QStringLiteral(": ") + FitDescription(*r.Fit), MessageIcon::Information, index});
    }
    // Taken as asked; a size other than the picture's own is seldom meant, and the phone shows
    // the new size wherever the picture appears.
    const TfnImage& original = originals_[i];
    if (const QString otherSize = OtherSizeText(original.Name, {original.Width, original.Height}, prepared.size);
        !otherSize.isEmpty())
        outcome.Tell({NoticeKind::OtherSize, Tr("Size changed"), otherSize, MessageIcon::Warning, index});
    return outcome;
}

void EditSession::TakePlaces(const TimArray& placed)
{
    QHash<std::int32_t, std::vector<std::size_t>> byOrigin;
    for (std::size_t i = 0; i < state_.WorkingImages.size(); ++i)
        byOrigin[state_.WorkingImages[i].OrigOffset].push_back(i);
    for (const TfnImage& p : placed)
        for (std::size_t k : byOrigin.value(p.OrigOffset))
            if (state_.WorkingImages[k].NewData == p.NewData)
                state_.WorkingImages[k].Offset = p.Offset;
    for (std::size_t i = 0; i < state_.WorkingImages.size(); ++i) {
        TfnImage& w = state_.WorkingImages[i];
        if (w.Deleted() && static_cast<std::int32_t>(i) != state_.GlobalDeletedIndex)
            w.Offset = state_.GlobalDeletedOffset;
    }
}

void EditSession::PutBackEntries(const EditState& before, const std::vector<int>& pictures)
{
    const TimArray& records = before.WorkingImages.empty() ? originals_ : before.WorkingImages;
    const auto entryOf
        = [this](std::int32_t picture) { return originals_.at(static_cast<std::size_t>(picture)).OrigOffset; };
    QSet<std::int32_t> entries;
    for (const int p : pictures)
        entries.insert(entryOf(p));
    if (state_.WorkingImages.empty())
        state_.WorkingImages = originals_;
    for (std::size_t k = 0; k < state_.WorkingImages.size(); ++k)
        if (entries.contains(originals_[k].OrigOffset))
            state_.WorkingImages[k] = records.at(k);
    if ((state_.GlobalDeletedIndex >= 0 && entries.contains(entryOf(state_.GlobalDeletedIndex)))
        || (before.GlobalDeletedIndex >= 0 && entries.contains(entryOf(before.GlobalDeletedIndex)))) {
        state_.GlobalDeletedIndex = before.GlobalDeletedIndex;
        state_.GlobalDeletedOffset = before.GlobalDeletedOffset;
    }
    MarkEditsChanged();
}

void EditSession::CountWaitingEntries()
{
    // Each new entry once, however the edits were made: one per original entry and bytes.
    state_.NeedCount = state_.NeedBytes = state_.NeedLargest = 0;
    QHash<std::int32_t, QList<QByteArray>> counted;
    for (const TfnImage& c : state_.WorkingImages) {
        if (!c.HasNewEntry())
            continue;
        QList<QByteArray>& ofEntry = counted[c.OrigOffset];
        if (ofEntry.contains(c.NewData))
            continue;
        ofEntry.append(c.NewData);
        const auto length = static_cast<std::int32_t>(c.NewData.size());
        ++state_.NeedCount;
        state_.NeedBytes += length;
        state_.NeedLargest = std::max(state_.NeedLargest, length);
    }
}

void EditSession::InstallPatchEdits(const PatchEdits& edits)
{
    state_.WorkingImages = originals_;
    state_.GlobalDeletedOffset = state_.GlobalDeletedIndex = -1;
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
            TfnImage link = LinkRecord(originals_[static_cast<std::size_t>(e.linkTarget)],
                                       originals_[static_cast<std::size_t>(first)].OrigOffset);
            link.EditSource = first;
            CopyToPictures(link, e.images);
        } else if (e.kind == PatchEditKind::Replaced) {
            GetImagePicture(first);
            TfnImage r = originals_[static_cast<std::size_t>(first)];
            // The kind is the new entry's: it decides how the entry decodes.
            r.Kind = e.entryKind;
            r.Width = e.width;
            r.Height = e.height;
            r.NewData = e.entry;
            r.NewSize = static_cast<std::int32_t>(e.entry.size() - KindOf(e.entryKind).headerSize);
            r.State = PictureState::Replaced;
            r.EditSource = first;
            r.Picture.reset();
            CopyToPictures(r, e.images);
        }
    }
    MarkEditsChanged();
    RebuildFreeBlocks();
}

} // namespace glyphsmith
