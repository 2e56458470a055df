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

// The entry a file must fit into, and how far its colours may be reduced to make it fit.
struct FitRequest {
    TImageKind entryKind = TImageKind::ikPng; // the kind of the new entry
    std::int32_t sizeLimit = 0;               // the most data bytes the entry may hold
    int minQuality = kDefaultMinFitQuality;   // "Lowest fit quality"

    bool operator==(const FitRequest&) const = default;
};

// The ranges a fit tries, best first: 95-100, 85-95, 75-90, 65-85 and on in the same
// steps, the last one's lower end being `floor` (0-100) where the steps would pass below it.
std::vector<QualityRange> FitQualityRanges(int floor);

// What fitting reached.
struct FitOutcome {
    std::optional<QByteArray> bytes; // the reduced PNG stream that fits; nothing when none did
    std::optional<ColorFit> fit;     // with it, the colours kept and the quality reached
    // Nothing fitted down to the lowest quality: the smallest entry size reached.
    std::optional<std::int64_t> smallestSize;
};

// Fits `prepared` (the PNG stream made ready for the entry) into `fit` when it is over the
// limit: `source` (the picture it was made from, colours fixed) is reduced at falling
// quality ranges until the entry made from it fits. A PNG entry's file is then optimised
// (when `optimize`), a packed one's or one with transparency converted to RGBA. A failing
// tool ends the search; its failure is in the tools' report.
FitOutcome FitToSize(const FitRequest& fit, const QByteArray& prepared, const QByteArray& source, bool optimize,
                     PictureTools& tools, const ToolReport& report, TempPngFolder& temp);

// What reducing colours did to a replacement, as the list and the information panel say it:
// "reduced to N colours, quality Q".
QString FitDescription(const ColorFit& fit);

} // namespace glyphsmith
