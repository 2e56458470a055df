#include "FitChoice.h"

#include <algorithm>
#include <optional>

namespace glyphsmith {

namespace {

// The options a candidate steps through from its first, each smaller than the one before and
// reached at the least loss for each byte saved: the lower convex hull of its bytes and
// losses. An option that saves bytes at a loss another beats on both never is one.
std::vector<std::size_t> Steps(const FitCandidate& candidate)
{
    std::vector<std::size_t> steps{0};
    for (;;) {
        const FitOption& from = candidate.options[steps.back()];
        std::optional<std::size_t> next;
        double nextSlope = 0;
        for (std::size_t k = 1; k < candidate.options.size(); ++k) {
            const FitOption& to = candidate.options[k];
            if (to.bytes >= from.bytes)
                continue;
            const double slope = (to.loss - from.loss) / double(from.bytes - to.bytes);
            if (!next || slope < nextSlope || (slope == nextSlope && to.bytes < candidate.options[*next].bytes)) {
                next = k;
                nextSlope = slope;
            }
        }
        if (!next)
            return steps;
        steps.push_back(*next);
    }
}

// The options whose bytes place the set at the least loss weighted by pixels: the reductions
// in the order of the least weighted loss for each byte, then those not needed taken back.
FitChoice LeastWeightedLoss(const std::vector<FitCandidate>& candidates, const SetSpaceCheck& check)
{
    const std::size_t n = candidates.size();
    std::vector<std::vector<std::size_t>> steps(n);
    for (std::size_t i = 0; i < n; ++i)
        steps[i] = Steps(candidates[i]);
    std::vector<std::size_t> at(n, 0); // each candidate's place along its steps
    std::vector<std::int64_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = candidates[i].options[0].bytes;
    const auto option
        = [&](std::size_t i, std::size_t place) -> const FitOption& { return candidates[i].options[steps[i][place]]; };
    const auto take = [&](std::size_t i, std::size_t place) {
        at[i] = place;
        bytes[i] = option(i, place).bytes;
    };
    const auto choice = [&](bool places) {
        FitChoice made{std::vector<std::size_t>(n), places};
        for (std::size_t i = 0; i < n; ++i)
            made.option[i] = steps[i][at[i]];
        return made;
    };

    // Reductions in the order of the least weighted loss for each byte they save; the space is
    // asked again once they saved what it lacked at the last asking.
    std::int64_t lacking = check(bytes);
    std::int64_t saved = 0;
    while (lacking > 0) {
        std::optional<std::size_t> cheapest;
        double cheapestSlope = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (at[i] + 1 >= steps[i].size())
                continue;
            const FitOption& from = option(i, at[i]);
            const FitOption& to = option(i, at[i] + 1);
            const double slope = double(candidates[i].pixels) * (to.loss - from.loss) / double(from.bytes - to.bytes);
            if (!cheapest || slope < cheapestSlope) {
                cheapest = i;
                cheapestSlope = slope;
            }
        }
        if (!cheapest)
            return choice(false); // every candidate at its smallest, and still short
        saved += bytes[*cheapest] - option(*cheapest, at[*cheapest] + 1).bytes;
        take(*cheapest, at[*cheapest] + 1);
        if (saved >= lacking) {
            lacking = check(bytes);
            saved = 0;
        }
    }

    // Placing is not a sum of bytes: a reduction taken on the way may not be needed.
    return {TakeBackWhilePlacing(candidates, choice(true).option, check), true};
}

} // namespace

double WeightedLoss(const std::vector<FitCandidate>& candidates, const std::vector<std::size_t>& option)
{
    double total = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        total += double(candidates[i].pixels) * candidates[i].options[option[i]].loss;
    return total;
}

FitChoice ChooseLeastLoss(const std::vector<FitCandidate>& candidates, const SetSpaceCheck& check)
{
    // The worst loss first: the least bound on the loss of any one picture's reduction within
    // which the set places, each candidate then at its smallest option within it. (A
    // candidate's first option is always within: it is how the candidate stands.)
    std::vector<double> bounds{0};
    for (const FitCandidate& c : candidates)
        for (const FitOption& o : c.options)
            bounds.push_back(o.loss);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    const auto within = [&](double bound) {
        std::vector<FitCandidate> kept = candidates;
        for (FitCandidate& c : kept)
            c.options.erase(std::remove_if(c.options.begin() + 1, c.options.end(),
                                           [bound](const FitOption& o) { return o.loss > bound; }),
                            c.options.end());
        return kept;
    };
    const auto smallest = [&](const std::vector<FitCandidate>& set) {
        std::vector<std::int64_t> bytes;
        bytes.reserve(set.size());
        for (const FitCandidate& c : set)
            bytes.push_back(std::min_element(c.options.begin(), c.options.end(), [](const auto& a, const auto& b) {
                                return a.bytes < b.bytes;
                            })->bytes);
        return bytes;
    };
    if (check(smallest(within(bounds.back()))) > 0)
        return LeastWeightedLoss(candidates, check); // not even all at their smallest place
    std::size_t low = 0, high = bounds.size() - 1;   // bounds[high] places
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (check(smallest(within(bounds[middle]))) == 0)
            high = middle;
        else
            low = middle + 1;
    }
    // Within it, the least loss over the set; the options numbered as the candidates' own.
    const std::vector<FitCandidate> bounded = within(bounds[high]);
    FitChoice choice = LeastWeightedLoss(bounded, check);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const FitOption& taken = bounded[i].options[choice.option[i]];
        for (std::size_t k = 0; k < candidates[i].options.size(); ++k)
            if (candidates[i].options[k].bytes == taken.bytes && candidates[i].options[k].loss == taken.loss) {
                choice.option[i] = k;
                break;
            }
    }
    return choice;
}

std::vector<std::size_t> TakeBackWhilePlacing(const std::vector<FitCandidate>& candidates,
                                              std::vector<std::size_t> option, const SetSpaceCheck& check,
                                              TakeBackOrder order)
{
    const std::size_t n = candidates.size();
    std::vector<std::int64_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = candidates[i].options[option[i]].bytes;
    // The option a step back from candidate i's: of those that lose less for more bytes, the
    // one with the fewest bytes.
    const auto back = [&](std::size_t i) -> std::optional<std::size_t> {
        const FitOption& from = candidates[i].options[option[i]];
        std::optional<std::size_t> found;
        for (std::size_t k = 0; k < candidates[i].options.size(); ++k) {
            const FitOption& to = candidates[i].options[k];
            if (to.loss < from.loss && to.bytes > from.bytes
                && (!found || to.bytes < candidates[i].options[*found].bytes))
                found = k;
        }
        return found;
    };
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::pair<double, std::size_t>> steps; // the loss each gives back, and which
        for (std::size_t i = 0; i < n; ++i)
            if (const std::optional<std::size_t> k = back(i)) {
                const double loss = candidates[i].options[option[i]].loss;
                steps.push_back({order == TakeBackOrder::WorstFirst
                                     ? loss
                                     : double(candidates[i].pixels) * (loss - candidates[i].options[*k].loss),
                                 i});
            }
        std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [given, i] : steps) {
            const std::size_t was = option[i];
            option[i] = *back(i);
            bytes[i] = candidates[i].options[option[i]].bytes;
            if (check(bytes) == 0) {
                changed = true;
                continue;
            }
            option[i] = was;
            bytes[i] = candidates[i].options[was].bytes;
        }
    }
    return option;
}

} // namespace glyphsmith
