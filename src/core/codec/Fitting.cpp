#include "Fitting.h"

#include "../base/FileBytes.h"
#include "../base/Translation.h"
#include "EntryEncoder.h"
#include "PngPicture.h"

#include <QFile>

#include <algorithm>

namespace glyphsmith {

namespace {

Bytes AsBytes(const QByteArray& a)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size()));
}

// How many colours a picture holds, transparency counted.
int CountColors(const QByteArray& png)
{
    const PngPicture picture = PngPicture::Load(AsBytes(png), PngPicture::Transparency::Expand);
    std::vector<std::uint32_t> colors;
    const auto& rgba = picture.Rgba();
    colors.reserve(rgba.size() / 4);
    for (std::size_t k = 0; k + 3 < rgba.size(); k += 4)
        colors.push_back(static_cast<std::uint32_t>(rgba[k]) | static_cast<std::uint32_t>(rgba[k + 1]) << 8
                         | static_cast<std::uint32_t>(rgba[k + 2]) << 16
                         | static_cast<std::uint32_t>(rgba[k + 3]) << 24);
    std::sort(colors.begin(), colors.end());
    return static_cast<int>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

} // namespace

std::vector<QualityRange> FitQualityRanges(int floor)
{
    std::vector<QualityRange> ranges;
    for (int step = 0;; ++step) {
        const int min = 95 - 10 * step;
        const int max = 100 - 5 * step;
        if (min <= floor) {
            ranges.push_back({floor, std::max(floor, max)});
            return ranges;
        }
        ranges.push_back({min, max});
    }
}

FitOutcome FitToSize(const FitRequest& fit, const QByteArray& prepared, const QByteArray& source, bool optimize,
                     PictureTools& tools, const ToolReport& report, TempPngFolder& temp)
{
    FitOutcome outcome;
    const std::int64_t unreduced = EntryData(fit.entryKind, prepared).size();
    if (unreduced <= fit.target)
        return outcome;
    const std::size_t failuresBefore = report.failures.size();
    const bool transparent = PngPicture::Load(AsBytes(source), PngPicture::Transparency::Keep).HasTransparentPixels();
    std::optional<QByteArray> smallest;
    std::optional<ColorFit> smallestFit;
    for (const QualityRange& range : FitQualityRanges(fit.minQuality)) {
        const QString path = temp.MakeTempPngName();
        SaveFileAtomically(path, source);
        const std::optional<int> quality = tools.ReduceColors(path, range);
        if (report.failures.size() != failuresBefore) {
            QFile::remove(path); // the tool failed: the next range would fail alike
            break;
        }
        if (!quality) {
            QFile::remove(path);
            continue;
        }
        const QByteArray reduced = ReadFileBytes(path);
        const int colors = CountColors(reduced);
        // The packed format has no palette. A PNG entry's picture is read with its alpha
        // channel only: a palette's transparency would show opaque, so a picture with
        // transparency goes back to RGBA, which the optimisers are told to keep.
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
            outcome.bytes = std::move(bytes);
            outcome.fit = ColorFit{colors, *quality};
            return outcome;
        }
        if (!outcome.smallestSize || size < *outcome.smallestSize) {
            outcome.smallestSize = size;
            smallest = std::move(bytes);
            smallestFit = ColorFit{colors, *quality};
        }
    }
    // Down to the lowest quality the target is out of reach: the smallest reduction still
    // brings the picture nearer, where it is smaller and keeps the size rule.
    outcome.fellShort = true;
    if (smallest && *outcome.smallestSize < unreduced && (!fit.sizeLimit || *outcome.smallestSize <= *fit.sizeLimit)) {
        outcome.bytes = std::move(smallest);
        outcome.fit = smallestFit;
    }
    return outcome;
}

QString FitDescription(const ColorFit& fit)
{
    return TrN("reduced to %1 color, quality %2", "reduced to %1 colors, quality %2", fit.colors)
        .arg(fit.colors)
        .arg(fit.quality);
}

} // namespace glyphsmith
