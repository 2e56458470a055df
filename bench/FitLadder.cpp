/*
 * Shrinks pictures by running them through the colour reducer at one falling quality range after
 * another, until the entry data is within a target. LadderFit does this for one picture,
 * PrepareWithLadder wraps it around the ordinary preparation, and LadderReduceUntilPlaced repeats
 * that over a session's pictures, checking the space again after each one applied. The tools'
 * failures reach the search through a shared ToolReport, so the report given to LadderFit has to
 * be the one its tools write to.
 */
#include "FitLadder.h"

#include "core/base/FileBytes.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/PngPicture.h"
#include "core/editing/EditSession.h"
#include "core/editing/SpaceCheck.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace glyphsmith::bench {

namespace {

Bytes AsBytes(const QByteArray& a)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size()));
}

// Packs each pixel into one 32-bit number, so pixels that differ only in alpha count as two
// colours.
int CountColors(const QByteArray& png)
{
    const PngPicture picture = PngPicture::Load(AsBytes(png), PngPicture::Transparency::Expand);
    std::vector<std::uint32_t> colors;
    const auto& rgba = picture.Rgba();
    for (std::size_t k = 0; k + 3 < rgba.size(); k += 4)
        colors.push_back(std::uint32_t(rgba[k]) | std::uint32_t(rgba[k + 1]) << 8 | std::uint32_t(rgba[k + 2]) << 16
                         | std::uint32_t(rgba[k + 3]) << 24);
    // unique drops only neighbouring equals, hence the sort.
    std::sort(colors.begin(), colors.end());
    return static_cast<int>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

} // namespace

// A floor of 70 gives 95-100, 85-95, 75-90 and then, as 65 is below the floor, 70-85. A floor of
// 95 or more gives a single range.
std::vector<QualityRange> LadderRanges(int floor)
{
    std::vector<QualityRange> ranges;
    for (int step = 0;; ++step) {
        const int min = 95 - 10 * step;
        const int max = 100 - 5 * step;
        if (min <= floor) {
            // The inner max matters only for a floor above 100, where the range would otherwise be
            // upside down.
            ranges.push_back({floor, std::max(floor, max)});
            return ranges;
        }
        ranges.push_back({min, max});
    }
}

// An empty outcome means the prepared bytes already fit. Otherwise fellShort tells whether the
// target was missed, and it can be set together with bytes and a fit.
FitOutcome LadderFit(const FitRequest& fit, const QByteArray& prepared, const QByteArray& source, bool optimize,
                     PictureTools& tools, const ToolReport& report, TempPngFolder& temp)
{
    FitOutcome outcome;
    const std::int64_t unreduced = EntryData(fit.entryKind, prepared).size();
    if (unreduced <= fit.target)
        return outcome;
    // The report may already hold failures from earlier steps, so only growth past this count ends
    // the search.
    const std::size_t failuresBefore = report.failures.size();
    const PngPicture sourcePicture = PngPicture::Load(AsBytes(source), PngPicture::Transparency::Keep);
    const bool transparent = sourcePicture.HasTransparentPixels();
    // Both figures are computed before the bytes are moved away. An entry going from 9000 to 6000
    // bytes gains 3000.
    const auto taken = [&](QByteArray bytes, ColorFit made) {
        made.gained = unreduced - EntryData(fit.entryKind, bytes).size();
        made.lossMillionths = std::llround(
            1e6
            * PictureLoss(sourcePicture,
                          PngPicture::Load(AsBytes(bytes), fit.entryKind == TImageKind::ikPng
                                                               ? PngPicture::Transparency::AlphaChannelOnly
                                                               : PngPicture::Transparency::Expand)));
        outcome.bytes = std::move(bytes);
        outcome.fit = made;
    };
    std::optional<QByteArray> smallest;
    std::optional<ColorFit> smallestFit;
    for (const QualityRange& range : LadderRanges(fit.minQuality)) {
        // Each range starts again from the source in a new file, so losses don't add up from one
        // try to the next.
        const QString path = temp.MakeTempPngName();
        SaveFileAtomically(path, source);
        const std::optional<int> quality = tools.ReduceColors(path, range);
        // A new failure ends the search. No quality without a failure only rules out this range,
        // and the next, lower one is tried.
        if (report.failures.size() != failuresBefore || !quality) {
            QFile::remove(path);
            if (report.failures.size() != failuresBefore)
                break;
            continue;
        }
        // Kept from before the steps below rewrite the file: the colours are counted on it and the
        // alpha is taken from it.
        const QByteArray reduced = ReadFileBytes(path);
        const int colors = CountColors(reduced);
        if (fit.entryKind != TImageKind::ikPng || transparent)
            tools.ConvertPngToRgba(path);
        if (fit.entryKind == TImageKind::ikPng && optimize)
            tools.OptimizePng(path, transparent);
        QByteArray bytes = ReadFileBytes(path);
        QFile::remove(path);
        if (fit.entryKind == TImageKind::ikPng && transparent)
            bytes = tools.WithAlphaOf(std::move(bytes), reduced);
        const std::int64_t size = EntryData(fit.entryKind, bytes).size();
        if (size <= fit.target) {
            taken(std::move(bytes), ColorFit{colors, *quality});
            return outcome;
        }
        // On equal sizes the earlier try stays, which came from the higher range.
        if (!outcome.smallestSize || size < *outcome.smallestSize) {
            outcome.smallestSize = size;
            smallest = std::move(bytes);
            smallestFit = ColorFit{colors, *quality};
        }
    }
    outcome.fellShort = true;
    // With 9000 bytes unreduced, a smallest of 6000 and a size limit of 5500, nothing is taken,
    // yet smallestSize still reports 6000.
    if (smallest && *outcome.smallestSize < unreduced && (!fit.sizeLimit || *outcome.smallestSize <= *fit.sizeLimit))
        taken(std::move(*smallest), *smallestFit);
    return outcome;
}

PreparedReplacement PrepareWithLadder(const ReplacementRequest& request)
{
    ReplacementRequest plain = request;
    // Without this PrepareReplacement would get the fit request too; the full request is put back
    // afterwards.
    plain.fit.reset();
    PreparedReplacement prepared = PrepareReplacement(plain);
    prepared.request = request;
    if (!request.fit || prepared.failure || prepared.refusal)
        return prepared;
    TempPngFolder temp;
    PictureTools tools(request.tools, prepared.tools);
    const std::optional<QByteArray> source = FitSource(request, ReadFileBytes(request.pngFile), tools, temp);
    if (!source)
        return prepared;
    FitOutcome fitted
        = LadderFit(*request.fit, prepared.bytes, *source, request.fixColors, tools, prepared.tools, temp);
    if (fitted.bytes)
        prepared.bytes = std::move(*fitted.bytes);
    prepared.fit = fitted.fit;
    prepared.fitShort = fitted.fellShort;
    prepared.smallestFitSize = fitted.smallestSize;
    return prepared;
}

// `files` runs parallel to `pictures`: one index serves both.
void LadderReduceUntilPlaced(EditSession& session, const std::vector<int>& pictures, const QStringList& files,
                             const PreparationOptions& options)
{
    const auto record = [&session](int picture) -> const TfnImage& {
        return session.WorkingImages().at(static_cast<std::size_t>(picture));
    };
    std::vector<std::size_t> reducible; // one for each entry
    QSet<std::int32_t> entries;
    for (std::size_t k = 0; k < pictures.size(); ++k)
        if (session.IsChanged(pictures[k]) && record(pictures[k]).Changed() && !record(pictures[k]).Fit
            && !entries.contains(record(pictures[k]).OrigOffset)) {
            entries.insert(record(pictures[k]).OrigOffset);
            reducible.push_back(k);
        }
    // Ordered once by the sizes at the start; equal sizes keep the caller's order.
    std::stable_sort(reducible.begin(), reducible.end(), [&](std::size_t a, std::size_t b) {
        return record(pictures[a]).NewSize > record(pictures[b]).NewSize;
    });
    SpaceVerdict verdict = CheckSpace(session);
    for (const std::size_t k : reducible) {
        if (verdict.Places())
            return;
        const int picture = pictures[k];
        const std::int32_t data = record(picture).NewSize;
        // Asks for at least one byte less than now: an entry of 5000 bytes gets at most 4999.
        const std::optional<std::int64_t> budget = SpaceBudget(session, picture, data - 1);
        const PreparedReplacement prepared = PrepareWithLadder(
            ReplacementRequestFor(session, picture, files[static_cast<qsizetype>(k)], options, budget.value_or(0)));
        // What it says was said when the file was first taken.
        if (prepared.fit && !prepared.failure && !prepared.refusal
            && EntryData(record(picture).Kind, prepared.bytes).size() < data
            && !session.ApplyReplacement(picture, prepared).Refused())
            verdict = CheckSpace(session);
    }
}

} // namespace glyphsmith::bench
