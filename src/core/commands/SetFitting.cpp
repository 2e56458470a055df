#include "SetFitting.h"

#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryEncoder.h"
#include "../editing/EditSession.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

namespace glyphsmith {

namespace {

// Runs `work` for each of `count` items on worker threads, as many at once as the machine
// runs, while the window repaints and says how many are done. Each one's result, in order;
// nothing once a stop is asked, what runs then being waited for.
template <class Result>
std::optional<std::vector<Result>> WhileRepainting(Host& host, std::size_t count,
                                                   const std::function<Result(std::size_t)>& work)
{
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    std::vector<std::future<Result>> futures;
    for (std::size_t k = 0; k < count; ++k) {
        auto promise = std::make_shared<std::promise<Result>>();
        futures.push_back(promise->get_future());
        pool.start([promise, &work, k] {
            try {
                promise->set_value(work(k));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }
    std::vector<Result> results;
    for (std::size_t k = 0; k < count; ++k) {
        while (futures[k].wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            host.ProcessEvents();
            if (host.StopRequested()) {
                pool.clear();
                pool.waitForDone();
                return std::nullopt;
            }
        }
        results.push_back(futures[k].get());
        host.SetStatusText(0, TrN("Reducing colors to fit: %1 of %2 picture",
                                  "Reducing colors to fit: %1 of %2 pictures", qint64(count))
                                  .arg(k + 1)
                                  .arg(count));
    }
    return results;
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
{
    std::vector<ReplacementRequest> requests;
    for (const Edit& e : edits_) {
        const TfnImage& made = session_.WorkingImages.at(static_cast<std::size_t>(e.picture));
        // A picture its own fit reduced already (a file larger than any entry could ever take)
        // is as good as it can be: it may only lose more.
        candidates_.push_back(
            {std::int64_t(made.Width) * made.Height, {{-1, made.NewSize, made.Fit ? made.Fit->Loss() : 0}}});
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
        for (const FitOption& o : (*measured)[k].options)
            if (o.bytes < candidates_[k].options.front().bytes)
                candidates_[k].options.push_back(o);
    }
}

std::vector<SupposedEntry> SetFitting::Smallest() const
{
    std::vector<SupposedEntry> smallest;
    for (std::size_t k = 0; k < edits_.size(); ++k) {
        const auto& options = candidates_[k].options;
        smallest.push_back(
            {edits_[k].picture,
             std::min_element(options.begin(), options.end(), [](const FitOption& a, const FitOption& b) {
                 return a.bytes < b.bytes;
             })->bytes});
    }
    return smallest;
}

bool SetFitting::Reduce(const std::function<bool(std::size_t)>& kept)
{
    Host& host = session_.host();
    std::vector<std::size_t> set; // the edits that could be reduced
    std::vector<FitCandidate> candidates;
    for (std::size_t k = 0; k < edits_.size(); ++k)
        if (kept(k) && candidates_[k].options.size() > 1) {
            set.push_back(k);
            candidates.push_back(candidates_[k]);
        }
    if (set.empty() || CheckSpace(session_).Places())
        return true;
    const FitChoice choice = ChooseLeastLoss(candidates, [&](const std::vector<std::int64_t>& bytes) -> std::int64_t {
        std::vector<SupposedEntry> supposed;
        for (std::size_t i = 0; i < set.size(); ++i)
            supposed.push_back({edits_[set[i]].picture, bytes[i]});
        const SpaceVerdict verdict = CheckSpace(session_, supposed);
        return verdict.Places() ? 0 : std::max<std::int64_t>(1, verdict.BytesShort());
    });

    // Each one chosen prepared again, aiming at the bytes chosen for it.
    std::vector<std::size_t> reduced;
    std::vector<ReplacementRequest> requests;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (choice.option[i] > 0) {
            const Edit& e = edits_[set[i]];
            reduced.push_back(set[i]);
            requests.push_back(ReplacementRequestFor(session_, e.picture, e.path, options_,
                                                     candidates[i].options[choice.option[i]].bytes));
        }
    const std::optional<std::vector<PreparedReplacement>> prepared = WhileRepainting<PreparedReplacement>(
        host, requests.size(), [&](std::size_t k) { return PrepareReplacement(requests[k], options_.cache.get()); });
    if (!prepared)
        return false;
    for (std::size_t k = 0; k < reduced.size(); ++k) {
        const PreparedReplacement& p = (*prepared)[k];
        const int picture = edits_[reduced[k]].picture;
        toolFailures_(reduced[k], p.tools);
        host.SetStatusText(0, Tr("Reducing colors to fit: %1").arg(session_.PictureLabel(picture)));
        const TfnImage& made = session_.WorkingImages.at(static_cast<std::size_t>(picture));
        QStringList said; // said when the file was first taken
        if (p.fit && !p.failure && !p.refusal && EntryData(made.Kind, p.bytes).size() < made.NewSize)
            session_.ApplyReplacement(picture, p, &said);
    }
    return true;
}

} // namespace glyphsmith
