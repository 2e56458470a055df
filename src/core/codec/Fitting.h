#pragma once

// "Reduce colors to fit": a prepared replacement over its entry's size limit is made again
// from the picture reduced to a palette, at falling quality ranges, the first that fits
// being taken. Like the rest of a replacement's preparation it works on private temporary
// files and touches no editing state and no host, so it runs on worker threads.

#include "../firmware/ImageTable.h"
#include "PictureProcessing.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace glyphsmith {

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

// The ranges a fit tries, best first: 95-100, 85-95, 75-90, 65-85 and on in the same
// steps, the last one's lower end being `floor` (0-100) where the steps would pass below it.
std::vector<QualityRange> FitQualityRanges(int floor);

// What fitting reached.
struct FitOutcome {
    // The reduced PNG stream taken: the first, best quality first, whose entry reaches the
    // target; else the smallest reached down to the lowest quality, when it keeps the size
    // rule. Nothing when no reduction was taken.
    std::optional<QByteArray> bytes;
    std::optional<ColorFit> fit; // with it, the colours kept and the quality reached
    // The entry was over the target and no reduction reached it: the smallest entry a
    // reduction made, or nothing when the tool could keep the lowest quality in no range.
    bool fellShort = false;
    std::optional<std::int64_t> smallestSize;
};

// Fits `prepared` (the PNG stream made ready for the entry) into `fit` when its entry is over
// the target: `source` (the picture it was made from, colours fixed) is reduced at falling
// quality ranges until the entry made from it reaches the target. A PNG entry's file is then
// optimised (when `optimize`), a packed one's or one with transparency converted to RGBA. A
// failing tool ends the search; its failure is in the tools' report.
FitOutcome FitToSize(const FitRequest& fit, const QByteArray& prepared, const QByteArray& source, bool optimize,
                     PictureTools& tools, const ToolReport& report, TempPngFolder& temp);

// What reducing colours did to a replacement, as the list and the information panel say it:
// "reduced to N colours, quality Q".
QString FitDescription(const ColorFit& fit);

} // namespace glyphsmith
