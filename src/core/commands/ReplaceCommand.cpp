// Replacing a picture with a PNG file: the file prepared (codec/Replacement.h), then applied.
#include "ReplaceCommand.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "../codec/PreparationCache.h"
#include "../editing/EditSession.h"
#include "../editing/LeaveOut.h"
#include "../editing/SpaceCheck.h"

#include <algorithm>
#include <chrono>
#include <future>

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
    return session.host().ConfirmFit({session.OriginalImages[i].Name, FitDescription(*prepared.fit), original, *fitted,
                                      file.size(), EntryData(target.kind, prepared.bytes).size(),
                                      session.OriginalImages[i].Size});
}

// With "Reduce colors to fit", a prepared replacement that keeps the size rule but leaves the
// edits unplaceable is made again, reduced to the most bytes that place (or as far as the
// lowest quality goes). Returns the new preparation, or nothing when there is none to make.
std::optional<PreparedReplacement> FitToSpace(EditSession& session, int index, const PreparationOptions& options,
                                              const PreparedReplacement& prepared)
{
    if (!options.fitFloor || prepared.failure || prepared.refusal)
        return std::nullopt;
    const ReplacementTarget target = session.ReplacementTargetOf(index);
    const std::int64_t data = EntryData(target.kind, prepared.bytes).size();
    if (data > target.sizeLimit || CheckSpace(session, {{index, data}}).Places())
        return std::nullopt;
    const std::optional<std::int64_t> budget = SpaceBudget(session, index, data - 1);
    const ReplacementRequest request
        = ReplacementRequestFor(session, index, prepared.request.pngFile, options, budget.value_or(0));
    if (request == prepared.request)
        return std::nullopt;
    return PrepareWhileRepainting(request, options, session.host());
}

} // namespace

PreparedReplacement PrepareWhileRepainting(const ReplacementRequest& request, const PreparationOptions& options,
                                           Host& host)
{
    std::future<PreparedReplacement> preparing = std::async(
        std::launch::async, [request, cache = options.cache] { return PrepareReplacement(request, cache.get()); });
    while (preparing.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        host.ProcessEvents();
    return preparing.get();
}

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
        const PreparationOptions options = CurrentPreparationOptions(session);
        PreparedReplacement prepared
            = PrepareWhileRepainting(ReplacementRequestFor(session, index, pngFile, options), options, host);
        for (const ToolFailure& failure : prepared.tools.failures)
            host.ShowToolError(failure.BoxText());
        if (std::optional<PreparedReplacement> fitted = FitToSpace(session, index, options, prepared)) {
            prepared = std::move(*fitted);
            for (const ToolFailure& failure : prepared.tools.failures)
                host.ShowToolError(failure.BoxText());
        }
        if (prepared.fit && !prepared.failure && !prepared.refusal && !ConfirmFit(session, index, prepared))
            return false;
        const SpaceVerdict before = CheckSpace(session);
        if (ShowRefusal(host, session.ApplyReplacement(index, prepared)))
            return false;
        for (const QString& warning : prepared.warnings)
            host.ShowMessage(Tr("Warning"), warning, MessageIcon::Warning);
        // The free-space line after every replacement: it says whether the edits still place,
        // and, when this one leaves them unplaceable, what is missing and what would help.
        session.RebuildFreeBlocks();
        const SpaceVerdict after = CheckSpace(session);
        if (!after.Places() && (before.Places() || after.Unplaces(session, index))) {
            QStringList lines = UnplacedLines(session, after);
            if (const QString fitShort = FitShortText(prepared); !fitShort.isEmpty())
                lines.append(fitShort);
            lines.append(SpaceAdvice(session));
            host.ShowMessage(Tr("Warning"), lines.join(QStringLiteral("\n\r")), MessageIcon::Warning);
        }
    }
    host.PicturesChanged();
    return true;
}

PreparationOptions CurrentPreparationOptions(const EditSession& session)
{
    const SessionOptions& options = session.Options;
    PreparationOptions preparation{options.FixColors,
                                   options.FitColors ? std::optional<int>(std::clamp(options.MinFitQuality, 0, 100))
                                                     : std::nullopt,
                                   PictureToolPaths::Find(options.ToolFolder), nullptr};
    if (preparation.fitFloor && preparation.tools.pngquant.isEmpty())
        throw GlyphError(Tr("pngquant was not found: install it to reduce colors"));
    if (!options.PreparationCacheFolder.isEmpty())
        preparation.cache = std::make_shared<PreparationCache>(options.PreparationCacheFolder);
    return preparation;
}

ReplacementRequest ReplacementRequestFor(EditSession& session, int index, const QString& pngFile,
                                         const PreparationOptions& options, std::optional<std::int64_t> fitTarget)
{
    // The size rule needs the picture's own size: decoding measures it. (The window has
    // decoded the current picture already to show it.)
    session.GetImagePicture(index);
    session.PrepareWorkingEntry(index);
    const auto i = static_cast<std::size_t>(index);
    ReplacementRequest request{pngFile,
                               session.OriginalImages.at(i).Kind,
                               session.WorkingImages.at(i).Kind,
                               options.fixColors,
                               options.tools,
                               {},
                               {}};
    const ReplacementTarget target = session.ReplacementTargetOf(index);
    // The size rule's limit: the most any edits could free for one entry.
    request.room = EntryRoom{target.kind, target.sizeLimit};
    // Without a target of its own the fit only brings a file within that; the space asks for
    // less once the edits are known (FitToSpace, a batch's reductions).
    if (options.fitFloor)
        request.fit = FitRequest{target.kind, target.sizeLimit,
                                 std::min<std::int64_t>(fitTarget.value_or(target.sizeLimit), target.sizeLimit),
                                 *options.fitFloor};
    return request;
}

} // namespace glyphsmith
