// Replacing a picture with a PNG file: the file prepared (Replacement.h), then applied.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "EditSession.h"

#include <algorithm>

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
        const PreparedReplacement prepared
            = PrepareReplacement(ReplacementRequestFor(index, pngFile, CurrentPreparationOptions()));
        for (const ToolFailure& failure : prepared.tools.failures)
            host_->ShowToolError(failure.BoxText());
        if (prepared.fit && !prepared.failure && !prepared.refusal && !ConfirmFit(index, prepared))
            return false;
        if (ShowRefusal(ApplyReplacement(index, prepared)))
            return false;
        if (HasGlobalDeletedPicture())
            RebuildFreeBlocks();
    }
    host_->PicturesChanged();
    return true;
}

PreparationOptions EditSession::CurrentPreparationOptions() const
{
    return {Options.FixColors,
            Options.FitColors ? std::optional<int>(std::clamp(Options.MinFitQuality, 0, 100)) : std::nullopt,
            PictureToolPaths::Find(Options.ToolFolder)};
}

ReplacementRequest EditSession::ReplacementRequestFor(int index, const QString& pngFile,
                                                      const PreparationOptions& options)
{
    // The size rule needs the picture's own size: decoding measures it. (The window has
    // decoded the current picture already to show it.)
    GetImagePicture(index);
    PrepareWorkingEntry(index);
    const auto i = static_cast<std::size_t>(index);
    ReplacementRequest request{
        pngFile, OriginalImages.at(i).Kind, WorkingImages.at(i).Kind, options.fixColors, options.tools, {}};
    const ReplacementTarget target = ReplacementTargetOf(index);
    // Under the shared deleted picture every size is accepted: nothing needs reducing.
    if (options.fitFloor && target.sizeLimit)
        request.fit = FitRequest{target.kind, *target.sizeLimit, *options.fitFloor};
    return request;
}

ReplacementTarget EditSession::ReplacementTargetOf(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const TfnImage& working = WorkingImages.at(i);
    const bool changed = working.Replaced || working.Deleted;
    // A changed picture's entry is first given back its original, which ends the shared
    // deleted picture when that is this entry (and the only edit; else it is refused).
    const TfnImage& entry = changed ? OriginalImages.at(i) : working;
    const bool releasesShared = changed && SharesEntryWithGlobalDeleted(entry.OrigOffset);
    if (HasGlobalDeletedPicture() && !releasesShared)
        return {entry.Kind, std::nullopt};
    return {entry.Kind, entry.Size};
}

bool EditSession::ConfirmFit(int index, const PreparedReplacement& prepared)
{
    const auto i = static_cast<std::size_t>(index);
    const ReplacementTarget target = ReplacementTargetOf(index);
    // The fitted picture as the phone will show it: decoded from the entry it makes.
    TimArray entry{OriginalImages.at(i)};
    entry[0].Kind = target.kind;
    entry[0].Picture.reset();
    BuildImageEntry(entry[0], EntryData(target.kind, prepared.bytes), Firmware(), TableInfo.PicBase);
    const std::shared_ptr<const PngPicture> fitted = glyphsmith::GetNewImagePicture(entry, 0);
    // Beside it the file as given, so that the user sees what reducing its colours cost.
    const QByteArray file = ReadFileBytes(prepared.request.pngFile);
    const PngPicture original = PngPicture::Load(
        Bytes(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())));
    return host_->ConfirmFit({OriginalImages[i].Name, FitDescription(*prepared.fit), original, *fitted});
}

std::optional<Refusal> EditSession::ApplyReplacement(int index, const PreparedReplacement& prepared)
{
    const auto i = static_cast<std::size_t>(index);
    if (std::optional<Refusal> refusal = KindRefusal(OriginalImages.at(i).Kind))
        return refusal;
    // What the tools note (a stand-in used for a missing one) is said once in a session.
    for (const QString& line : prepared.tools.log)
        if (!toolNotesLogged_.contains(line)) {
            toolNotesLogged_.insert(line);
            host_->Log(line);
        }
    if (prepared.failure)
        throw GlyphError(*prepared.failure);
    if (prepared.refusal)
        return prepared.refusal;

    const ReplacementTarget target = ReplacementTargetOf(index);
    TfnImage r = WorkingImages.at(i);
    host_->SetStatusText(0, Tr("Replacing image..."));
    if (r.Replaced || r.Deleted) {
        const int changed = CountChangedUpTo2();
        r = OriginalImages[i];
        if (std::optional<Refusal> refusal = UndoChangeOfEntry(r.OrigOffset, changed))
            return refusal;
        EditsChanged(); // the old replacement is gone even when the new one is refused
    }

    const QByteArray data = EntryData(target.kind, prepared.bytes);
    if (target.sizeLimit && data.size() > *target.sizeLimit) {
        QString text = Tr("Image is too big, can't replace\n\rImage size: ") + QString::number(data.size())
                       + QStringLiteral("\n\r") + Tr("Allowed size: ") + QString::number(*target.sizeLimit);
        if (prepared.smallestFitSize)
            text += QStringLiteral("\n\r") + Tr("Smallest size with reduced colors: ")
                    + QString::number(*prepared.smallestFitSize);
        return Refusal{Tr("Error"), text, MessageIcon::Error};
    }
    r.Width = prepared.size.width;
    r.Height = prepared.size.height;
    BuildImageEntry(r, data, Firmware(), TableInfo.PicBase);
    r.Replaced = true;
    r.Deleted = false;
    r.Picture.reset();
    r.Fit = prepared.fit;
    if (r.Fit) {
        host_->Log(QStringLiteral("%1: reduced to %2 colors, quality %3 to fit")
                       .arg(r.Name)
                       .arg(r.Fit->colors)
                       .arg(r.Fit->quality));
        host_->FitApplied(r.Name, FitDescription(*r.Fit));
    }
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
