#pragma once

// How "Reduce colors to fit" worked before its search on the quality and its choice over the
// whole set, kept as the baseline the fitting benchmarks measure against: quality ranges
// from 95-100 down to the lowest quality in fixed steps, every one run through pngquant and
// the optimisers until an entry reaches the target; and a batch reducing its largest pictures
// first, each as far as the space then asks.

#include "core/codec/Replacement.h"
#include "core/commands/ReplaceCommand.h"

#include <vector>

namespace glyphsmith {
class EditSession;
}

namespace glyphsmith::bench {

// 95-100, 85-95, 75-90, 65-85 and on in the same steps, the last one's lower end `floor`.
std::vector<QualityRange> LadderRanges(int floor);

// FitToSize by the ladder: the first range, best first, whose entry reaches the target; else
// the smallest reached, where it keeps the size rule. Its loss is measured as FitToSize's.
FitOutcome LadderFit(const FitRequest& fit, const QByteArray& prepared, const QByteArray& source, bool optimize,
                     PictureTools& tools, const ToolReport& report, TempPngFolder& temp);

// PrepareReplacement with its fit made by the ladder.
PreparedReplacement PrepareWithLadder(const ReplacementRequest& request);

// The batch's fitting by the ladder, after its files are applied: while the edits do not
// place, the largest of `pictures` not yet reduced, one after another, reduced to the most
// bytes that place (SpaceBudget), no lower than the lowest fit quality. `files` are the
// pictures' files.
void LadderReduceUntilPlaced(EditSession& session, const std::vector<int>& pictures, const QStringList& files,
                             const PreparationOptions& options);

} // namespace glyphsmith::bench
