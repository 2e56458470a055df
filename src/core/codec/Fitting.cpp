#include "Fitting.h"

#include "../base/FileBytes.h"
#include "../base/Translation.h"
#include "EntryEncoder.h"
#include "PngPicture.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace glyphsmith {

namespace {

Bytes AsBytes(const QByteArray& a)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size()));
}

// How many colours a picture holds, transparency counted.
int CountColors(const PngPicture& picture)
{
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

using Probe = std::function<std::optional<QualityProbe>(int quality)>;

// The quality a probe at `quality` shows not to reach the target: asked more than a full
// palette reached, the tool gives that same palette.
int NotReaching(int quality, const QualityProbe& p) { return std::min(quality, p.reached + 1); }

// The highest quality from `within` (known to reach `target`, with an entry of `size` bytes)
// up to below `above` (known not to) that reaches it: the range halved until it is one
// quality wide or an entry comes within 2% of the target. Nothing when `probe` gives nothing.
std::optional<int> Bisect(int within, std::int64_t size, int above, std::int64_t target, const Probe& probe)
{
    while (above - within > 1 && double(size) < 0.98 * double(target)) {
        const int middle = within + (above - within) / 2;
        const std::optional<QualityProbe> p = probe(middle);
        if (!p)
            return std::nullopt;
        if (p->size <= target) {
            within = middle;
            size = p->size;
        } else {
            above = NotReaching(middle, *p);
        }
    }
    return within;
}

// A reduction of the picture's colours, ready for its entry but not yet optimised.
struct Reduction {
    QByteArray reduced; // the palette picture the tool made
    QByteArray bytes;   // the stream the entry is made of
    std::int64_t size;  // the entry's data bytes
    ColorFit fit;
};

// Reduces the colours of one picture at the qualities a search asks for, each once, on
// private temporary files.
class Reducer {
public:
    Reducer(const FitRequest& fit, const QByteArray& source, bool optimize, PictureTools& tools,
            const ToolReport& report, TempPngFolder& temp)
        : fit_(fit)
        , source_(source)
        , picture_(PngPicture::Load(AsBytes(source), PngPicture::Transparency::Keep))
        , transparent_(picture_.HasTransparentPixels())
        , optimize_(optimize && fit.entryKind == TImageKind::ikPng)
        , tools_(tools)
        , report_(report)
        , failuresBefore_(report.failures.size())
        , temp_(temp)
    {
    }

    // The reduction that keeps at least the lowest quality and aims at `quality`; nothing
    // where the tool cannot keep the lowest, or failed.
    const std::optional<Reduction>& At(int quality)
    {
        const auto known = done_.find(quality);
        if (known != done_.end())
            return known->second;
        std::optional<Reduction>& made = done_[quality];
        if (Failed())
            return made;
        const QString path = temp_.MakeTempPngName();
        SaveFileAtomically(path, source_);
        const std::optional<int> reached = tools_.ReduceColors(path, {fit_.minQuality, quality});
        if (reached && !Failed()) {
            Reduction r{ReadFileBytes(path), {}, 0, {}};
            r.fit = {CountColors(PngPicture::Load(AsBytes(r.reduced), PngPicture::Transparency::Keep)), *reached};
            // A PNG entry's picture is read with its alpha channel only: a palette's
            // transparency would show opaque, so a picture with transparency goes back to RGBA,
            // which the optimisers are told to keep. The packed format has no palette at all:
            // its data is the same from any RGBA stream of the same pixels, measured on one
            // made here (the converter makes the entry's when it is taken).
            if (fit_.entryKind == TImageKind::ikPng && transparent_)
                tools_.ConvertPngToRgba(path);
            r.bytes = fit_.entryKind == TImageKind::ikPng ? ReadFileBytes(path) : ConvertToRgbaPng(r.reduced);
            r.size = EntryData(fit_.entryKind, r.bytes).size();
            made = std::move(r);
        }
        QFile::remove(path);
        return made;
    }

    std::optional<QualityProbe> Probe(int quality)
    {
        const std::optional<Reduction>& r = At(quality);
        if (Failed())
            return std::nullopt;
        if (!r)
            return QualityProbe{kNoReduction, quality};
        return QualityProbe{r->size, r->fit.quality};
    }

    // Where the runs made so far leave a search for `target` from `from` (which reaches it) up:
    // the highest quality known to reach it, with its size, and the lowest above it known not to.
    std::tuple<int, std::int64_t, int> Bracket(int from, std::int64_t target) const
    {
        int within = from;
        std::int64_t size = done_.at(from)->size;
        for (const auto& [quality, r] : done_)
            if (quality > within && r && r->size <= target) {
                within = quality;
                size = r->size;
            }
        int above = 101;
        for (const auto& [quality, r] : done_)
            if (quality > within && r && r->size > target)
                above = std::min(above, NotReaching(quality, {r->size, r->fit.quality}));
        return {within, size, std::max(above, within + 1)};
    }

    bool Failed() const { return report_.failures.size() != failuresBefore_; }
    // Whether finishing a reduction can shrink it.
    bool Optimizes() const { return optimize_; }

    // The reduction as the entry takes it: a packed entry's stream in RGBA, a PNG entry's
    // optimised when it is to be.
    Reduction Finished(const Reduction& r)
    {
        const bool convert = fit_.entryKind != TImageKind::ikPng;
        if (!convert && !optimize_)
            return r;
        Reduction finished = r;
        const QString path = temp_.MakeTempPngName();
        SaveFileAtomically(path, r.bytes);
        if (convert)
            tools_.ConvertPngToRgba(path);
        if (optimize_)
            tools_.OptimizePng(path, transparent_);
        finished.bytes = ReadFileBytes(path);
        QFile::remove(path);
        if (optimize_ && transparent_)
            finished.bytes = tools_.WithAlphaOf(std::move(finished.bytes), r.reduced);
        finished.size = EntryData(fit_.entryKind, finished.bytes).size();
        return finished;
    }

    // What the reduction costs the eye, in the picture the entry shows.
    double Loss(const Reduction& r) const
    {
        return PictureLoss(picture_, PngPicture::Load(AsBytes(r.bytes), fit_.entryKind == TImageKind::ikPng
                                                                            ? PngPicture::Transparency::AlphaChannelOnly
                                                                            : PngPicture::Transparency::Expand));
    }

private:
    const FitRequest& fit_;
    const QByteArray& source_;
    const PngPicture picture_;
    const bool transparent_;
    const bool optimize_;
    PictureTools& tools_;
    const ToolReport& report_;
    const std::size_t failuresBefore_;
    TempPngFolder& temp_;
    std::map<int, std::optional<Reduction>> done_;
};

// What a reduction taken did: its colours and quality, the bytes it gained and its loss.
ColorFit Made(ColorFit fit, std::int64_t gained, double loss)
{
    fit.gained = gained;
    fit.lossMillionths = std::llround(loss * 1e6);
    return fit;
}

} // namespace

double PictureLoss(const PngPicture& source, const PngPicture& shown)
{
    const std::vector<std::uint8_t>& a = source.Rgba();
    const std::vector<std::uint8_t>& b = shown.Rgba();
    if (a.size() != b.size() || a.empty())
        return 255;
    double sum = 0;
    for (std::size_t k = 0; k + 3 < a.size(); k += 4) {
        const double alphaA = a[k + 3] / 255.0;
        const double alphaB = b[k + 3] / 255.0;
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = a[k + c] * alphaA - b[k + c] * alphaB;
            sum += d * d;
        }
        const double d = double(a[k + 3]) - double(b[k + 3]);
        sum += d * d;
    }
    return std::sqrt(sum / double(a.size()));
}

std::optional<int> SearchQuality(int floor, std::int64_t target, const Probe& probe)
{
    floor = std::clamp(floor, 0, 100);
    const std::optional<QualityProbe> best = probe(100);
    if (!best)
        return std::nullopt;
    if (best->size <= target)
        return 100;
    const int above = NotReaching(100, *best);
    if (floor >= above)
        return std::nullopt;
    const std::optional<QualityProbe> lowest = probe(floor);
    if (!lowest || lowest->size > target)
        return std::nullopt;
    return Bisect(floor, lowest->size, above, target, probe);
}

std::vector<int> OptionQualities(int floor)
{
    floor = std::clamp(floor, 0, 100);
    constexpr int kSteps = 10;
    std::vector<int> qualities;
    for (int step = kSteps; step >= 0; --step)
        qualities.push_back(floor + (100 - floor) * step / kSteps);
    qualities.erase(std::unique(qualities.begin(), qualities.end()), qualities.end());
    return qualities;
}

std::vector<FitOption> MeasureReductions(const FitRequest& fit, const QByteArray& source,
                                         const std::vector<int>& qualities, bool optimize, PictureTools& tools,
                                         const ToolReport& report, TempPngFolder& temp)
{
    Reducer reducer(fit, source, optimize, tools, report, temp);
    std::vector<FitOption> options;
    std::vector<std::int64_t> unoptimised;
    std::optional<Reduction> highest, lowest;
    int full = 101; // asked this or more, the tool gives the full palette it gave before
    for (const int quality : qualities) {
        if (quality >= full)
            continue;
        const std::optional<Reduction>& r = reducer.At(quality);
        if (reducer.Failed())
            return {};
        if (!r)
            continue;
        if (r->fit.quality < quality)
            full = std::min(full, r->fit.quality + 1);
        options.push_back({quality, r->size, reducer.Loss(*r)});
        unoptimised.push_back(r->size);
        if (!highest)
            highest = r;
        lowest = r;
    }
    if (!lowest || !reducer.Optimizes())
        return options;
    // What the optimisers take off the largest and the smallest entry, the others' in between
    // by their size: the sizes are then what fitting can reach, the two ends exactly.
    const Reduction top = reducer.Finished(*highest);
    const Reduction bottom = options.size() > 1 ? reducer.Finished(*lowest) : top;
    if (reducer.Failed())
        return options;
    const double topShrink = double(top.size) / double(highest->size);
    const double bottomShrink = double(bottom.size) / double(lowest->size);
    const double span = double(highest->size - lowest->size);
    for (std::size_t k = 0; k < options.size(); ++k) {
        const double along = span > 0 ? double(unoptimised[k] - lowest->size) / span : 0;
        const double shrink = std::min(1.0, bottomShrink + (topShrink - bottomShrink) * along);
        options[k].bytes = std::llround(double(unoptimised[k]) * shrink);
    }
    options.front().bytes = std::min(options.front().bytes, top.size);
    options.back().bytes = std::min(options.back().bytes, bottom.size);
    return options;
}

FitOutcome FitToSize(const FitRequest& fit, const QByteArray& prepared, const QByteArray& source, bool optimize,
                     PictureTools& tools, const ToolReport& report, TempPngFolder& temp)
{
    FitOutcome outcome;
    const std::int64_t unreduced = EntryData(fit.entryKind, prepared).size();
    if (unreduced <= fit.target)
        return outcome;
    Reducer reducer(fit, source, optimize, tools, report, temp);
    const auto probe = [&reducer](int quality) { return reducer.Probe(quality); };
    const std::optional<int> found = SearchQuality(fit.minQuality, fit.target, probe);
    outcome.fellShort = true;
    if (reducer.Failed())
        return outcome;
    // Where nothing reaches the target unoptimised, the lowest quality may once optimised.
    const int quality = found.value_or(std::clamp(fit.minQuality, 0, 100));
    const std::optional<Reduction> taken = reducer.At(quality);
    if (!taken || reducer.Failed())
        return outcome;
    Reduction finished = reducer.Finished(*taken);
    if (finished.size > fit.target) {
        // Down to the lowest quality the target is out of reach: the smallest reduction still
        // brings the picture nearer, where it is smaller and keeps the size rule.
        outcome.smallestSize = finished.size;
        if (finished.size < unreduced && (!fit.sizeLimit || finished.size <= *fit.sizeLimit)) {
            outcome.bytes = finished.bytes;
            outcome.fit = Made(finished.fit, unreduced - finished.size, reducer.Loss(finished));
        }
        return outcome;
    }
    // Optimising shrank the entry: a higher quality may reach the target once optimised alike.
    // Larger entries shrink by other shares than smaller ones: each one taken tells the share
    // the next try goes by, a few times at most.
    constexpr int kTries = 3;
    int reached = quality;
    Reduction unfinished = *taken;
    for (int tries = 0; tries < kTries && reducer.Optimizes() && finished.size < unfinished.size && reached < 100;
         ++tries) {
        const double shrink = double(finished.size) / double(unfinished.size);
        const auto unoptimised = static_cast<std::int64_t>(std::floor(double(fit.target) / shrink));
        const auto [within, size, above] = reducer.Bracket(reached, unoptimised);
        const std::optional<int> higher = Bisect(within, size, above, unoptimised, probe);
        if (!higher || *higher <= reached || reducer.Failed())
            break;
        const std::optional<Reduction> better = reducer.At(*higher);
        if (!better)
            break;
        Reduction tried = reducer.Finished(*better);
        if (tried.size > fit.target || reducer.Failed())
            break;
        finished = std::move(tried);
        unfinished = *better;
        reached = *higher;
    }
    outcome.fellShort = false;
    outcome.bytes = finished.bytes;
    outcome.fit = Made(finished.fit, unreduced - finished.size, reducer.Loss(finished));
    return outcome;
}

QString FitDescription(const ColorFit& fit)
{
    return TrN("reduced to %1 color, quality %2", "reduced to %1 colors, quality %2", fit.colors)
        .arg(fit.colors)
        .arg(fit.quality);
}

QString FitGainDescription(const ColorFit& fit)
{
    return FitDescription(fit) + QStringLiteral("; ")
           + TrN("%1 byte gained", "%1 bytes gained", fit.gained).arg(fit.gained);
}

} // namespace glyphsmith
