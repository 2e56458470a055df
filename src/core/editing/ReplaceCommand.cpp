// Replacing a picture with a PNG file: the file prepared (Replacement.h), then applied.
#include "../Error.h"
#include "../Host.h"
#include "../Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "EditSession.h"

namespace glyphsmith {

bool EditSession::ReplaceImage(int index, const QString& pngFile)
{
    if (index < 0)
        return true;
    if (ShowRefusal(KindRefusal(OriginalImages.at(static_cast<std::size_t>(index)).Kind)))
        return false;
    {
        const auto step = RecordStep(
            [name = OriginalImages[static_cast<std::size_t>(index)].Name] { return Tr("replace image %1").arg(name); });
        BusyScope busy(*host_);
        host_->SetStatusText(0, Tr("Reading file..."));
        const PreparedReplacement prepared = PrepareReplacement(
            ReplacementRequestFor(index, pngFile, Options.FixColors, PictureToolPaths::Find(Options.ToolFolder)));
        for (const ToolFailure& failure : prepared.tools.failures)
            host_->ShowToolError(failure.BoxText());
        if (ShowRefusal(ApplyReplacement(index, prepared)))
            return false;
        if (HasGlobalDeletedPicture())
            RebuildFreeBlocks();
    }
    host_->PicturesChanged();
    return true;
}

ReplacementRequest EditSession::ReplacementRequestFor(int index, const QString& pngFile, bool fixColors,
                                                      const PictureToolPaths& tools)
{
    // The size rule needs the picture's own size: decoding measures it. (The window has
    // decoded the current picture already to show it.)
    GetImagePicture(index);
    PrepareWorkingEntry(index);
    const auto i = static_cast<std::size_t>(index);
    return {pngFile, OriginalImages.at(i).Kind, WorkingImages.at(i).Kind, fixColors, tools};
}

std::optional<Refusal> EditSession::ApplyReplacement(int index, const PreparedReplacement& prepared)
{
    const auto i = static_cast<std::size_t>(index);
    if (std::optional<Refusal> refusal = KindRefusal(OriginalImages.at(i).Kind))
        return refusal;
    for (const QString& line : prepared.tools.log)
        host_->Log(line);
    if (prepared.failure)
        throw GlyphError(*prepared.failure);
    if (prepared.refusal)
        return prepared.refusal;

    TfnImage r = WorkingImages.at(i);
    host_->SetStatusText(0, Tr("Replacing image..."));
    if (r.Replaced || r.Deleted) {
        const int changed = CountChangedUpTo2();
        r = OriginalImages[i];
        if (std::optional<Refusal> refusal = UndoChangeOfEntry(r.OrigOffset, changed))
            return refusal;
        EditsChanged(); // the old replacement is gone even when the new one is refused
    }

    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(prepared.bytes.constData()),
                      static_cast<std::size_t>(prepared.bytes.size()));
    const QByteArray data = r.Kind == TImageKind::ikPng ? prepared.bytes : PackPicture(PngPicture::Load(bytes));
    if (!HasGlobalDeletedPicture() && data.size() > r.Size)
        return Refusal{Tr("Error"),
                       Tr("Image is too big, can't replace\n\rImage size: ") + QString::number(data.size())
                           + QStringLiteral("\n\r") + Tr("Allowed size: ") + QString::number(r.Size),
                       MessageIcon::Error};
    r.Width = prepared.size.width;
    r.Height = prepared.size.height;
    BuildImageEntry(r, data, Firmware(), TableInfo.PicBase);
    r.Replaced = true;
    r.Deleted = false;
    r.Picture.reset();
    CountWaitingReplacement(r);
    WorkingImages[i] = r;
    CopyToSharers(r);
    EditsChanged();
    return std::nullopt;
}

void EditSession::CountWaitingReplacement(const TfnImage& record)
{
    if (!HasGlobalDeletedPicture())
        return;
    ++NeedCount;
    NeedBytes += static_cast<std::int32_t>(record.NewData.size());
    NeedLargest = std::max(NeedLargest, static_cast<std::int32_t>(record.NewData.size()));
}

} // namespace glyphsmith
