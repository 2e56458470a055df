// Opening a VKP patch as edits: the patch applied to a copy of the firmware, and the
// pictures it changes found by comparing that copy with the loaded firmware.
#include "OpenPatch.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"
#include "PatchCommands.h"

#include <QHash>
#include <algorithm>

namespace glyphsmith {

namespace {

// Reads a patch file, tests it in stages against the loaded firmware, and installs what it changes
// in the session as edits. OpenPatch hands the file's bytes to OpenPatchData, where each stage can
// end the command: no firmware, no data lines, patch already held, old bytes that differ,
// unreadable pictures. Edits are installed only after these tests, so a refusal or GlyphError from
// one of them comes before InstallPatchEdits. One Outcome gathers the refusal or the notices along
// the way, while the helpers above it word the lists of pictures, places and bytes.
QString HexBytes(const QByteArray& bytes)
{
    constexpr qsizetype shown = 16;
    const QString hex = QString::fromLatin1(bytes.left(shown).toHex().toUpper());
    // Each byte takes two digits, so 17 bytes give 32 digits and an ellipsis, while 16 or fewer
    // are shown whole.
    return bytes.size() > shown ? hex + QChar(0x2026) : hex;
}

} // namespace

QString PicturesText(const EditSession& session, const std::vector<int>& images)
{
    QStringList names;
    for (const int i : images)
        names.append(QStringLiteral("#%1 %2").arg(i).arg(session.PictureLabel(i)));
    return names.join(QStringLiteral(", "));
}

QString SomePicturesText(const EditSession& session, const std::vector<int>& images)
{
    if (images.size() <= kNamedInMessage)
        return PicturesText(session, images);
    // The early return leaves more than kNamedInMessage entries here, so the end iterator stays
    // inside the vector and the remainder is at least 1: of 32 pictures, 20 are named and "12
    // more" follows.
    return PicturesText(session, {images.begin(), images.begin() + static_cast<std::ptrdiff_t>(kNamedInMessage)})
           + QStringLiteral(", ") + Tr("%1 more").arg(images.size() - kNamedInMessage);
}

QStringList OutsideBytesLines(const EditSession& session, const PatchEdits& edits)
{
    QStringList lines;
    if (edits.outsideBytes == 0)
        return lines;
    lines.append(TrN("This patch also changes %1 byte outside the pictures; it is not part of the edits.",
                     "This patch also changes %1 bytes outside the pictures; they are not part of the edits.",
                     edits.outsideBytes)
                     .arg(edits.outsideBytes));
    // Caps the loop at the places there are. With 23 places, 20 get a line of their own and the
    // last line counts the other 3.
    const auto named = std::min<std::size_t>(edits.outside.size(), kNamedInMessage);
    for (std::size_t k = 0; k < named; ++k)
        lines.append(
            TrN("%1 byte at %2", "%1 bytes at %2", edits.outside[k].length)
                .arg(edits.outside[k].length)
                .arg(AddressText(session.Layout().AddressOf(BufferPosition{edits.outside[k].position}).value)));
    if (edits.outside.size() > named)
        lines.append(TrN("and %1 more place", "and %1 more places", static_cast<qint64>(edits.outside.size() - named))
                         .arg(edits.outside.size() - named));
    return lines;
}

QStringList UnreadableLines(const EditSession& session, const PatchEdits& edits)
{
    QStringList lines;
    // Both texts go in with a single arg call, which fills %1 and %2 in one pass; a percent sign
    // and digit inside a picture's label is therefore not taken for a placeholder.
    for (const PatchUnreadable& u : edits.unreadable)
        lines.append((u.afterPatch ? Tr("Image %1 cannot be read after the patch: %2")
                                   : Tr("Image %1 cannot be read in this firmware: %2"))
                         .arg(PicturesText(session, u.images), u.reason));
    return lines;
}

Outcome OpenPatch(EditSession& session, const QString& fileName, bool overMismatch)
{
    // The file is read as an argument, so this happens before OpenPatchData looks whether a
    // firmware is loaded.
    return OpenPatchData(session, ReadFileBytes(fileName, InputKind::VkpPatch, Tr("Cannot open the patch")),
                         overMismatch);
}

Outcome OpenPatchData(EditSession& session, const QByteArray& file, bool overMismatch)
{
    Host& host = session.host();
    if (session.Firmware().empty())
        throw GlyphError(Tr("Open a firmware before opening a patch for it"));
    host.SetStep(Tr("Opening patch..."));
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
    Outcome outcome;
    // Works on the shared outcome by reference and returns a copy of it, so it also serves the
    // last test, after Tell may have been called.
    const auto nothing = [&](NoticeKind kind, const QString& text) {
        outcome.Refuse({kind, Tr("Nothing to open"), text, MessageIcon::Information});
        return outcome;
    };
    if (patch.writes.empty())
        return nothing(NoticeKind::PatchHoldsNothing, Tr("The patch holds no data lines."));

    const VkpApplication applied = ApplyVkp(patch, session.Firmware(), session.ImageBase());
    // A line without old bytes has nothing to compare with the firmware; it is logged here and
    // does not stop the command.
    if (applied.uncheckedLines > 0)
        host.Log(QStringLiteral("Lines without old bytes, not checked: %1").arg(applied.uncheckedLines));
    for (const VkpOverlap& v : applied.overlaps)
        host.Log(QStringLiteral("Line %1 writes again at %2 what line %3 wrote")
                     .arg(v.line)
                     .arg(AddressText(v.address))
                     .arg(v.earlierLine));
    // Must come before the mismatch test. Where a line turns 00 into FF and the firmware already
    // holds FF, the expected 00 is not found, and the user could be asked about a mismatch instead
    // of being told that the patch is there.
    if (applied.alreadyHeld)
        return nothing(NoticeKind::PatchAlreadyHeld,
                       Tr("This firmware already holds the patch: every byte it writes is there already."));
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
        Notice mismatch{NoticeKind::PatchMismatch, Tr("Patch does not match"), text, MessageIcon::Warning};
        // The notice gets a place only if a mismatch is listed and its phone address maps to a
        // position in the firmware buffer; otherwise place is left as it was built.
        if (!applied.mismatches.empty())
            if (const std::optional<BufferPosition> first
                = session.Layout().PositionOf(PhoneAddress{applied.mismatches.front().address}))
                mismatch.place = first->value;
        // The same notice either ends the command as a refusal or, when the caller passes
        // overMismatch, is told and the patched copy is used despite the differences.
        if (!overMismatch) {
            outcome.Refuse(std::move(mismatch));
            return outcome;
        }
        outcome.Tell(std::move(mismatch));
    }

    const PatchEdits edits = FindPatchEdits(session, applied.firmware);
    for (const QString& note : edits.notes)
        host.Log(note);
    // The log gets every outside span; the message built by OutsideBytesLines names at most
    // kNamedInMessage of them.
    for (const ByteSpan& s : edits.outside)
        host.Log(QStringLiteral("Not a picture: %1 bytes at %2")
                     .arg(s.length)
                     .arg(AddressText(session.Layout().AddressOf(BufferPosition{s.position}).value)));
    // A picture that cannot be read cannot be an edit: nothing is opened, and each is named.
    if (const QStringList unreadable = UnreadableLines(session, edits); !unreadable.isEmpty())
        throw GlyphError(Tr("The patch cannot be opened as edits:") + QStringLiteral("\n\r")
                         + unreadable.join(QStringLiteral("\n\r")));
    // Collects the lines for one PatchAlsoChanges notice: first the edits replaced, then the bytes
    // outside the pictures. If it stays empty, that notice is not told.
    QStringList said;
    // A patch that changes no picture skips this block, so the edits already in the session stay
    // and no step is recorded.
    if (!edits.pictures.empty()) {
        // The edits before are replaced as a whole: the pictures they changed are named.
        std::vector<int> editedBefore;
        // Has to run before InstallPatchEdits, since afterwards IsChanged would no longer tell of
        // the edits being replaced.
        for (int i = 0; i < session.ImageCount(); ++i)
            if (session.IsChanged(i))
                editedBefore.push_back(i);
        if (!editedBefore.empty()) {
            const std::size_t named = std::min<std::size_t>(editedBefore.size(), kNamedInMessage);
            said.append(TrN("The edits of the patch take the place of the edits before it, of %1 picture: %2",
                            "The edits of the patch take the place of the edits before it, of %1 pictures: %2",
                            static_cast<qint64>(editedBefore.size()))
                            .arg(editedBefore.size())
                            .arg(PicturesText(session, {editedBefore.begin(),
                                                        editedBefore.begin() + static_cast<std::ptrdiff_t>(named)})
                                 + (named < editedBefore.size() ? QStringLiteral(", \u2026") : QString())));
        }
        // Held in a named variable so that it lives to the end of the block, past
        // InstallPatchEdits; an unnamed result would be destroyed before the install.
        const auto step = session.RecordStep([] { return Tr("open patch"); });
        session.InstallPatchEdits(edits);
        outcome.changed = true;
    }
    host.Log(QStringLiteral("Images changed by the patch: %1").arg(edits.pictures.size()));
    said += OutsideBytesLines(session, edits);
    if (!said.isEmpty())
        outcome.Tell(
            {NoticeKind::PatchAlsoChanges, Tr("Open patch"), said.join(QStringLiteral("\n\r")), MessageIcon::Warning});
    // Comes after the notice above, so a patch that writes only outside the pictures first has
    // those bytes told and is then refused.
    if (edits.pictures.empty())
        return nothing(NoticeKind::PatchChangesNoPicture, Tr("The patch changes no picture of this firmware."));
    return outcome;
}

} // namespace glyphsmith
