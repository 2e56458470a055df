// Opening a VKP patch as edits: the patch applied to a copy of the firmware, and the
// pictures it changes found by comparing that copy with the loaded firmware.
#include "OpenPatch.h"

#include "../base/Error.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"
#include "PatchCommands.h"

#include <QFile>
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

// The parts of `spans` that no span of `covered` (ascending, possibly overlapping) meets.
std::vector<ByteSpan> Uncovered(const std::vector<ByteSpan>& spans, std::vector<ByteSpan> covered)
{
    std::sort(covered.begin(), covered.end(),
              [](const ByteSpan& a, const ByteSpan& b) { return a.position < b.position; });
    std::vector<ByteSpan> out;
    for (ByteSpan s : spans) {
        for (const ByteSpan& c : covered) {
            if (s.length <= 0 || c.position >= s.position + s.length)
                break;
            const std::int64_t cEnd = c.position + c.length;
            if (cEnd <= s.position)
                continue;
            if (c.position > s.position)
                out.push_back({s.position, c.position - s.position});
            const std::int64_t end = s.position + s.length;
            s.position = std::min(end, cEnd);
            s.length = end - s.position;
        }
        if (s.length > 0)
            out.push_back(s);
    }
    return out;
}

bool IsEmptyPicture(const PngPicture& picture, TImageKind kind)
{
    return kind == TImageKind::ikPacked && picture.Width() == 1 && picture.Height() == 1 && picture.Alpha(0, 0) == 0;
}

QString HexBytes(const QByteArray& bytes)
{
    constexpr qsizetype shown = 16;
    const QString hex = QString::fromLatin1(bytes.left(shown).toHex().toUpper());
    return bytes.size() > shown ? hex + QChar(0x2026) : hex;
}

} // namespace

PatchEdits FindPatchEdits(EditSession& session, const PatchedFirmware& patched)
{
    PatchEdits result;
    const std::vector<ByteSpan> changed = patched.ChangedSpans();
    std::vector<ByteSpan> covered;
    if (!changed.empty() && !session.OriginalImages.empty()) {
        const std::vector<std::uint8_t> copy = patched.Materialize();
        const Bytes after(copy.data(), copy.size());
        const FirmwareLayout layout = session.Layout();
        const auto entryAt = [&layout](std::int32_t offset) { return layout.PositionOf(PictureOffset{offset}).value; };
        const PatchRange range = FindPatchRange(session);
        covered.push_back({range.first, range.last + 1 - range.first});

        // The pictures of each original entry, in table order of their first picture.
        QHash<std::int32_t, std::vector<int>> byOrigin;
        std::vector<std::int32_t> origins;
        for (int i = 0; i < session.ImageCount(); ++i) {
            auto& members = byOrigin[session.OriginalImages[static_cast<std::size_t>(i)].OrigOffset];
            if (members.empty())
                origins.push_back(session.OriginalImages[static_cast<std::size_t>(i)].OrigOffset);
            members.push_back(i);
        }
        std::vector<std::int32_t> starts = origins;
        std::sort(starts.begin(), starts.end());

        // Whether the patch changes an original entry's own bytes. Entries do not overlap,
        // so a changed byte can only belong to the nearest entry that starts at or before
        // it: only entries whose stretch up to the next one meets a change are measured.
        QHash<std::int32_t, bool> entryChanged;
        const auto changesEntry = [&](std::int32_t origin) {
            if (const auto known = entryChanged.constFind(origin); known != entryChanged.constEnd())
                return known.value();
            const auto next = std::upper_bound(starts.begin(), starts.end(), origin);
            const std::int64_t from = entryAt(origin);
            const std::int64_t to = next == starts.end() ? patched.Size() : entryAt(*next);
            bool changes = Meets(changed, from, to);
            if (changes) {
                const int first = byOrigin.value(origin).front();
                try {
                    session.GetImagePicture(first);
                    changes = Meets(changed, from,
                                    from + EntryExtent(session.OriginalImages[static_cast<std::size_t>(first)]));
                } catch (const GlyphError&) {
                    // Broken in the firmware already: its stretch counts as its entry.
                }
            }
            entryChanged.insert(origin, changes);
            return changes;
        };

        for (const std::int32_t origin : origins) {
            const std::vector<int>& members = byOrigin.value(origin);
            std::vector<std::int32_t> offsets;
            int representative = -1;
            for (const int k : members) {
                offsets.push_back(static_cast<std::int32_t>(
                    ReadLe24(after, std::int64_t(session.TableInfo.OffsetTable) + 3 * std::int64_t(k))));
                if (representative < 0 && offsets.back() != origin)
                    representative = k;
            }
            if (representative < 0 && !changesEntry(origin))
                continue;
            const int first = members.front();
            if (representative < 0)
                representative = first;
            const std::int32_t offset = offsets[static_cast<std::size_t>(
                std::find(members.begin(), members.end(), representative) - members.begin())];
            for (std::size_t m = 0; m < members.size(); ++m)
                if (offsets[m] != offset)
                    result.notes.append(
                        QStringLiteral("Image %1 shares its entry with image %2, but the patch points it at %3, "
                                       "not %4: it takes the edit of image %2")
                            .arg(session.OriginalImages[static_cast<std::size_t>(members[m])].Name,
                                 session.OriginalImages[static_cast<std::size_t>(representative)].Name,
                                 Hex6(offsets[m]), Hex6(offset)));

            // The entry the pictures use after the patch, measured by decoding it.
            const QString name = session.OriginalImages[static_cast<std::size_t>(first)].Name;
            TimArray probe(1);
            probe[0].Offset = probe[0].OrigOffset = offset;
            probe[0].Kind = EntryKindAt(after, entryAt(offset));
            std::shared_ptr<const PngPicture> picture;
            try {
                if (!KindOf(probe[0].Kind).decodable)
                    throw GlyphError(Tr("its entry is of unknown kind"));
                picture = glyphsmith::GetImagePicture(after, layout.picBase, probe, 0);
            } catch (const GlyphError& e) {
                throw GlyphError(Tr("Image %1 cannot be read after the patch: %2").arg(name, e.message()));
            }
            const std::int64_t extent = EntryExtent(probe[0]);
            covered.push_back({entryAt(offset), extent});

            PatchPictureEdit edit;
            edit.image = first;
            edit.offset = offset;
            bool emptyBefore = false;
            try {
                emptyBefore = IsEmptyPicture(*session.GetImagePicture(first),
                                             session.OriginalImages[static_cast<std::size_t>(first)].Kind);
            } catch (const GlyphError&) {
            }
            const auto target = byOrigin.constFind(offset);
            if (IsEmptyPicture(*picture, probe[0].Kind) && !emptyBefore) {
                edit.kind = PatchEditKind::Deleted;
            } else if (offset != origin && target != byOrigin.constEnd() && !changesEntry(offset)) {
                edit.kind = PatchEditKind::Linked;
                edit.linkTarget = target.value().front();
            } else {
                edit.kind = PatchEditKind::Replaced;
                edit.entryKind = probe[0].Kind;
                edit.entry = QByteArray(reinterpret_cast<const char*>(after.data() + entryAt(offset)),
                                        static_cast<qsizetype>(extent));
                edit.width = probe[0].Width;
                edit.height = probe[0].Height;
            }
            result.pictures.push_back(std::move(edit));
        }
    }
    result.outside = Uncovered(changed, std::move(covered));
    for (const ByteSpan& s : result.outside)
        result.outsideBytes += s.length;
    return result;
}

OpenPatchOutcome OpenPatch(EditSession& session, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw GlyphError(Tr("Cannot open %1: %2").arg(fileName, file.errorString()));
    return OpenPatchData(session, file.readAll());
}

OpenPatchOutcome OpenPatchData(EditSession& session, const QByteArray& file)
{
    Host& host = session.host();
    if (session.Firmware().empty())
        throw GlyphError(Tr("Open a firmware before opening a patch for it"));
    BusyScope busy(host);
    host.SetStatusText(0, Tr("Opening patch..."));
    host.ProcessEvents();
    const VkpPatch patch = ReadVkp(file);
    host.Log(QStringLiteral("-------------------- Opening patch -------------------"));
    host.Log(QStringLiteral("Data lines: %1").arg(patch.writes.size()));
    for (const VkpPragma& p : patch.pragmas)
        host.Log(
            QStringLiteral("Line %1: #pragma %2 %3%4")
                .arg(p.line)
                .arg(p.enable ? QStringLiteral("enable") : QStringLiteral("disable"), p.name,
                     p.name == QLatin1String(kOldEqualFf) ? QString() : QStringLiteral(" (steers a flasher only)")));
    for (const VkpWarning& w : patch.warnings)
        host.Log(QStringLiteral("Line %1: %2").arg(w.line).arg(w.text));
    const auto nothing = [&](const QString& text) {
        busy.End();
        host.ShowMessage(Tr("Nothing to open"), text, MessageIcon::Information);
        return OpenPatchOutcome::NothingToOpen;
    };
    if (patch.writes.empty())
        return nothing(Tr("The patch holds no data lines."));

    const VkpApplication applied = ApplyVkp(patch, session.Firmware(), session.ImageBase());
    if (applied.uncheckedLines > 0)
        host.Log(QStringLiteral("Lines without old bytes, not checked: %1").arg(applied.uncheckedLines));
    for (const VkpOverlap& v : applied.overlaps)
        host.Log(QStringLiteral("Line %1 writes again at %2 what line %3 wrote")
                     .arg(v.line)
                     .arg(AddressText(v.address))
                     .arg(v.earlierLine));
    if (applied.alreadyHeld)
        return nothing(Tr("This firmware already holds the patch: every byte it writes is there already."));
    if (applied.mismatchedLines > 0) {
        QString text = TrN("The patch does not match this firmware: %1 line differs.",
                           "The patch does not match this firmware: %1 lines differ.", applied.mismatchedLines)
                           .arg(applied.mismatchedLines);
        for (const VkpMismatch& m : applied.mismatches) {
            host.Log(QStringLiteral("Line %1, address %2: expected %3, found %4")
                         .arg(m.line)
                         .arg(AddressText(m.address), HexBytes(m.expected), HexBytes(m.found)));
            text += QStringLiteral("\n\r")
                    + Tr("Line %1, address %2: expected %3, found %4")
                          .arg(m.line)
                          .arg(AddressText(m.address), HexBytes(m.expected), HexBytes(m.found));
        }
        text += QStringLiteral("\n\r") + Tr("Open it anyway?");
        if (!host.AskYesNo(Tr("Patch does not match"), text, MessageIcon::Warning, false))
            return OpenPatchOutcome::Declined;
    }

    const PatchEdits edits = FindPatchEdits(session, applied.firmware);
    for (const QString& note : edits.notes)
        host.Log(note);
    for (const ByteSpan& s : edits.outside)
        host.Log(QStringLiteral("Not a picture: %1 bytes at %2")
                     .arg(s.length)
                     .arg(AddressText(session.Layout().AddressOf(BufferPosition{s.position}).value)));
    if (!edits.pictures.empty()) {
        const auto step = session.RecordStep([] { return Tr("open patch"); });
        session.InstallPatchEdits(edits);
    }
    host.Log(QStringLiteral("Images changed by the patch: %1").arg(edits.pictures.size()));
    busy.End();
    if (edits.outsideBytes > 0)
        host.ShowMessage(Tr("Open patch"),
                         TrN("This patch also changes %1 byte outside the pictures; it is not part of the edits.",
                             "This patch also changes %1 bytes outside the pictures; they are not part of the edits.",
                             edits.outsideBytes)
                             .arg(edits.outsideBytes),
                         MessageIcon::Information);
    if (edits.pictures.empty())
        return nothing(Tr("The patch changes no picture of this firmware."));
    return OpenPatchOutcome::Opened;
}

} // namespace glyphsmith
