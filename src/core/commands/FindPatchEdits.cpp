// The edits a patch makes: the firmware it leaves compared with the loaded one, entry by
// entry, and every changed byte accounted for as part of a picture or named as outside.
#include "FindPatchEdits.h"

#include "../base/Error.h"
#include "../base/HexText.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"

#include <QHash>
#include <algorithm>

namespace glyphsmith {

namespace {

// Whether a span of `spans` (ascending, apart) meets [from, to).
bool Meets(const std::vector<ByteSpan>& spans, std::int64_t from, std::int64_t to)
{
    const auto it = std::partition_point(spans.begin(), spans.end(),
                                         [from](const ByteSpan& s) { return s.position + s.length <= from; });
    return it != spans.end() && it->position < to;
}

// The parts of `spans` (ascending, apart) that no span of `covered` (in any order,
// possibly overlapping) meets.
std::vector<ByteSpan> Uncovered(const std::vector<ByteSpan>& spans, std::vector<ByteSpan> covered)
{
    std::sort(covered.begin(), covered.end(),
              [](const ByteSpan& a, const ByteSpan& b) { return a.position < b.position; });
    // The covered positions as ascending runs apart from each other.
    std::vector<ByteSpan> runs;
    for (const ByteSpan& c : covered) {
        if (c.length <= 0)
            continue;
        if (!runs.empty() && c.position <= runs.back().position + runs.back().length)
            runs.back().length = std::max(runs.back().length, c.position + c.length - runs.back().position);
        else
            runs.push_back(c);
    }
    std::vector<ByteSpan> out;
    auto run = runs.begin();
    for (const ByteSpan& s : spans) {
        std::int64_t at = s.position;
        const std::int64_t end = s.position + s.length;
        while (run != runs.end() && run->position + run->length <= at)
            ++run;
        for (auto r = run; r != runs.end() && r->position < end; ++r) {
            if (r->position > at)
                out.push_back({at, r->position - at});
            at = std::max(at, r->position + r->length);
        }
        if (at < end)
            out.push_back({at, end - at});
    }
    return out;
}

// `spans` without the bytes of [from, to) that `after` holds as zero: inside the picture
// area a patch clears the space it frees.
std::vector<ByteSpan> WithoutCleared(const std::vector<ByteSpan>& spans, Bytes after, std::int64_t from,
                                     std::int64_t to)
{
    std::vector<ByteSpan> out;
    for (const ByteSpan& s : spans) {
        std::int64_t runStart = -1;
        for (std::int64_t p = s.position; p < s.position + s.length; ++p) {
            const bool cleared = p >= from && p < to && after[static_cast<std::size_t>(p)] == 0;
            if (!cleared && runStart < 0)
                runStart = p;
            if (cleared && runStart >= 0) {
                out.push_back({runStart, p - runStart});
                runStart = -1;
            }
        }
        if (runStart >= 0)
            out.push_back({runStart, s.position + s.length - runStart});
    }
    return out;
}

bool IsEmptyPicture(const PngPicture& picture, TImageKind kind)
{
    return kind == TImageKind::ikPacked && picture.Width() == 1 && picture.Height() == 1 && picture.Alpha(0, 0) == 0;
}

// What an original entry was, where the patch changes bytes between it and the next one.
struct OldEntry {
    bool changed = false; // the patch changes its bytes
    QString unreadable;   // why it cannot be read in the loaded firmware; empty when it can
};

// The comparison of one patched firmware with the loaded one.
class EditFinder {
public:
    EditFinder(EditSession& session, const PatchedFirmware& patched)
        : session_(session)
        , layout_(session.Layout())
        , changed_(patched.ChangedSpans())
        , copy_(patched.Materialize())
        , after_(copy_.data(), copy_.size())
    {
        for (int i = 0; i < session.ImageCount(); ++i) {
            auto& members = byOrigin_[Original(i).OrigOffset];
            if (members.empty())
                origins_.push_back(Original(i).OrigOffset);
            members.push_back(i);
        }
        starts_ = origins_;
        std::sort(starts_.begin(), starts_.end());
    }

    PatchEdits Find()
    {
        PatchEdits result;
        if (changed_.empty())
            return result;
        if (origins_.empty()) {
            Outside(result, changed_);
            return result;
        }
        covered_.push_back(
            {session_.TableInfo().OffsetTable, kOffsetBytes * static_cast<std::int64_t>(session_.ImageCount())});
        for (const std::int32_t origin : starts_)
            Old(origin);
        for (const std::int32_t origin : origins_)
            FindEdits(origin, result);
        Outside(result, WithoutCleared(Uncovered(changed_, covered_), after_, session_.TableInfo().OffsetTable,
                                       PictureAreaEnd()));
        return result;
    }

private:
    const TfnImage& Original(int i) const { return session_.OriginalImages()[static_cast<std::size_t>(i)]; }
    std::int64_t EntryAt(std::int32_t offset) const { return layout_.PositionOf(PictureOffset{offset}).value; }

    // The entry of `origin` as the loaded firmware holds it: measured (and its extent
    // counted as a picture's bytes) only where the patch changes its stretch, for entries
    // do not overlap: a changed byte belongs to the nearest entry that starts before it.
    OldEntry Old(std::int32_t origin)
    {
        if (const auto known = old_.constFind(origin); known != old_.constEnd())
            return known.value();
        OldEntry entry;
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), origin);
        const std::int64_t from = EntryAt(origin);
        const std::int64_t to = next == starts_.end() ? static_cast<std::int64_t>(after_.size()) : EntryAt(*next);
        if (Meets(changed_, from, to)) {
            const int first = byOrigin_.value(origin).front();
            try {
                session_.GetImagePicture(first);
                const std::int64_t extent = EntryExtent(Original(first));
                entry.changed = Meets(changed_, from, from + extent);
                covered_.push_back({from, extent});
            } catch (const GlyphError& e) {
                // Broken in the firmware already: its stretch counts as its entry.
                entry.changed = true;
                entry.unreadable = e.message();
                covered_.push_back({from, next == starts_.end() ? kEntryHeaderSize : to - from});
            }
        }
        old_.insert(origin, entry);
        return entry;
    }

    // The edits of the pictures of one original entry.
    void FindEdits(std::int32_t origin, PatchEdits& result)
    {
        const std::vector<int>& members = byOrigin_.value(origin);
        // The pictures of the entry by the place the patch points them at.
        std::vector<std::pair<std::int32_t, std::vector<int>>> places;
        for (const int k : members) {
            const auto offset = static_cast<std::int32_t>(
                ReadLe24(after_, std::int64_t(session_.TableInfo().OffsetTable) + kOffsetBytes * std::int64_t(k)));
            const auto place
                = std::find_if(places.begin(), places.end(), [offset](const auto& p) { return p.first == offset; });
            if (place == places.end())
                places.push_back({offset, {k}});
            else
                place->second.push_back(k);
        }
        const OldEntry before = Old(origin);
        if (places.size() == 1 && places[0].first == origin && !before.changed)
            return;
        const int first = members.front();
        if (!before.unreadable.isEmpty())
            result.unreadable.push_back({members, false, before.unreadable});
        bool emptyBefore = false;
        try {
            emptyBefore = IsEmptyPicture(*session_.GetImagePicture(first), Original(first).Kind);
        } catch (const GlyphError&) {
        }
        for (std::size_t g = 1; g < places.size(); ++g)
            result.notes.append(
                QStringLiteral("Image %1 shares its entry with image %2, but the patch points it at %3, "
                               "not %4: each keeps the picture its place holds")
                    .arg(Original(places[g].second.front()).Name, Original(first).Name, Hex6(places[g].first),
                         Hex6(places[0].first)));
        // Where the patch parts the pictures of an entry, each place is an edit, also the one
        // it leaves as it was.
        const bool parted = places.size() > 1;
        for (const auto& [offset, pictures] : places) {
            if (offset == origin && !before.changed && !parted)
                continue;
            FindEdit(origin, offset, pictures, emptyBefore, parted, result);
        }
    }

    void FindEdit(std::int32_t origin, std::int32_t offset, const std::vector<int>& pictures, bool emptyBefore,
                  bool parted, PatchEdits& result)
    {
        // The entry the pictures use after the patch, measured by decoding it.
        TimArray probe(1);
        probe[0].Offset = probe[0].OrigOffset = offset;
        probe[0].Kind = EntryKindAt(after_, EntryAt(offset));
        std::shared_ptr<const PngPicture> picture;
        try {
            if (!KindOf(probe[0].Kind).decodable)
                throw GlyphError(Tr("its entry is of unknown kind"));
            picture = glyphsmith::GetImagePicture(after_, layout_.picBase, probe, 0);
        } catch (const GlyphError& e) {
            result.unreadable.push_back({pictures, true, e.message()});
            return;
        }
        const std::int64_t extent = EntryExtent(probe[0]);
        covered_.push_back({EntryAt(offset), extent});

        PatchPictureEdit edit;
        edit.images = pictures;
        edit.offset = offset;
        const auto target = byOrigin_.constFind(offset);
        if (IsEmptyPicture(*picture, probe[0].Kind) && !emptyBefore) {
            edit.kind = PatchEditKind::Deleted;
        } else if ((offset != origin || parted) && target != byOrigin_.constEnd() && !Old(offset).changed) {
            edit.kind = PatchEditKind::Linked;
            edit.linkTarget = target.value().front();
        } else {
            edit.kind = PatchEditKind::Replaced;
            edit.entryKind = probe[0].Kind;
            edit.entry = QByteArray(reinterpret_cast<const char*>(after_.data() + EntryAt(offset)),
                                    static_cast<qsizetype>(extent));
            edit.width = probe[0].Width;
            edit.height = probe[0].Height;
        }
        result.pictures.push_back(std::move(edit));
    }

    // The end of the entry that lies furthest into the picture area.
    std::int64_t PictureAreaEnd()
    {
        const int last = byOrigin_.value(starts_.back()).front();
        try {
            session_.MeasureOriginal(last);
        } catch (const GlyphError&) {
            // Its header is all that is known of it.
        }
        return EntryAt(starts_.back()) + EntryExtent(Original(last));
    }

    static void Outside(PatchEdits& result, std::vector<ByteSpan> spans)
    {
        result.outside = std::move(spans);
        for (const ByteSpan& s : result.outside)
            result.outsideBytes += s.length;
    }

    EditSession& session_;
    FirmwareLayout layout_;
    std::vector<ByteSpan> changed_;
    std::vector<std::uint8_t> copy_;
    Bytes after_;
    QHash<std::int32_t, std::vector<int>> byOrigin_; // the pictures of each original entry
    std::vector<std::int32_t> origins_;              // in table order of their first pictures
    std::vector<std::int32_t> starts_;               // ascending
    QHash<std::int32_t, OldEntry> old_;
    std::vector<ByteSpan> covered_; // the bytes of the offset table and of every entry, before and after
};

} // namespace

PatchEdits FindPatchEdits(EditSession& session, const PatchedFirmware& patched)
{
    return EditFinder(session, patched).Find();
}

} // namespace glyphsmith
