#include "PatchVerifier.h"

#include "../Error.h"
#include "../Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"

#include <QFile>
#include <QSet>
#include <cstring>

namespace glyphsmith {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseHexBytes(QByteArrayView text, QByteArray& out)
{
    if (text.size() % 2)
        return false;
    out.resize(text.size() / 2);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return true;
}

bool SamePicture(const PngPicture& a, const PngPicture& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.HasAlpha() == b.HasAlpha() && a.Rgba() == b.Rgba();
}

// The bytes of an unchanged entry: its header and data.
std::int64_t EntryExtent(const TfnImage& original)
{
    if (original.Size < 0)
        return original.Kind == TImageKind::ikBlackWhite ? kBlackWhiteHeaderSize : kEntryHeaderSize;
    return original.Size + (original.Kind == TImageKind::ikBlackWhite ? kBlackWhiteHeaderSize : kEntryHeaderSize);
}

} // namespace

PatchVerifier::PatchVerifier(EditSession& session)
    : session_(session)
    , patched_(session.Firmware().begin(), session.Firmware().end())
{
}

void PatchVerifier::Feed(QByteArrayView text)
{
    while (!text.isEmpty() && error_.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        if (end < 0) {
            pending_ += text;
            return;
        }
        pending_ += text.first(end);
        text = text.sliced(end + 1);
        ++lineNumber_;
        ApplyLine(pending_.trimmed());
        pending_.clear();
    }
}

void PatchVerifier::ApplyLine(QByteArrayView line)
{
    if (line.isEmpty() || line.startsWith(';'))
        return;
    const auto refuse
        = [this] { error_ = Tr("line %1 of the patch is not a data line of this firmware").arg(lineNumber_); };
    bool ok = false;
    if (line.startsWith('+')) {
        offset_ = line.sliced(1).toLongLong(&ok, 16);
        if (!ok || line.size() != 9)
            refuse();
        return;
    }
    const qsizetype colon = line.indexOf(": ");
    const qsizetype space = line.indexOf(' ', colon + 2);
    ok = colon == 8 && space > colon;
    const qint64 address = ok ? line.first(colon).toLongLong(&ok, 16) : 0;
    ok = ok && ParseHexBytes(line.sliced(colon + 2, space - colon - 2), oldBytes_)
         && ParseHexBytes(line.sliced(space + 1), newBytes_) && oldBytes_.size() == newBytes_.size()
         && !oldBytes_.isEmpty();
    // The offset line and the address together name the phone's address; the firmware
    // starts at its image base.
    const qint64 position = offset_ + address - static_cast<qint64>(session_.ImageBase());
    if (!ok || position < 0 || position + oldBytes_.size() > static_cast<qint64>(patched_.size())) {
        refuse();
        return;
    }
    for (qsizetype i = 0; i < oldBytes_.size(); ++i) {
        auto& byte = patched_[static_cast<std::size_t>(position + i)];
        if (byte != static_cast<std::uint8_t>(oldBytes_[i])) {
            error_ = Tr("line %1 of the patch expects other bytes at %2").arg(lineNumber_).arg(Hex8(position + i));
            return;
        }
        byte = static_cast<std::uint8_t>(newBytes_[i]);
    }
}

QString PatchVerifier::Finish()
{
    if (!pending_.isEmpty())
        Feed("\n");
    if (!error_.isEmpty())
        return error_;
    EditSession& session = session_;
    const Bytes firmware = session.Firmware();
    const Bytes result(patched_.data(), patched_.size());

    ImageTableResult table = ReadImageTable(result);
    if (!table.error.isEmpty() || table.images.size() != session.OriginalImages.size()
        || table.info.PicBase != session.TableInfo.PicBase)
        return Tr("the image table of the patched firmware does not read as before");

    const auto describe = [&session](std::size_t i, const QString& what) {
        return Tr("image %1 (#%2) %3").arg(session.OriginalImages[i].Name).arg(i).arg(what);
    };
    QSet<std::int32_t> changedEntries;
    for (std::size_t i = 0; i < session.WorkingImages.size(); ++i)
        if (session.IsChanged(static_cast<int>(i)))
            changedEntries.insert(session.OriginalImages[i].OrigOffset);

    for (std::size_t i = 0; i < session.OriginalImages.size(); ++i) {
        const auto index = static_cast<int>(i);
        if (session.IsChanged(index)) {
            try {
                const auto expected = session.GetNewImagePicture(index);
                const auto actual = GetImagePicture(result, table.info.PicBase, table.images, index);
                if (!SamePicture(*expected, *actual))
                    return describe(i, Tr("does not show its new picture"));
            } catch (const GlyphError& e) {
                return describe(i, Tr("cannot be decoded: %1").arg(e.message()));
            }
            continue;
        }
        const TfnImage& original = session.OriginalImages[i];
        if (changedEntries.contains(original.OrigOffset))
            return describe(i, Tr("shares its entry with a changed image but was not changed with it"));
        if (table.images[i].Offset != original.Offset)
            return describe(i, Tr("was moved although it is unchanged"));
        try {
            session.GetImagePicture(index);
        } catch (const GlyphError&) {
            // Broken in the firmware already: only its header can be compared.
        }
        const std::int64_t entry = std::int64_t(session.TableInfo.PicBase) + original.Offset;
        const std::int64_t extent = EntryExtent(original);
        if (Fits(firmware, entry, extent)
            && std::memcmp(firmware.data() + entry, result.data() + entry, static_cast<std::size_t>(extent)) != 0)
            return describe(i, Tr("is unchanged, but its entry was overwritten"));
    }
    return {};
}

QString VerifyPatchFile(EditSession& session, const QString& vkpFile)
{
    QFile file(vkpFile);
    if (!file.open(QIODevice::ReadOnly))
        return Tr("the patch file cannot be read back: %1").arg(file.errorString());
    PatchVerifier verifier(session);
    verifier.Feed(file.readAll());
    return verifier.Finish();
}

} // namespace glyphsmith
