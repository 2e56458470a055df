#include "SetFitting.h"

#include "../base/Host.h"
#include "../base/Translation.h"
#include "../base/Workers.h"
#include "../codec/EntryEncoder.h"
#include "../editing/EditSession.h"

#include <algorithm>

namespace glyphsmith {

namespace {

// `work` for each of `count` items on worker threads while the window repaints and says how
// many are done; nothing once a stop is asked.
template <class Result>
std::optional<std::vector<Result>> WhileRepainting(Host& host, std::size_t count,
                                                   const std::function<Result(std::size_t)>& work)
{
    return RunOnWorkersUntilStopped<Result>(host, count, work, [&host, count](std::size_t done) {
        host.SetStep(
            TrN("Reducing colors to fit: %1 of %2 picture", "Reducing colors to fit: %1 of %2 pictures", qint64(count))
                .arg(done)
                .arg(count));
    });
}

// A picture's reductions as measured on a worker thread.
struct Measured {
    std::vector<FitOption> options;
    ToolReport report;
};

} // namespace

SetFitting::SetFitting(EditSession& session, std::vector<Edit> edits, const PreparationOptions& options,
                       const ToolFailures& toolFailures)
    : session_(session)
    , edits_(std::move(edits))
    , options_(options)
    , toolFailures_(toolFailures)
    , measured_(edits_.size())
    , taken_(edits_.size())
{
    std::vector<ReplacementRequest> requests;
    for (const Edit& e : edits_) {
        first_.push_back(Now(e.picture));
        requests.push_back(ReplacementRequestFor(session_, e.picture, e.path, options_, 0));
    }
    const std::vector<int> qualities = OptionQualities(options_.fitFloor.value_or(kDefaultMinFitQuality));
    const std::optional<std::vector<Measured>> measured
        = WhileRepainting<Measured>(session_.host(), requests.size(), [&](std::size_t k) {
              Measured m;
              m.options = ReductionOptions(requests[k], qualities, m.report);
              return m;
          });
    if (!measured)
        return; // stopped: nothing is reduced
    for (std::size_t k = 0; k < measured->size(); ++k) {
        toolFailures_(k, (*measured)[k].report);
        measured_[k] = (*measured)[k].options;
    }
}

FitOption SetFitting::Now(int picture) const
{
    const TfnImage& now = session_.WorkingImages().at(static_cast<std::size_t>(picture));
    // A picture reduced already (by its own fit, for a file larger than any entry could ever
    // take, or by an earlier round) loses what its reduction cost.
    return {now.Fit ? now.Fit->quality : -1, now.NewSize, now.Fit ? now.Fit->Loss() : 0};
}

FitCandidate SetFitting::Candidate(std::size_t edit) const
{
    const TfnImage& now = session_.WorkingImages().at(static_cast<std::size_t>(edits_[edit].picture));
    FitCandidate candidate{std::int64_t(now.Width) * now.Height, {Now(edits_[edit].picture)}};
    for (const FitOption& o : measured_[edit])
        if (o.bytes < now.NewSize)
            candidate.options.push_back(o);
    return candidate;
}

std::vector<SupposedEntry> SetFitting::Smallest() const
{
    std::vector<SupposedEntry> smallest;
    for (std::size_t k = 0; k < edits_.size(); ++k) {
        const FitCandidate c = Candidate(k);
        smallest.push_back(
            {edits_[k].picture,
             std::min_element(c.options.begin(), c.options.end(), [](const FitOption& a, const FitOption& b) {
                 return a.bytes < b.bytes;
             })->bytes});
    }
    return smallest;
}

std::int64_t SetFitting::Lacking(const std::vector<std::size_t>& set, const std::vector<std::int64_t>& bytes) const
{
    std::vector<SupposedEntry> supposed;
    for (std::size_t i = 0; i < set.size(); ++i)
        supposed.push_back({edits_[set[i]].picture, bytes[i]});
    const SpaceVerdict verdict = CheckSpace(session_, supposed);
    return verdict.Places() ? 0 : std::max<std::int64_t>(1, verdict.BytesShort());
}

bool SetFitting::Reduce(const std::function<bool(std::size_t)>& kept)
{
    // The bytes chosen are what the optimisers are taken to reach: where a picture's do not,
    // the next round chooses again from where the edits then stand.
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds && !CheckSpace(session_).Places(); ++round) {
        std::vector<std::size_t> set;
        std::vector<FitCandidate> candidates;
        for (std::size_t k = 0; k < edits_.size(); ++k)
            if (kept(k))
                if (FitCandidate c = Candidate(k); c.options.size() > 1) {
                    set.push_back(k);
                    candidates.push_back(std::move(c));
                }
        const FitChoice choice
            = ChooseLeastLoss(candidates, [&](const std::vector<std::int64_t>& bytes) { return Lacking(set, bytes); });
        std::vector<std::pair<std::size_t, std::int64_t>> targets;
        for (std::size_t i = 0; i < set.size(); ++i)
            if (choice.option[i] > 0)
                targets.push_back({set[i], candidates[i].options[choice.option[i]].bytes});
        const std::optional<std::vector<std::size_t>> taken = Take(targets);
        if (!taken)
            return false;
        if (taken->empty())
            break;
    }
    return GiveBack(kept);
}

bool SetFitting::GiveBack(const std::function<bool(std::size_t)>& kept)
{
    if (!CheckSpace(session_).Places())
        return true;
    // Each picture reduced, from where it stands: as it was before, or any of its reductions.
    std::vector<std::size_t> set;
    std::vector<FitCandidate> candidates;
    std::vector<std::size_t> start;
    for (std::size_t k = 0; k < edits_.size(); ++k)
        if (kept(k) && taken_[k]) {
            const TfnImage& now = session_.WorkingImages().at(static_cast<std::size_t>(edits_[k].picture));
            FitCandidate c{std::int64_t(now.Width) * now.Height, {first_[k]}};
            c.options.insert(c.options.end(), measured_[k].begin(), measured_[k].end());
            c.options.push_back(Now(edits_[k].picture));
            set.push_back(k);
            start.push_back(c.options.size() - 1);
            candidates.push_back(std::move(c));
        }
    // What the space leaves goes first to the pictures that lost the most.
    const std::vector<std::size_t> option = TakeBackWhilePlacing(
        candidates, start, [&](const std::vector<std::int64_t>& bytes) { return Lacking(set, bytes); },
        TakeBackOrder::WorstFirst);
    std::vector<std::pair<std::size_t, std::int64_t>> targets;
    std::vector<std::optional<PreparedReplacement>> before;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (option[i] != start[i]) {
            targets.push_back({set[i], candidates[i].options[option[i]].bytes});
            before.push_back(taken_[set[i]]);
        }
    const std::optional<std::vector<std::size_t>> given = Take(targets);
    if (!given)
        return false;
    // Where the bytes reached were more than the ones chosen, the last ones given back are
    // taken back until the edits place.
    for (std::size_t k = given->size(); k > 0 && !CheckSpace(session_).Places(); --k) {
        const std::size_t edit = (*given)[k - 1];
        const auto was
            = std::find_if(targets.begin(), targets.end(), [edit](const auto& t) { return t.first == edit; });
        const std::optional<PreparedReplacement>& previous = before[std::size_t(was - targets.begin())];
        session_.ApplyReplacement(edits_[edit].picture, *previous); // said when the file was first taken
        taken_[edit] = previous;
    }
    return true;
}

std::optional<std::vector<std::size_t>>
SetFitting::Take(const std::vector<std::pair<std::size_t, std::int64_t>>& targets)
{
    Host& host = session_.host();
    std::vector<ReplacementRequest> requests;
    requests.reserve(targets.size());
    for (const auto& [edit, bytes] : targets)
        requests.push_back(ReplacementRequestFor(session_, edits_[edit].picture, edits_[edit].path, options_, bytes));
    const std::optional<std::vector<PreparedReplacement>> prepared = WhileRepainting<PreparedReplacement>(
        host, requests.size(), [&](std::size_t k) { return PrepareReplacement(requests[k], options_.cache.get()); });
    if (!prepared)
        return std::nullopt;
    std::vector<std::size_t> taken;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const PreparedReplacement& p = (*prepared)[k];
        const std::size_t edit = targets[k].first;
        const int picture = edits_[edit].picture;
        toolFailures_(edit, p.tools);
        host.SetStep(Tr("Reducing colors to fit: %1").arg(session_.PictureLabel(picture)));
        const TfnImage& now = session_.WorkingImages().at(static_cast<std::size_t>(picture));
        const std::int64_t bytes = p.failure || p.refusal ? -1 : EntryData(now.Kind, p.bytes).size();
        // Taken where it changes the picture within what was aimed at.
        if (bytes < 0 || bytes == now.NewSize || bytes > std::max<std::int64_t>(targets[k].second, now.NewSize))
            continue;
        // What it says was said when the file was first taken.
        if (!session_.ApplyReplacement(picture, p).Refused()) {
            taken_[edit] = p;
            taken.push_back(edit);
        }
    }
    return taken;
}

} // namespace glyphsmith
