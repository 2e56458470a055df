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
    const std::int32_t origin = session.OriginalImages.at(static_cast<std::size_t>(picture)).OrigOffset;
    for (const Unplaced& u : unplaced)
        if (session.OriginalImages.at(static_cast<std::size_t>(u.picture)).OrigOffset == origin)
            return u;
    return std::nullopt;
}

SpaceVerdict CheckSpace(EditSession& session, const std::vector<SupposedEntry>& supposed)
{
    TimArray working = session.WorkingImages.empty() ? session.OriginalImages : session.WorkingImages;
    std::int32_t globalDeleted = session.GlobalDeletedIndex;
    QHash<std::int32_t, std::int64_t> supposedByOrigin;
    for (const SupposedEntry& s : supposed) {
        const std::int32_t origin = session.OriginalImages.at(static_cast<std::size_t>(s.picture)).OrigOffset;
        supposedByOrigin.insert(origin, s.dataLength);
        // Replacing the shared deleted picture's own entry hands it to another deleted
        // picture, or ends it when there is none.
        if (globalDeleted >= 0
            && session.OriginalImages.at(static_cast<std::size_t>(globalDeleted)).OrigOffset == origin)
            globalDeleted = session.SharedDeletedAfterReplacing(s.picture);
    }
    if (!supposedByOrigin.isEmpty())
        for (TfnImage& w : working) {
            const auto s = supposedByOrigin.constFind(w.OrigOffset);
            if (s == supposedByOrigin.constEnd())
                continue;
            w.Replaced = true;
            w.Deleted = false;
            w.NewSize = static_cast<std::int32_t>(s.value());
            w.NewData = QByteArray(static_cast<qsizetype>(s.value() + kEntryHeaderSize), '\0');
        }
    for (const auto& [picture, source] : SharerCopies(working)) {
        const QString ownName = working[picture].Name;
        working[picture] = working[source];
        working[picture].Name = ownName;
    }
    TBlockArray blocks = session.FreedBlocks(working);
    NormalizeFreeBlocks(blocks);
    TimArray candidates = PlacementCandidates(working, globalDeleted);
    const PlacementOutcome outcome = DryPlaceCandidates(candidates, std::move(blocks));

    SpaceVerdict verdict;
    if (outcome.unplaced.empty())
        return verdict;
    QHash<std::int32_t, int> firstOfOrigin;
    for (auto i = static_cast<int>(working.size()) - 1; i >= 0; --i)
        firstOfOrigin.insert(working[static_cast<std::size_t>(i)].OrigOffset, i);
    for (const UnplacedCandidate& u : outcome.unplaced)
        verdict.unplaced.push_back({firstOfOrigin.value(u.origOffset), u.bytesShort});
    return verdict;
}

QString ShortOfSpaceText(const EditSession& session, const SpaceVerdict& verdict)
{
    if (verdict.Places())
        return {};
    const QString first = session.PictureLabel(verdict.unplaced.front().picture);
    if (verdict.unplaced.size() == 1)
        return Tr("Short by %1 bytes: %2 does not place. Delete an image or reduce colors.")
            .arg(verdict.BytesShort())
            .arg(first);
    return Tr("Short by %1 bytes: %2 and %3 more do not place. Delete an image or reduce colors.")
        .arg(verdict.BytesShort())
        .arg(first)
        .arg(verdict.unplaced.size() - 1);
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
