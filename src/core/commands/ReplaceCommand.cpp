// Replacing a picture with a PNG file: the file prepared (codec/Replacement.h), then applied.
#include "ReplaceCommand.h"

#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "../editing/EditSession.h"

#include <algorithm>

namespace glyphsmith {

namespace {

// Shows a replacement whose colours were reduced to fit beside the file as given and asks
// whether to take it.
bool ConfirmFit(EditSession& session, int index, const PreparedReplacement& prepared)
{
    const auto i = static_cast<std::size_t>(index);
    const ReplacementTarget target = session.ReplacementTargetOf(index);
    // The fitted picture as the phone will show it: decoded from the entry it makes.
    TimArray entry{session.OriginalImages.at(i)};
    entry[0].Kind = target.kind;
    entry[0].Picture.reset();
    BuildImageEntry(entry[0], EntryData(target.kind, prepared.bytes), session.Firmware(), session.TableInfo.PicBase);
    const std::shared_ptr<const PngPicture> fitted = GetNewImagePicture(entry, 0);
    // Beside it the file as given, so that the user sees what reducing its colours cost.
    const QByteArray file = ReadFileBytes(prepared.request.pngFile);
    const PngPicture original = PngPicture::Load(
        Bytes(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())),
        PngPicture::Transparency::Keep);
    return session.host().ConfirmFit(
        {session.OriginalImages[i].Name, FitDescription(*prepared.fit), original, *fitted});
}

} // namespace

bool ReplaceImage(EditSession& session, int index, const QString& pngFile)
{
    if (index < 0)
        return true;
    Host& host = session.host();
    if (ShowRefusal(host, KindRefusal(session.OriginalImages.at(static_cast<std::size_t>(index)).Kind)))
        return false;
    {
        const auto step = session.RecordStep([name = session.OriginalImages[static_cast<std::size_t>(index)].Name] {
            return Tr("replace image %1").arg(name);
        });
        BusyScope busy(host);
        host.SetStatusText(0, Tr("Reading file..."));
        const PreparedReplacement prepared
            = PrepareReplacement(ReplacementRequestFor(session, index, pngFile, CurrentPreparationOptions(session)));
        for (const ToolFailure& failure : prepared.tools.failures)
            host.ShowToolError(failure.BoxText());
        if (prepared.fit && !prepared.failure && !prepared.refusal && !ConfirmFit(session, index, prepared))
            return false;
        if (ShowRefusal(host, session.ApplyReplacement(index, prepared)))
            return false;
        for (const QString& warning : prepared.warnings)
            host.ShowMessage(Tr("Warning"), warning, MessageIcon::Warning);
        if (session.HasGlobalDeletedPicture())
            session.RebuildFreeBlocks();
    }
    host.PicturesChanged();
    return true;
}

PreparationOptions CurrentPreparationOptions(const EditSession& session)
{
    const SessionOptions& options = session.Options;
    return {options.FixColors,
            options.FitColors ? std::optional<int>(std::clamp(options.MinFitQuality, 0, 100)) : std::nullopt,
            PictureToolPaths::Find(options.ToolFolder)};
}

ReplacementRequest ReplacementRequestFor(EditSession& session, int index, const QString& pngFile,
                                         const PreparationOptions& options)
{
    // The size rule needs the picture's own size: decoding measures it. (The window has
    // decoded the current picture already to show it.)
    session.GetImagePicture(index);
    session.PrepareWorkingEntry(index);
    const auto i = static_cast<std::size_t>(index);
    ReplacementRequest request{
        pngFile, session.OriginalImages.at(i).Kind, session.WorkingImages.at(i).Kind, options.fixColors, options.tools,
        {}};
    const ReplacementTarget target = session.ReplacementTargetOf(index);
    // Under the shared deleted picture every size is accepted: nothing needs reducing.
    if (options.fitFloor && target.sizeLimit)
        request.fit = FitRequest{target.kind, *target.sizeLimit, *options.fitFloor};
    return request;
}

} // namespace glyphsmith
