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

    // Placing is not a sum of bytes: a reduction taken on the way may not be needed. Each step
    // back that still places is kept, the one that gives back the most loss first, until none is.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::size_t> reduced;
        for (std::size_t i = 0; i < n; ++i)
            if (at[i] > 0)
                reduced.push_back(i);
        const auto given = [&](std::size_t i) {
            return double(candidates[i].pixels) * (option(i, at[i]).loss - option(i, at[i] - 1).loss);
        };
        std::stable_sort(reduced.begin(), reduced.end(),
                         [&](std::size_t a, std::size_t b) { return given(a) > given(b); });
        for (const std::size_t i : reduced) {
            take(i, at[i] - 1);
            if (check(bytes) == 0)
                changed = true;
            else
                take(i, at[i] + 1);
        }
    }
    return choice(true);
}

} // namespace glyphsmith
