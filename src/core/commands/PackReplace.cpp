// Replacing the pictures of a pack as one command: the files are prepared on worker
// threads, the picture tools of several files running at once, and applied one by one in
// the review's order on the window's thread, exactly as single replacements would be.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryEncoder.h"
#include "../editing/EditSession.h"
#include "../editing/SpaceCheck.h"
#include "IconPack.h"
#include "ReplaceCommand.h"

#include <QHash>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace glyphsmith {

namespace {

// One replacement the review plans.
struct Planned {
    QString fileName;
    QString path;
    int picture;
};

// The system's texts break lines with LF CR or CR LF; a summary lists each reason on one.
QString OneLine(QString text)
{
    for (const char* lineBreak : {"\n\r", "\r\n", "\n", "\r"})
        text.replace(QLatin1String(lineBreak), QLatin1String(" "));
    return text.simplified();
}

// Prepares the replacements of a batch on worker threads, on as many as the machine runs at
// once and a few ahead of the one the batch applies next. Equal requests (one file for
// pictures of the same kinds) are prepared once.
class Preparations {
public:
    // Makes the request of planned replacement k, on the window's thread, as its preparation
    // is about to start; nothing where none can be made.
    using RequestFor = std::function<std::optional<ReplacementRequest>(std::size_t)>;

    Preparations(std::size_t planned, RequestFor requestFor, std::shared_ptr<PreparationCache> cache)
        : planned_(planned)
        , requestFor_(std::move(requestFor))
        , cache_(std::move(cache))
    {
        const int threads = std::max(1, QThread::idealThreadCount());
        pool_.setMaxThreadCount(threads);
        ahead_ = 2 * static_cast<std::size_t>(threads);
    }
    // Whatever has not started is dropped; what runs is waited for.
    ~Preparations()
    {
        pool_.clear();
        pool_.waitForDone();
    }
    Preparations(const Preparations&) = delete;
    Preparations& operator=(const Preparations&) = delete;

    // The preparation of planned replacement k (an empty one where no request could be
    // made). Waits for it while the window repaints; nothing when the user stops the batch
    // meanwhile. A failure of the preparation itself is raised here.
    std::optional<PreparedReplacement> Take(std::size_t k, Host& host)
    {
        StartUpTo(k + ahead_);
        const std::size_t job = jobOf_[k];
        if (job == kNoJob)
            return PreparedReplacement{};
        Job& j = jobs_[job];
        if (!j.result) {
            while (j.future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
                host.ProcessEvents();
                if (host.StopRequested())
                    return std::nullopt;
            }
            j.result = j.future.get();
        }
        // A large pack holds only what is still to be applied: the rows of a file follow
        // each other, so the files before this one are done with.
        for (; released_ < job && jobs_[released_].request.pngFile != j.request.pngFile; ++released_)
            jobs_[released_].result.reset();
        return j.result;
    }

    // Drops what has not started and lets the running tools finish, the window repainting.
    void Finish(Host& host)
    {
        pool_.clear();
        while (!pool_.waitForDone(20))
            host.ProcessEvents();
    }

private:
    static constexpr std::size_t kNoJob = static_cast<std::size_t>(-1);

    struct Job {
        ReplacementRequest request;
        std::future<PreparedReplacement> future;
        std::optional<PreparedReplacement> result;
    };

    void StartUpTo(std::size_t last)
    {
        for (; jobOf_.size() < planned_ && jobOf_.size() <= last;) {
            const std::optional<ReplacementRequest> request = requestFor_(jobOf_.size());
            if (!request) {
                jobOf_.push_back(kNoJob);
                continue;
            }
            // An equal request comes from the same file, whose jobs are the last ones.
            std::size_t same = jobs_.size();
            while (same > 0 && jobs_[same - 1].request.pngFile == request->pngFile
                   && !(jobs_[same - 1].request == *request))
                --same;
            if (same > 0 && jobs_[same - 1].request == *request) {
                jobOf_.push_back(same - 1);
                continue;
            }
            auto promise = std::make_shared<std::promise<PreparedReplacement>>();
            jobOf_.push_back(jobs_.size());
            jobs_.push_back({*request, promise->get_future(), {}});
            pool_.start([request = *request, promise, cache = cache_] {
                try {
                    promise->set_value(PrepareReplacement(request, cache.get()));
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            });
        }
    }

    std::size_t planned_;
    RequestFor requestFor_;
    std::shared_ptr<PreparationCache> cache_;
    QThreadPool pool_;
    std::size_t ahead_ = 2;
    std::vector<Job> jobs_;
    std::vector<std::size_t> jobOf_; // planned replacement -> job, for those started
    std::size_t released_ = 0;       // jobs before it hold no result any more
};

// With "Reduce colors to fit", while the edits do not place: the largest pictures the batch
// replaced and did not reduce, one after another, reduced to the most bytes that place (as
// far as the lowest quality goes), until they place or none is left. The tools' failures go
// to `toolFailures` with the planned replacement they belong to.
void ReduceUntilPlaced(EditSession& session, const std::vector<Planned>& plan, const std::vector<bool>& made,
                       const PreparationOptions& options,
                       const std::function<void(std::size_t, const PreparedReplacement&)>& toolFailures)
{
    Host& host = session.host();
    const auto record = [&session](int picture) -> const TfnImage& {
        return session.WorkingImages.at(static_cast<std::size_t>(picture));
    };
    std::vector<std::size_t> reducible; // one planned replacement for each entry
    QSet<std::int32_t> entries;
    for (std::size_t k = 0; k < plan.size(); ++k)
        if (made[k] && !record(plan[k].picture).Fit && !entries.contains(record(plan[k].picture).OrigOffset)) {
            entries.insert(record(plan[k].picture).OrigOffset);
            reducible.push_back(k);
        }
    std::stable_sort(reducible.begin(), reducible.end(), [&](std::size_t a, std::size_t b) {
        return record(plan[a].picture).NewSize > record(plan[b].picture).NewSize;
    });
    SpaceVerdict verdict = CheckSpace(session);
    for (const std::size_t k : reducible) {
        if (verdict.Places() || host.StopRequested())
            return;
        const int picture = plan[k].picture;
        const std::int32_t data = record(picture).NewSize;
        host.SetStatusText(0, Tr("Reducing colors to fit: %1").arg(session.PictureLabel(picture)));
        const std::optional<std::int64_t> budget = SpaceBudget(session, picture, data - 1);
        const PreparedReplacement prepared = PrepareWhileRepainting(
            ReplacementRequestFor(session, picture, plan[k].path, options, budget.value_or(0)), options, host);
        toolFailures(k, prepared);
        if (prepared.fit && !prepared.failure && !prepared.refusal
            && EntryData(record(picture).Kind, prepared.bytes).size() < data
            && !session.ReduceReplacement(picture, prepared))
            verdict = CheckSpace(session);
    }
}

} // namespace

PackReplaceSummary ReplaceFromPack(EditSession& session, const PackReview& review)
{
    Host& host = session.host();
    // The whole batch is one step: one undo takes back every replacement it made.
    const auto step = session.RecordStep([] { return Tr("replace from folder"); });
    std::vector<Planned> plan;
    for (const PackRow& row : review.rows)
        if (row.state == PackState::WillReplace)
            plan.push_back({row.fileName, review.FilePath(row), row.picture});
    PackReplaceSummary summary;
    summary.planned = static_cast<int>(plan.size());
    summary.unchanged = review.Count(PackState::Unchanged);
    std::vector<bool> made(plan.size(), false);
    const auto problem = [&session, &host](std::vector<PackProblem>& list, const Planned& p, const QString& reason) {
        list.push_back({p.fileName, p.picture, OneLine(reason)});
        host.Log(QStringLiteral("%1 -> %2: %3")
                     .arg(p.fileName, session.OriginalImages.at(static_cast<std::size_t>(p.picture)).Name,
                          list.back().reason));
    };
    const auto toolFailures = [&](std::size_t k, const PreparedReplacement& prepared) {
        for (const ToolFailure& failure : prepared.tools.failures) {
            problem(summary.toolFailures, plan[k], Tr(failure.text) + QString::number(failure.code));
            host.Log(OneLine(failure.BoxText()));
        }
    };
    {
        BusyScope busy(host);
        host.SetStatusText(0, Tr("Replacing from folder..."));
        // The options as the command starts: the window may change them while it runs.
        const PreparationOptions options = CurrentPreparationOptions(session);
        Preparations preparations(
            plan.size(),
            [&](std::size_t k) -> std::optional<ReplacementRequest> {
                try {
                    return ReplacementRequestFor(session, plan[k].picture, plan[k].path, options);
                } catch (const GlyphError&) {
                    return std::nullopt; // its turn tells why
                }
            },
            options.cache);
        ProgressSteps progress(host);
        for (std::size_t k = 0; k < plan.size(); ++k) {
            std::optional<PreparedReplacement> prepared;
            if (!host.StopRequested())
                prepared = preparations.Take(k, host);
            if (!prepared) {
                summary.stopped = true;
                break;
            }
            const Planned& p = plan[k];
            try {
                // An earlier replacement of the batch can change what this one depends on (a
                // deleted picture whose entry another file replaced): it is then prepared
                // again, as the state now stands.
                const ReplacementRequest now = ReplacementRequestFor(session, p.picture, p.path, options);
                if (!(prepared->request == now))
                    prepared = PrepareReplacement(now, options.cache.get());
                toolFailures(k, *prepared);
                // What the user is told of a replacement (an earlier file's picture of the same
                // entry it replaces, another size) is said among the warnings, not in a
                // message of its own.
                QStringList notes;
                if (const std::optional<Refusal> refusal = session.ApplyReplacement(p.picture, *prepared, &notes)) {
                    problem(summary.refusals, p, refusal->text);
                } else {
                    ++summary.replaced;
                    made[k] = true;
                    for (const QString& warning : prepared->warnings + notes)
                        problem(summary.warnings, p, warning);
                }
            } catch (const GlyphError& e) {
                problem(summary.refusals, p, e.message());
            }
            ++summary.done;
            host.SetStatusText(0, Tr("Replacing from folder: %1 of %2").arg(summary.done).arg(summary.planned));
            progress.Update(summary.done, summary.planned);
        }
        preparations.Finish(host);
        if (options.fitFloor && !summary.stopped)
            ReduceUntilPlaced(session, plan, made, options, toolFailures);
        // The pictures taken with their colors reduced, by their own fit or to place the batch.
        for (std::size_t k = 0; k < plan.size(); ++k)
            if (made[k])
                if (const std::optional<ColorFit>& fit
                    = session.WorkingImages.at(static_cast<std::size_t>(plan[k].picture)).Fit)
                    summary.reduced.push_back({plan[k].fileName, plan[k].picture, FitGainDescription(*fit)});
        // What still does not place, named by the file that made it.
        const SpaceVerdict verdict = CheckSpace(session);
        summary.bytesShort = verdict.BytesShort();
        for (const SpaceVerdict::Unplaced& u : verdict.unplaced) {
            const std::int32_t origin = session.OriginalImages[static_cast<std::size_t>(u.picture)].OrigOffset;
            Planned by{QString(), QString(), u.picture};
            for (std::size_t k = 0; k < plan.size(); ++k)
                if (made[k] && session.OriginalImages[static_cast<std::size_t>(plan[k].picture)].OrigOffset == origin)
                    by = plan[k];
            problem(summary.unplaced, by, Tr("%1 bytes short").arg(u.bytesShort));
        }
        // The free-space line once, as the last of the replacements would have left it.
        session.RebuildFreeBlocks();
    }
    host.PicturesChanged();
    const bool clean = !summary.stopped && summary.refusals.empty() && summary.toolFailures.empty()
                       && summary.warnings.empty() && summary.unplaced.empty();
    host.ShowMessage(Tr("Replace from folder"), summary.Text(session),
                     clean ? MessageIcon::Information : MessageIcon::Warning);
    return summary;
}

} // namespace glyphsmith
