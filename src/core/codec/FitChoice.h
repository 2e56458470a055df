#pragma once

// "Reduce colors to fit" over a whole set: which pictures to reduce, and how far, so that the
// set places at the least loss to the eye. The choice knows nothing of the space itself: it
// asks a check, so that it works alike on any placement.

#include <cstdint>
#include <functional>
#include <vector>

namespace glyphsmith {

// One way to store a picture of the set: as it is, or reduced at a quality.
struct FitOption {
    int quality = -1;       // asked of the tool; -1 for the picture as it is
    std::int64_t bytes = 0; // the entry's data bytes
    double loss = 0;        // what it costs the eye (PictureLoss), 0 as it is
};

// A picture the set may reduce: how it may be stored, the first as it is, and its pixels,
// which weigh its loss: a large picture that looks worse costs more than a small one.
struct FitCandidate {
    std::int64_t pixels = 0;
    std::vector<FitOption> options;
};

// The bytes the set lacks when each candidate takes the bytes given for it; 0 when it places.
using SetSpaceCheck = std::function<std::int64_t(const std::vector<std::int64_t>& bytes)>;

struct FitChoice {
    std::vector<std::size_t> option; // for each candidate, the option taken
    bool places = false;
};

// The option for each candidate whose bytes place the set at the least total loss, each
// candidate's loss weighted by its pixels. The reductions are taken in the order of the least
// loss for each byte they save, until the set places; then every reduction the set places
// without is taken back, the costliest first. Where not even the smallest option of every
// candidate places the set, those smallest, with `places` false.
FitChoice ChooseLeastLoss(const std::vector<FitCandidate>& candidates, const SetSpaceCheck& check);

// From `option`, one for each candidate with which the set places: each step back to an
// option that loses less for more bytes, the nearest in bytes, that the set still places with,
// until none is; first the step that gives back the most loss weighted by pixels, or
// (WorstFirst) that of the candidate that loses the most. The options taken.
enum class TakeBackOrder { MostWeightedLoss, WorstFirst };
std::vector<std::size_t> TakeBackWhilePlacing(const std::vector<FitCandidate>& candidates,
                                              std::vector<std::size_t> option, const SetSpaceCheck& check,
                                              TakeBackOrder order = TakeBackOrder::MostWeightedLoss);

// The total loss of a choice, each candidate's weighted by its pixels.
double WeightedLoss(const std::vector<FitCandidate>& candidates, const std::vector<std::size_t>& option);

} // namespace glyphsmith
