#include "SpaceCheck.h"

#include "../base/Translation.h"
#include "EditSession.h"
#include "Placement.h"

#include <QHash>

namespace glyphsmith {

std::int64_t SpaceVerdict::BytesShort() const
{
    std::int64_t bytes = 0;
    for (const Unplaced& u : unplaced)
        bytes += u.bytesShort;
    return bytes;
}

std::optional<SpaceVerdict::Unplaced> SpaceVerdict::UnplacedOf(const EditSession& session, int picture) const
{
    const std::int32_t origin = session.OriginalImages().at(static_cast<std::size_t>(picture)).OrigOffset;
    for (const Unplaced& u : unplaced)
        if (session.OriginalImages().at(static_cast<std::size_t>(u.picture)).OrigOffset == origin)
            return u;
    return std::nullopt;
}

SupposedEdits WithSupposed(EditSession& session, const std::vector<SupposedEntry>& supposed)
{
    SupposedEdits edits{session.ShownImages(), session.GlobalDeletedIndex()};
    QHash<std::int32_t, std::int64_t> supposedByOrigin;
    for (const SupposedEntry& s : supposed) {
        const std::int32_t origin = session.OriginalImages().at(static_cast<std::size_t>(s.picture)).OrigOffset;
        supposedByOrigin.insert(origin, s.dataLength);
        // Replacing the shared deleted picture's own entry hands it to another deleted
        // picture, or ends it when there is none.
        if (edits.globalDeletedIndex >= 0
            && session.OriginalImages().at(static_cast<std::size_t>(edits.globalDeletedIndex)).OrigOffset == origin)
            edits.globalDeletedIndex = session.SharedDeletedAfterReplacing(s.picture);
    }
    if (!supposedByOrigin.isEmpty())
        for (TfnImage& w : edits.working) {
            const auto s = supposedByOrigin.constFind(w.OrigOffset);
            if (s == supposedByOrigin.constEnd())
                continue;
            w.State = PictureState::Replaced;
            w.NewSize = static_cast<std::int32_t>(s.value());
            w.NewData = QByteArray(static_cast<qsizetype>(s.value() + kEntryHeaderSize), '\0');
        }
    return edits;
}

SpaceVerdict CheckSpace(EditSession& session, const std::vector<SupposedEntry>& supposed)
{
    SupposedEdits edits = WithSupposed(session, supposed);
    return CheckSpaceOf(session, std::move(edits.working), edits.globalDeletedIndex);
}

namespace {

// The candidates and blocks a patch would place for the edits of `working`.
struct PreparedSpace {
    TimArray candidates;
    TBlockArray blocks;
};

PreparedSpace Prepare(EditSession& session, TimArray working, std::int32_t globalDeletedIndex)
{
    for (const auto& [picture, source] : SharerCopies(working)) {
        const QString ownName = working[picture].Name;
        working[picture] = working[source];
        working[picture].Name = ownName;
    }
    PreparedSpace space{PlacementCandidates(working, globalDeletedIndex), session.FreedBlocks(working)};
    NormalizeFreeBlocks(space.blocks);
    return space;
}

} // namespace

SpaceVerdict CheckSpaceOf(EditSession& session, TimArray working, std::int32_t globalDeletedIndex,
                          PlacementLimits limits)
{
    PreparedSpace space = Prepare(session, std::move(working), globalDeletedIndex);
    return VerdictOf(session, DryPlaceCandidates(space.candidates, space.blocks, limits).unplaced);
}

SpaceVerdict VerdictOf(const EditSession& session, const std::vector<UnplacedCandidate>& unplaced)
{
    // Each entry is named by its first picture.
    SpaceVerdict verdict;
    if (unplaced.empty())
        return verdict;
    QHash<std::int32_t, int> firstOfOrigin;
    const TimArray& originals = session.OriginalImages();
    for (int i = static_cast<int>(originals.size()) - 1; i >= 0; --i)
        firstOfOrigin.insert(originals[static_cast<std::size_t>(i)].OrigOffset, i);
    for (const UnplacedCandidate& u : unplaced)
        verdict.unplaced.push_back({firstOfOrigin.value(u.origOffset), u.bytesShort});
    return verdict;
}

SpaceTotals SpaceTotalsOf(EditSession& session, TimArray working, std::int32_t globalDeletedIndex)
{
    const PreparedSpace space = Prepare(session, std::move(working), globalDeletedIndex);
    return {PlacementNeed(space.candidates), PlacementRoom(space.blocks)};
}

QString ShortOfSpaceText(const EditSession& session, const SpaceVerdict& verdict)
{
    if (verdict.Places())
        return {};
    const QString first = session.PictureLabel(verdict.unplaced.front().picture);
    if (verdict.unplaced.size() == 1)
        return Tr("%1 does not fit the free space: %2 bytes short. Delete an image or reduce colors.")
            .arg(first)
            .arg(verdict.BytesShort());
    return Tr("%1 and %2 more do not fit the free space: %3 bytes short. Delete an image or reduce colors.")
        .arg(first)
        .arg(verdict.unplaced.size() - 1)
        .arg(verdict.BytesShort());
}

QStringList UnplacedLines(const EditSession& session, const SpaceVerdict& verdict)
{
    QStringList lines;
    for (const SpaceVerdict::Unplaced& u : verdict.unplaced)
        lines.append(Tr("%1 does not fit the free space: %2 bytes short.")
                         .arg(session.PictureLabel(u.picture))
                         .arg(u.bytesShort));
    return lines;
}

std::optional<std::int64_t> SpaceBudget(EditSession& session, int index, std::int64_t upTo)
{
    if (upTo < 0 || !CheckSpace(session, {{index, 0}}).Places())
        return std::nullopt;
    // Placing is taken to hold for every size below one that places: the largest such size
    // is found by halving [0, upTo].
    std::int64_t places = 0;
    std::int64_t fails = upTo + 1;
    if (CheckSpace(session, {{index, upTo}}).Places())
        return upTo;
    while (fails - places > 1) {
        const std::int64_t middle = places + (fails - places) / 2;
        (CheckSpace(session, {{index, middle}}).Places() ? places : fails) = middle;
    }
    return places;
}

} // namespace glyphsmith
