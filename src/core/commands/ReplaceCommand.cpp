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

std::vector<Notice> ToolFailureNotices(const ToolReport& report)
{
    std::vector<Notice> notices;
    for (const ToolFailure& failure : report.failures)
        notices.push_back({NoticeKind::ToolFailed, Tr("Error!"), failure.BoxText(), MessageIcon::Error});
    return notices;
}

PreparedReplacement PrepareWhileRepainting(const ReplacementRequest& request, const PreparationOptions& options,
                                           Host& host)
{
    std::future<PreparedReplacement> preparing = std::async(
        std::launch::async, [request, cache = options.cache] { return PrepareReplacement(request, cache.get()); });
    while (preparing.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        host.ProcessEvents();
    return preparing.get();
}

ReadyReplacement PrepareImageReplacement(EditSession& session, int index, const QString& pngFile)
{
    ReadyReplacement ready;
    ready.prepared.request.pngFile = pngFile;
    if (std::optional<Notice> refusal
        = KindRefusal(session.OriginalImages().at(static_cast<std::size_t>(index)).Kind)) {
        ready.prepared.refusal = std::move(refusal);
        return ready;
    }
    Host& host = session.host();
    host.SetStep(Tr("Reading file..."));
    const PreparationOptions options = CurrentPreparationOptions(session);
    ready.prepared = PrepareWhileRepainting(ReplacementRequestFor(session, index, pngFile, options), options, host);
    ready.toolFailures = ToolFailureNotices(ready.prepared.tools);
    if (std::optional<PreparedReplacement> fitted = FitToSpace(session, index, options, ready.prepared)) {
        ready.prepared = std::move(*fitted);
        for (Notice& failure : ToolFailureNotices(ready.prepared.tools))
            ready.toolFailures.push_back(std::move(failure));
    }
    return ready;
}

FitPreview FitPreviewOf(EditSession& session, int index, const PreparedReplacement& prepared)
{
    const auto i = static_cast<std::size_t>(index);
    const ReplacementTarget target = session.ReplacementTargetOf(index);
    // The fitted picture as the phone will show it: decoded from the entry it makes.
    TimArray entry{session.OriginalImages().at(i)};
    entry[0].Kind = target.kind;
    entry[0].Picture.reset();
    BuildImageEntry(entry[0], EntryData(target.kind, prepared.bytes), session.Firmware(), session.TableInfo().PicBase);
    std::shared_ptr<const PngPicture> fitted = GetNewImagePicture(entry, 0);
    // Beside it the file as given, so that the user sees what reducing its colours cost.
    const QByteArray file = ReadFileBytes(prepared.request.pngFile);
    PngPicture original = PngPicture::Load(
        Bytes(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())),
        PngPicture::Transparency::Keep);
    return {session.OriginalImages()[i].Name,
            FitDescription(*prepared.fit),
            std::move(original),
            std::move(fitted),
            file.size(),
            EntryData(target.kind, prepared.bytes).size(),
            session.OriginalImages()[i].Size};
}

HistoryStep ReplacementStep(EditSession& session, int index)
{
    return session.RecordStep([name = session.OriginalImages().at(static_cast<std::size_t>(index)).Name] {
        return Tr("replace image %1").arg(name);
    });
}

Outcome ApplyImageReplacement(EditSession& session, int index, const PreparedReplacement& prepared)
{
    const auto step = ReplacementStep(session, index);
    const SpaceVerdict before = CheckSpace(session);
    Outcome outcome = session.ApplyReplacement(index, prepared);
    if (outcome.Refused())
        return outcome;
    for (const Notice& warning : prepared.warnings)
        outcome.Tell(warning);
    // After every replacement, whether the edits still place; when this one leaves them
    // unplaceable, what is missing and what would help.
    session.RebuildFreeBlocks();
    const SpaceVerdict after = CheckSpace(session);
    if (!after.Places() && (before.Places() || after.Unplaces(session, index))) {
        QStringList lines = UnplacedLines(session, after);
        if (const QString fitShort = FitShortText(prepared); !fitShort.isEmpty())
            lines.append(fitShort);
        lines.append(SpaceAdvice(session));
        outcome.Tell(
            {NoticeKind::DoesNotPlace, Tr("Warning"), lines.join(QStringLiteral("\n\r")), MessageIcon::Warning, index});
    }
    return outcome;
}

Outcome ReplaceImage(EditSession& session, int index, const QString& pngFile, bool takeFitted)
{
    Outcome outcome;
    if (index < 0)
        return outcome;
    const auto step = ReplacementStep(session, index);
    ReadyReplacement ready = PrepareImageReplacement(session, index, pngFile);
    for (Notice& failure : ready.toolFailures)
        outcome.Tell(std::move(failure));
    if (ready.ReducedToFit() && !takeFitted)
        return outcome;
    outcome.Take(ApplyImageReplacement(session, index, ready.prepared));
    return outcome;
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
                               session.OriginalImages().at(i).Kind,
                               session.WorkingImages().at(i).Kind,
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
