// Porting a patch to another version of the firmware: its edits found, mapped and made there.
#include "PortPatch.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/PictureProcessing.h"
#include "../editing/EditSession.h"
#include "../firmware/PictureKinds.h"
#include "../formats/VkpReader.h"
#include "ContentIndex.h"
#include "OpenPatch.h"
#include "ReplaceCommand.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace glyphsmith {

namespace {

// The pictures of each original entry of a session, in table order.
QHash<std::int32_t, std::vector<int>> PicturesByEntry(const EditSession& session)
{
    QHash<std::int32_t, std::vector<int>> byEntry;
    for (int i = 0; i < session.ImageCount(); ++i)
        byEntry[session.OriginalImages[static_cast<std::size_t>(i)].OrigOffset].push_back(i);
    return byEntry;
}

// The picture a replacement's file shows once it replaces picture `to`: the patch's new
// entry, in the firmware's channel order (the batch takes files so). A PNG entry into a PNG
// entry is the entry's own stream, byte for byte.
QByteArray ReplacementFile(const PatchPictureEdit& edit, TImageKind targetKind)
{
    if (edit.entryKind == TImageKind::ikPng && targetKind == TImageKind::ikPng)
        return edit.entry.mid(static_cast<qsizetype>(kEntryHeaderSize));
    TimArray one(1);
    one[0].Kind = edit.entryKind;
    one[0].Width = edit.width;
    one[0].Height = edit.height;
    one[0].NewData = edit.entry;
    return FixPngColors(*GetNewImagePicture(one, 0)).Save();
}

// Finds the edits of a patch in the other firmware.
class EditMapper {
public:
    EditMapper(EditSession& from, EditSession& to)
        : from_(from)
        , to_(to)
        , index_(to)
        , fromEntries_(PicturesByEntry(from))
        , toEntries_(PicturesByEntry(to))
    {
    }

    // Where picture `picture` of the patch's firmware is in the other one.
    ContentFind Find(int picture) const
    {
        const PictureContent content
            = ContentOfPicture(from_.Firmware(), from_.TableInfo.PicBase, from_.OriginalImages, picture);
        if (!content.hash)
            return {};
        const QString& id = from_.OriginalImages[static_cast<std::size_t>(picture)].Name;
        return index_.Pick(index_.Showing(*content.hash), {picture, id, from_.ReadableName(id)});
    }

    // The pictures of the other firmware that an edit of `pictures` reaches, once their
    // original is found at `found`: the whole entry there, or where the patch treats the
    // pictures of one entry apart, those of the same ids or readable names.
    std::vector<int> Reached(const std::vector<int>& pictures, int found) const
    {
        const std::vector<int>& entry = toEntries_.value(OrigOffsetOf(to_, found));
        if (fromEntries_.value(OrigOffsetOf(from_, pictures.front())).size() == pictures.size())
            return entry;
        std::vector<int> reached;
        for (const int t : entry)
            if (std::any_of(pictures.begin(), pictures.end(), [&](int f) { return SamePicture(f, t); }))
                reached.push_back(t);
        return reached;
    }

private:
    static std::int32_t OrigOffsetOf(const EditSession& s, int i)
    {
        return s.OriginalImages.at(static_cast<std::size_t>(i)).OrigOffset;
    }
    bool SamePicture(int f, int t) const
    {
        const QString& fromId = from_.OriginalImages[static_cast<std::size_t>(f)].Name;
        const QString& toId = to_.OriginalImages[static_cast<std::size_t>(t)].Name;
        const QString readable = from_.ReadableName(fromId);
        return fromId.compare(toId, Qt::CaseInsensitive) == 0
               || (!readable.isEmpty() && readable.compare(to_.ReadableName(toId), Qt::CaseInsensitive) == 0);
    }

    EditSession& from_;
    EditSession& to_;
    const ContentIndex index_;
    const QHash<std::int32_t, std::vector<int>> fromEntries_;
    const QHash<std::int32_t, std::vector<int>> toEntries_;
};

// The kind of `to`'s picture cannot take an edit of `edit`'s kind.
bool KindRefuses(const PatchPictureEdit& edit, TImageKind target)
{
    switch (edit.kind) {
    case PatchEditKind::Deleted: return !KindOf(target).deletable;
    case PatchEditKind::Linked: return false;
    case PatchEditKind::Replaced:
        // A black-and-white entry goes into a black-and-white picture alone; the others are
        // made anew for the picture's kind.
        return edit.entryKind == TImageKind::ikBlackWhite ? target != TImageKind::ikBlackWhite
                                                          : KindRefusal(target).has_value();
    }
    return true;
}

// Whether a replacement is made anew through the batch, or carried as its entry.
bool ThroughTheBatch(const PatchPictureEdit& edit)
{
    return edit.kind == PatchEditKind::Replaced && edit.entryKind != TImageKind::ikBlackWhite;
}

} // namespace

int PortOutcome::Carried() const
{
    return static_cast<int>(
        std::count_if(edits.begin(), edits.end(), [](const PortedEdit& e) { return e.state == PortState::Carried; }));
}

bool PortOutcome::DoneInPart() const
{
    return Carried() < static_cast<int>(edits.size()) || !unreadable.empty() || outsideBytes > 0;
}

PortOutcome PortPatch(EditSession& from, const QByteArray& file, EditSession& to, const PortChoices& choices)
{
    Host& host = to.host();
    if (from.ImageCount() == 0 || to.ImageCount() == 0)
        throw GlyphError(Tr("Open both firmwares before porting a patch"));
    BusyScope busy(host);
    host.SetStatusText(0, Tr("Porting patch..."));
    host.ProcessEvents();
    PortOutcome outcome;
    const VkpPatch patch = ReadVkp(file);
    if (patch.writes.empty()) {
        outcome.verdict = PortVerdict::NoDataLines;
        return outcome;
    }
    const VkpApplication applied = ApplyVkp(patch, from.Firmware(), from.ImageBase());
    if (applied.alreadyHeld) {
        outcome.verdict = PortVerdict::AlreadyHeld;
        return outcome;
    }
    outcome.mismatchedLines = applied.mismatchedLines;
    outcome.mismatches = applied.mismatches;
    if (applied.mismatchedLines > 0 && !choices.goOnOverMismatch) {
        outcome.verdict = PortVerdict::DoesNotMatch;
        return outcome;
    }
    const PatchEdits edits = FindPatchEdits(from, applied.firmware);
    outcome.unreadable = edits.unreadable;
    outcome.outsideBytes = edits.outsideBytes;
    if (edits.pictures.empty()) {
        outcome.verdict = PortVerdict::NoPictureChanged;
        return outcome;
    }

    // Each edit found in the other firmware; an entry there takes the first edit that reaches it.
    host.Log(QStringLiteral("-------------------- Porting patch -------------------"));
    const EditMapper mapper(from, to);
    PatchEdits carried;                // what is made as its entry: deletions, links, black-and-white pictures
    QHash<int, std::size_t> claimedBy; // picture of the other firmware -> the edit that reaches it
    std::vector<std::pair<std::size_t, const PatchPictureEdit*>> batched;
    for (const PatchPictureEdit& e : edits.pictures) {
        PortedEdit ported;
        ported.kind = e.kind;
        ported.from = e.images;
        ported.fromLinkTarget = e.linkTarget;
        const ContentFind found = mapper.Find(e.images.front());
        ContentFind target;
        if (e.kind == PatchEditKind::Linked)
            target = mapper.Find(e.linkTarget);
        if (found.Gone()) {
            ported.state = PortState::Gone;
        } else if (found.Ambiguous()) {
            ported.state = PortState::Ambiguous;
            ported.candidates = found.candidates;
        } else if ((ported.to = mapper.Reached(e.images, found.picture)).empty()) {
            // The patch parts the pictures of an entry, and none of those here tells which.
            ported.state = PortState::Ambiguous;
            ported.candidates = {found.picture};
        } else if (e.kind == PatchEditKind::Linked && !target.Found()) {
            ported.state = PortState::LinkTargetGone;
            ported.candidates = target.candidates;
        } else if (const auto earlier
                   = std::find_if(ported.to.begin(), ported.to.end(), [&](int t) { return claimedBy.contains(t); });
                   earlier != ported.to.end()) {
            ported.state = PortState::SameTarget;
            ported.reason = PicturesText(from, outcome.edits[claimedBy.value(*earlier)].from);
        } else if (KindRefuses(e, to.OriginalImages[static_cast<std::size_t>(ported.to.front())].Kind)) {
            ported.state = PortState::KindRefused;
        } else {
            for (const int t : ported.to)
                claimedBy.insert(t, outcome.edits.size());
            ported.toLinkTarget = target.picture;
            if (ThroughTheBatch(e)) {
                batched.emplace_back(outcome.edits.size(), &e);
            } else {
                PatchPictureEdit made = e;
                made.images = ported.to;
                made.linkTarget = target.picture;
                carried.pictures.push_back(std::move(made));
            }
        }
        outcome.edits.push_back(std::move(ported));
    }
    if (outcome.Carried() == 0)
        return outcome;

    // Made as one step, in place of the edits before.
    for (int i = 0; i < to.ImageCount(); ++i)
        outcome.editedBefore += to.IsChanged(i) ? 1 : 0;
    const auto step = to.RecordStep([] { return Tr("port a patch"); });
    to.InstallPatchEdits(carried);
    if (batched.empty())
        return outcome;
    // The replacements as files of a folder the batch replaces from, in the firmware's channel order.
    TempPngFolder folder;
    PackReview review{{}, {}, -1};
    QHash<QString, std::size_t> editOfFile;
    for (const auto& [k, e] : batched) {
        const int target = outcome.edits[k].to.front();
        const QFileInfo png(folder.MakeTempPngName());
        SaveFileAtomically(png.filePath(),
                           ReplacementFile(*e, to.OriginalImages[static_cast<std::size_t>(target)].Kind));
        review.folder = png.path();
        review.rows.push_back({png.fileName(), target, PackState::WillReplace, {}, FoundBy::Content});
        editOfFile.insert(png.fileName(), k);
    }
    PreparationOptions options = CurrentPreparationOptions(to);
    options.fixColors = false;
    PackBatch batch(to, options, [] { return Tr("port a patch"); });
    batch.Replace(review);
    outcome.replacements = batch.Finish(static_cast<std::size_t>(-1), false);
    outcome.stopped = outcome.replacements.stopped;
    const auto mark = [&](const std::vector<PackProblem>& problems, PortState state) {
        for (const PackProblem& p : problems)
            if (const auto k = editOfFile.constFind(p.fileName); k != editOfFile.constEnd()) {
                outcome.edits[*k].state = state;
                outcome.edits[*k].reason = p.reason;
            }
    };
    mark(outcome.replacements.refusals, PortState::Refused);
    mark(outcome.replacements.leftOut, PortState::LeftOut);
    const auto note = [&](const std::vector<PackProblem>& problems) {
        for (const PackProblem& p : problems)
            if (const auto k = editOfFile.constFind(p.fileName); k != editOfFile.constEnd())
                outcome.edits[*k].notes.append(p.reason);
    };
    note(outcome.replacements.reduced);
    note(outcome.replacements.toolFailures);
    note(outcome.replacements.warnings);
    // What a stop left undone: the replacements the batch never made.
    for (const auto& [k, e] : batched) {
        PortedEdit& ported = outcome.edits[k];
        const int target = ported.to.front();
        if (ported.state == PortState::Carried
            && !(to.IsChanged(target) && !to.WorkingImages[std::size_t(target)].Deleted))
            ported.state = PortState::Stopped;
    }
    return outcome;
}

} // namespace glyphsmith
