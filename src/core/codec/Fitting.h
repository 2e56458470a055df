#pragma once

// "Reduce colors to fit": a prepared replacement over the bytes it may take is made again from
// the picture reduced to a palette, at the highest quality whose entry reaches those bytes,
// found by a search on the quality. Like the rest of a replacement's preparation it works on
// private temporary files and touches no editing state and no host, so it runs on worker
// threads.

#include "../firmware/PictureKinds.h"
#include "FitChoice.h"
#include "PictureProcessing.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace glyphsmith {

class PngPicture;

// The lowest quality colour reduction goes down to unless told otherwise.
inline constexpr int kDefaultMinFitQuality = 60;

// The space a file must fit into, and how far its colours may be reduced to make it fit.
struct FitRequest {
    TImageKind entryKind = TImageKind::ikPng; // the kind of the new entry
    // The most data bytes the entry may hold by the size rule (nothing: any size); a file over
    // it is refused unless reduced.
    std::optional<std::int32_t> sizeLimit;
    std::int64_t target = 0;                // the data bytes that place with the other edits
    int minQuality = kDefaultMinFitQuality; // "Lowest fit quality"

    bool operator==(const FitRequest&) const = default;
};

// What reducing a picture's colours cost, measured on what the phone shows of it rather than
// taken from the tool: the root mean square difference of `shown` from `source` over the
// red, green, blue and alpha of every pixel, each colour weighted by its alpha (a see-through
// pixel's colour is not seen) and the alpha compared as it is. 0 for the same picture, at most
// 255; the pictures must be of one size.
double PictureLoss(const PngPicture& source, const PngPicture& shown);

// What one run of the colour reduction gave, as a search on the quality sees it.
struct QualityProbe {
    std::int64_t size; // the entry's data bytes; kNoReduction where the lowest quality cannot be kept
    int reached;       // the quality the tool reached (at most the one asked: the palette was full)
};
inline constexpr std::int64_t kNoReduction = std::numeric_limits<std::int64_t>::max();

// The highest quality from `floor` to 100 whose entry, as `probe` makes it, takes at most
// `target` bytes; nothing when not even the floor's does, or when `probe` gives nothing (a
// tool failed: the search ends there). Found by halving the range between a quality that
// reaches the target and one that does not, the best quality and the floor tried first; every
// quality above the one reached where the palette was full gives that same result. A quality
// whose entry comes within 2% of the target ends the search: a better one would gain the eye
// next to nothing. The sizes are taken to fall with the quality; where they do not, what is
// found still reaches the target.
std::optional<int> SearchQuality(int floor, std::int64_t target,
                                 const std::function<std::optional<QualityProbe>(int quality)>& probe);

// The qualities a picture of a set is measured at for the choice among its reductions
// (FitChoice.h): from the best to `floor` in ten even steps.
std::vector<int> OptionQualities(int floor);

// The reductions of `source` at each of `qualities` (the lowest quality of `fit` kept, the
// entry of its kind), each with its entry's bytes and its loss. A quality at which the lowest
// cannot be kept gives none, nor does one above where the palette was full (it gives that
// same palette); a failing tool ends them, its failure in the report. Where the entry is
// optimised (`optimize`, a PNG entry), only the largest and the smallest are: the others'
// bytes lose what the optimisers took off those two in proportion, by their size between.
std::vector<FitOption> MeasureReductions(const FitRequest& fit, const QByteArray& source,
                                         const std::vector<int>& qualities, bool optimize, PictureTools& tools,
                                         const ToolReport& report, TempPngFolder& temp);

// A replacement whose colours were reduced so that it fits the free space ("Reduce colors to
// fit"): the colours it kept, the quality reached (0-100), the data bytes it gained and what
// it cost the eye (a loss of 0 to 255, in millionths: the same wherever it was measured).
struct ColorFit {
    int colors = 0;
    int quality = 0;
    std::int64_t gained = 0;
    std::int64_t lossMillionths = 0;
    double Loss() const { return double(lossMillionths) / 1e6; }
    bool operator==(const ColorFit&) const = default;
};

// What fitting reached.
struct FitOutcome {
    // The reduced PNG stream taken: at the highest quality found whose entry reaches the
    // target; else the smallest, at the lowest quality, when it keeps the size rule. Nothing
    // when no reduction was taken.
    std::optional<QByteArray> bytes;
    // With it, the colours kept, the quality reached, the bytes gained and what it cost the
    // eye (PictureLoss).
    std::optional<ColorFit> fit;
    // The entry was over the target and no reduction reached it: the smallest entry a
    // reduction made, or nothing when the tool could not keep the lowest quality.
    bool fellShort = false;
    std::optional<std::int64_t> smallestSize;
};

// Fits `prepared` (the PNG stream made ready for the entry) into `fit` when its entry is over
// the target: `source` (the picture it was made from, colours fixed) is reduced at the highest
// quality, down to the lowest, whose entry reaches the target (SearchQuality). The search
// measures entries unoptimised; the one found is then optimised (when `optimize` and the entry
// is a PNG), and where that shrank it, a higher quality that reaches the target once optimised
// alike is tried too. A packed entry's file, or one with transparency, goes back to RGBA. A
// failing tool ends the search; its failure is in the tools' report.
FitOutcome FitToSize(const FitRequest& fit, const QByteArray& prepared, const QByteArray& source, bool optimize,
                     PictureTools& tools, const ToolReport& report, TempPngFolder& temp);

// What reducing colours did to a replacement, as the list and the information panel say it:
// "reduced to N colours, quality Q".
QString FitDescription(const ColorFit& fit);
// And as a batch's summary names every picture it reduced, with what that gained:
// "reduced to N colours, quality Q; B bytes gained".
QString FitGainDescription(const ColorFit& fit);

} // namespace glyphsmith
