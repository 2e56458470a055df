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
        byEntry[session.OriginalImages()[static_cast<std::size_t>(i)].OrigOffset].push_back(i);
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
            = ContentOfPicture(from_.Firmware(), from_.TableInfo().PicBase, from_.OriginalImages(), picture);
        if (!content.hash)
            return {};
        const QString& id = from_.OriginalImages()[static_cast<std::size_t>(picture)].Name;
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
        return s.OriginalImages().at(static_cast<std::size_t>(i)).OrigOffset;
    }
    bool SamePicture(int f, int t) const
    {
        const QString& fromId = from_.OriginalImages()[static_cast<std::size_t>(f)].Name;
        const QString& toId = to_.OriginalImages()[static_cast<std::size_t>(t)].Name;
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

// The edits of a patch found in the other firmware: what each became, the edits made as
// their entries (deletions, links, black-and-white pictures) and the replacements made
// anew through a batch. An entry there takes the first edit that reaches it.
struct Mapped {
    PatchEdits carried;
    std::vector<std::pair<std::size_t, const PatchPictureEdit*>> batched; // edit, and the patch's
};

Mapped MapEdits(EditSession& from, EditSession& to, const PatchEdits& edits, std::vector<PortedEdit>& ported)
{
    const EditMapper mapper(from, to);
    Mapped mapped;
    QHash<int, std::size_t> claimedBy; // picture of the other firmware -> the edit that reaches it
    for (const PatchPictureEdit& e : edits.pictures) {
        PortedEdit p;
        p.kind = e.kind;
        p.from = e.images;
        p.fromLinkTarget = e.linkTarget;
        const ContentFind found = mapper.Find(e.images.front());
        const ContentFind target = e.kind == PatchEditKind::Linked ? mapper.Find(e.linkTarget) : ContentFind{};
        if (found.Gone()) {
            p.state = PortState::Gone;
        } else if (found.Ambiguous()) {
            p.state = PortState::Ambiguous;
            p.candidates = found.candidates;
        } else if ((p.to = mapper.Reached(e.images, found.picture)).empty()) {
            // The patch parts the pictures of an entry, and none of those here tells which.
            p.state = PortState::Ambiguous;
            p.candidates = {found.picture};
        } else if (e.kind == PatchEditKind::Linked && !target.Found()) {
            p.state = PortState::LinkTargetGone;
            p.candidates = target.candidates;
        } else if (const auto earlier
                   = std::find_if(p.to.begin(), p.to.end(), [&](int t) { return claimedBy.contains(t); });
                   earlier != p.to.end()) {
            p.state = PortState::SameTarget;
            p.reason = PicturesText(from, ported[claimedBy.value(*earlier)].from);
        } else if (KindRefuses(e, to.OriginalImages()[static_cast<std::size_t>(p.to.front())].Kind)) {
            p.state = PortState::KindRefused;
        } else {
            for (const int t : p.to)
                claimedBy.insert(t, ported.size());
            p.toLinkTarget = target.picture;
            if (ThroughTheBatch(e)) {
                mapped.batched.emplace_back(ported.size(), &e);
            } else {
                PatchPictureEdit made = e;
                made.images = p.to;
                made.linkTarget = target.picture;
                mapped.carried.pictures.push_back(std::move(made));
            }
        }
        ported.push_back(std::move(p));
    }
    return mapped;
}

// The replacements made anew: the patch's pictures as files of a folder a batch replaces
// from, what the batch says of each said of its edit.
void ReplaceInBatch(EditSession& to, const PreparationOptions& options,
                    const std::vector<std::pair<std::size_t, const PatchPictureEdit*>>& batched, PortOutcome& outcome)
{
    TempPngFolder folder;
    PackReview review{{}, {}, -1};
    QHash<QString, std::size_t> editOfFile;
    for (const auto& [k, e] : batched) {
        const int target = outcome.edits[k].to.front();
        const QFileInfo png(folder.MakeTempPngName());
        SaveFileAtomically(png.filePath(),
                           ReplacementFile(*e, to.OriginalImages()[static_cast<std::size_t>(target)].Kind));
        review.folder = png.path();
        review.rows.push_back({png.fileName(), target, PackState::WillReplace, {}, FoundBy::Content});
        editOfFile.insert(png.fileName(), k);
    }
    PackBatch batch(to, options, [] { return Tr("port a patch"); });
    batch.Replace(review);
    outcome.replacements = batch.Finish(static_cast<std::size_t>(-1));
    outcome.stopped = outcome.replacements.stopped;
    const auto said = [&](const std::vector<PackProblem>& problems, std::optional<PortState> state) {
        for (const PackProblem& p : problems) {
            const auto k = editOfFile.constFind(p.fileName);
            if (k == editOfFile.constEnd())
                continue;
            if (state) {
                outcome.edits[*k].state = *state;
                outcome.edits[*k].reason = p.reason;
            } else {
                outcome.edits[*k].notes.append(p.reason);
            }
        }
    };
    said(outcome.replacements.refusals, PortState::Refused);
    said(outcome.replacements.leftOut, PortState::LeftOut);
    for (const auto* notes :
         {&outcome.replacements.reduced, &outcome.replacements.toolFailures, &outcome.replacements.warnings})
        said(*notes, std::nullopt);
    // What a stop left undone: the replacements the batch never made.
    for (const auto& [k, e] : batched) {
        PortedEdit& ported = outcome.edits[k];
        const int target = ported.to.front();
        if (ported.state == PortState::Carried
            && !(to.IsChanged(target) && !to.WorkingImages()[std::size_t(target)].Deleted()))
            ported.state = PortState::Stopped;
    }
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
    host.SetStep(Tr("Porting patch..."));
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

    host.Log(QStringLiteral("-------------------- Porting patch -------------------"));
    const Mapped mapped = MapEdits(from, to, edits, outcome.edits);
    if (outcome.Carried() == 0)
        return outcome;

    // Made as one step, in place of the edits before; the options first, which may refuse.
    PreparationOptions options = CurrentPreparationOptions(to);
    options.fixColors = false; // the files are in the firmware's channel order
    for (int i = 0; i < to.ImageCount(); ++i)
        outcome.editedBefore += to.IsChanged(i) ? 1 : 0;
    const auto step = to.RecordStep([] { return Tr("port a patch"); });
    // A port that carries nothing in the end, or fails on the way, leaves the edits as they were.
    const EditState before = to.CurrentEdits();
    const auto putBack = [&] { to.PutBackState(before); };
    try {
        to.InstallPatchEdits(mapped.carried);
        if (!mapped.batched.empty())
            ReplaceInBatch(to, options, mapped.batched, outcome);
    } catch (...) {
        putBack();
        throw;
    }
    if (outcome.Carried() == 0) {
        outcome.editedBefore = 0;
        putBack();
    }
    return outcome;
}

} // namespace glyphsmith
