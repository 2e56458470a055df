/*
 * Proves a patch text by applying it in memory and comparing the outcome with the session's edits.
 * Feed gathers the text, and Finish then parses it, applies it to the loaded firmware and reads
 * the image table from the result. Changed pictures are compared as decoded pixels, unchanged ones
 * by offset and raw entry bytes. The first failure ends the check, so later steps can rely on the
 * earlier ones.
 */
#include "PatchVerifier.h"

#include "../base/Error.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"
#include "../formats/VkpApply.h"

#include <QSet>
#include <cstring>

namespace glyphsmith {

namespace {

bool SamePicture(const PngPicture& a, const PngPicture& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.HasAlpha() == b.HasAlpha() && a.Rgba() == b.Rgba();
}

} // namespace

PatchVerifier::PatchVerifier(EditSession& session)
    : session_(session)
{
}

// Pieces may break anywhere, even inside a line, because nothing is parsed before Finish. The text
// is not cleared afterwards, so each patch needs a verifier of its own.
void PatchVerifier::Feed(QByteArrayView text) { text_ += text; }

QString PatchVerifier::Finish()
{
    EditSession& session = session_;
    const Bytes firmware = session.Firmware();
    const FirmwareLayout layout = session.Layout();
    // Declared outside the try because the checks below read the patched bytes long after it ends.
    std::vector<std::uint8_t> patched;
    try {
        const VkpApplication applied = ApplyVkp(ReadVkp(text_), firmware, session.ImageBase());
        if (!applied.mismatches.empty())
            return Tr("line %1 of the patch expects other bytes at %2")
                .arg(applied.mismatches.front().line)
                .arg(AddressText(applied.mismatches.front().address));
        patched = applied.firmware.Materialize();
    } catch (const GlyphError& e) {
        return e.message();
    }
    const Bytes result(patched.data(), patched.size());

    ImageTableResult table = ReadImageTable(result);
    // The loops below use one index for both tables and compare offsets directly, which needs
    // equal counts and the same PicBase.
    if (!table.error.isEmpty() || table.images.size() != session.OriginalImages().size()
        || table.info.PicBase != session.TableInfo().PicBase)
        return Tr("the image table of the patched firmware does not read as before");

    TimArray patchedImages = RecordsOf(table.images);
    const auto describe = [&session](std::size_t i, const QString& what) {
        return Tr("image %1 (#%2) %3").arg(session.OriginalImages()[i].Name).arg(i).arg(what);
    };
    // Collected in full before the main loop, because an unchanged picture can come before the
    // changed one it shares an entry with: if 3 and 7 share one and only 7 changed, 3 is reported.
    QSet<std::int32_t> changedEntries;
    for (std::size_t i = 0; i < session.WorkingImages().size(); ++i)
        if (session.IsChanged(static_cast<int>(i)))
            changedEntries.insert(session.OriginalImages()[i].OrigOffset);

    for (std::size_t i = 0; i < session.OriginalImages().size(); ++i) {
        const auto index = static_cast<int>(i);
        if (session.IsChanged(index)) {
            try {
                const auto expected = session.GetNewImagePicture(index);
                const auto actual = GetImagePicture(result, table.info.PicBase, patchedImages, index);
                if (!SamePicture(*expected, *actual))
                    return describe(i, Tr("does not show its new picture"));
            } catch (const GlyphError& e) {
                return describe(i, Tr("cannot be decoded: %1").arg(e.message()));
            }
            continue;
        }
        const TfnImage& original = session.OriginalImages()[i];
        if (changedEntries.contains(original.OrigOffset))
            return describe(i, Tr("shares its entry with a changed image but was not changed with it"));
        if (table.images[i].Offset != original.Offset)
            return describe(i, Tr("was moved although it is unchanged"));
        // The returned picture is dropped, and a failed decode does not fail the check: the byte
        // comparison below still runs.
        try {
            session.GetImagePicture(index);
        } catch (const GlyphError&) {
            // Broken in the firmware already: only its header can be compared.
        }
        const BufferPosition entry = layout.PositionOf(PictureOffset{original.Offset});
        const std::int64_t extent = EntryExtent(original);
        // The bounds test must come before memcmp. An entry that reaches outside the layout is not
        // compared by bytes, only by the offset check above.
        if (layout.Contains(entry, extent)
            && std::memcmp(firmware.data() + entry.value, result.data() + entry.value, static_cast<std::size_t>(extent))
                   != 0)
            return describe(i, Tr("is unchanged, but its entry was overwritten"));
    }
    return {};
}

} // namespace glyphsmith
