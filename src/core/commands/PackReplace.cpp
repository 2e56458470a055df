// Replacing the pictures of a pack as one command: the files are prepared on worker
// threads, the picture tools of several files running at once, and applied one by one in
// the review's order on the window's thread, exactly as single replacements would be.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "../editing/SpaceCheck.h"
#include "IconPack.h"
#include "ReplaceCommand.h"
#include "SetFitting.h"

#include <QHash>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace glyphsmith {

namespace {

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

} // namespace

// Of each entry the batch replaced, the planned replacement that made what it holds: the
// last to replace it (a later folder's file replaces an earlier one's), in plan order.
std::vector<std::size_t> PackBatch::LastMadeOfEachEntry() const
{
    QHash<std::int32_t, std::size_t> last;
    for (std::size_t k = 0; k < plan_.size(); ++k)
        if (made_[k])
            last.insert(session_.OriginalImages()[static_cast<std::size_t>(plan_[k].picture)].OrigOffset, k);
    std::vector<std::size_t> made(last.cbegin(), last.cend());
    std::sort(made.begin(), made.end());
    return made;
}

// The pictures the batch replaced, one of each entry, reduced for the least loss over them
// all. Where even each at its smallest leaves the
// edits unplaced, what to leave out is judged at those sizes first: as few pictures go as
// fitting can keep, and those kept are then reduced only as far as they need.
void PackBatch::FitSet()
{
    if (CheckSpace(session_).Places())
        return;
    const std::vector<std::size_t> planned = LastMadeOfEachEntry(); // the planned replacement of each edit
    std::vector<SetFitting::Edit> edits;
    edits.reserve(planned.size());
    for (std::size_t k : planned)
        edits.push_back({plan_[k].picture, plan_[k].path});
    SetFitting fitting(session_, edits, options_,
                       [&](std::size_t edit, const ToolReport& report) { ToolFailures(planned[edit], report); });
    if (session_.host().StopRequested())
        return;
    if (const std::vector<SupposedEntry> smallest = fitting.Smallest(); !CheckSpace(session_, smallest).Places())
        LeaveOutWhatDoesNotPlace(smallest);
    fitting.Reduce([&](std::size_t edit) { return bool(made_[planned[edit]]); });
}

// What still does not place is left out: of the entries the batch replaced, the fewest (then
// the fewest bytes) whose giving up places the others go back to what they held before it.
// When not even giving up all of them places the edits, none is given up.
void PackBatch::LeaveOutWhatDoesNotPlace(const std::vector<SupposedEntry>& supposed)
{
    const std::vector<std::size_t> made = LastMadeOfEachEntry();
    std::vector<int> optional; // a picture the batch replaced of each entry
    optional.reserve(made.size());
    for (std::size_t k : made)
        optional.push_back(plan_[k].picture);
    const TimArray& before = before_.WorkingImages.empty() ? session_.OriginalImages() : before_.WorkingImages;
    const SupposedEdits edits = WithSupposed(session_, supposed);
    const std::optional<std::vector<LeftOutEdit>> leftOut = ChooseLeftOut(
        session_, {edits.working, edits.globalDeletedIndex, before, before_.GlobalDeletedIndex, optional});
    if (!leftOut || leftOut->empty())
        return;
    std::vector<int> pictures;
    for (const LeftOutEdit& e : *leftOut) {
        pictures.push_back(e.picture);
        const std::int32_t origin = session_.OriginalImages()[static_cast<std::size_t>(e.picture)].OrigOffset;
        std::optional<std::size_t> by; // the file that made it: the last to replace the entry
        for (std::size_t k = 0; k < plan_.size(); ++k)
            if (made_[k]
                && session_.OriginalImages()[static_cast<std::size_t>(plan_[k].picture)].OrigOffset == origin) {
                made_[k] = false;
                --summary_.replaced;
                by = k;
            }
        Problem(summary_.leftOut, plan_[*by], Tr("does not fit the free space: %1 bytes short").arg(e.bytesShort));
    }
    session_.PutBackEntries(before_, pictures);
}

PackBatch::PackBatch(EditSession& session)
    // The options as the command starts: the window may change them while it runs.
    : PackBatch(session, CurrentPreparationOptions(session), [] { return Tr("replace from folder"); })
{
}

PackBatch::PackBatch(EditSession& session, PreparationOptions options, StepName step)
    : session_(session)
    , step_(session.RecordStep(std::move(step)))
    , before_(session.CurrentEdits())
    , options_(std::move(options))
{
}

void PackBatch::Problem(std::vector<PackProblem>& list, const Planned& p, const QString& reason)
{
    list.push_back({p.fileName, p.picture, OneLine(reason)});
    session_.host().Log(QStringLiteral("%1 -> %2: %3")
                            .arg(p.fileName, session_.OriginalImages().at(static_cast<std::size_t>(p.picture)).Name,
                                 list.back().reason));
}

void PackBatch::ToolFailures(std::size_t k, const ToolReport& report)
{
    for (const ToolFailure& failure : report.failures) {
        Problem(summary_.toolFailures, plan_[k], failure.Summary());
        session_.host().Log(OneLine(failure.BoxText()));
    }
}

void PackBatch::Replace(const PackReview& review)
{
    Host& host = session_.host();
    const std::size_t first = plan_.size();
    for (const PackRow& row : review.rows) {
        if (row.state == PackState::WillReplace)
            plan_.push_back({row.fileName, review.FilePath(row), row.picture, row.found});
        if ((row.state == PackState::WillReplace || row.state == PackState::Unchanged) && row.found) {
            ++summary_.foundBy[static_cast<int>(*row.found)];
            host.Log(QStringLiteral("%1 -> %2: found by %3")
                         .arg(row.fileName, session_.OriginalImages().at(static_cast<std::size_t>(row.picture)).Name,
                              FoundByText(*row.found)));
        } else if (row.NotFound()) {
            summary_.notFound.push_back({row.fileName, -1, row.Text()});
            host.Log(row.fileName + QStringLiteral(": ") + row.Text());
        }
    }
    made_.resize(plan_.size(), false);
    const auto planned = static_cast<int>(plan_.size() - first);
    summary_.planned += planned;
    summary_.unchanged += review.Count(PackState::Unchanged);
    summary_.stayDeleted += review.StaysDeleted();
    if (summary_.stopped)
        return;

    host.SetStep(Tr("Replacing from folder..."));
    Preparations preparations(
        plan_.size() - first,
        [&](std::size_t k) -> std::optional<ReplacementRequest> {
            try {
                return ReplacementRequestFor(session_, plan_[first + k].picture, plan_[first + k].path, options_);
            } catch (const GlyphError&) {
                return std::nullopt; // its turn tells why
            }
        },
        options_.cache);
    ProgressSteps progress(host);
    int done = 0;
    for (std::size_t k = first; k < plan_.size(); ++k) {
        std::optional<PreparedReplacement> prepared;
        if (!host.StopRequested())
            prepared = preparations.Take(k - first, host);
        // Nothing prepared is taken once a stop is asked, not even what was ready.
        if (!prepared || host.StopRequested()) {
            summary_.stopped = true;
            break;
        }
        const Planned& p = plan_[k];
        try {
            // An earlier replacement of the batch can change what this one depends on (a
            // deleted picture whose entry another file replaced): it is then prepared
            // again, as the state now stands.
            const ReplacementRequest now = ReplacementRequestFor(session_, p.picture, p.path, options_);
            if (!(prepared->request == now))
                prepared = PrepareReplacement(now, options_.cache.get());
            ToolFailures(k, prepared->tools);
            // What is said of a replacement (an earlier file's picture of the same entry that
            // this one replaces, another size) goes among the warnings; its reduction, among
            // the reductions.
            const Outcome applied = session_.ApplyReplacement(p.picture, *prepared);
            if (applied.refusal) {
                Problem(summary_.refusals, p, applied.refusal->text);
            } else {
                ++summary_.replaced;
                made_[k] = true;
                for (const Notice& warning : prepared->warnings)
                    Problem(summary_.warnings, p, warning.text);
                for (const Notice& said : applied.notices)
                    if (said.kind != NoticeKind::ReducedToFit)
                        Problem(summary_.warnings, p, said.text);
            }
        } catch (const GlyphError& e) {
            Problem(summary_.refusals, p, e.message());
        }
        ++summary_.done;
        ++done;
        host.SetStep(Tr("Replacing from folder: %1 of %2").arg(done).arg(planned));
        progress.Update(done, planned);
    }
    preparations.Finish(host);
}

PackReplaceSummary PackBatch::Finish(std::size_t listed)
{
    Host& host = session_.host();
    {
        if (options_.fitFloor && !summary_.stopped)
            FitSet();
        summary_.stopped = summary_.stopped || host.StopRequested(); // a stop while the set was fitted
        LeaveOutWhatDoesNotPlace();
        // The pictures taken with their colors reduced, by their own fit or to place the batch.
        for (std::size_t k = 0; k < plan_.size(); ++k)
            if (made_[k])
                if (const std::optional<ColorFit>& fit
                    = session_.WorkingImages().at(static_cast<std::size_t>(plan_[k].picture)).Fit)
                    summary_.reduced.push_back({plan_[k].fileName, plan_[k].picture, FitGainDescription(*fit)});
        // What still does not place (other edits), named by the file that made it.
        const SpaceVerdict verdict = CheckSpace(session_);
        summary_.bytesShort = verdict.BytesShort();
        for (const SpaceVerdict::Unplaced& u : verdict.unplaced) {
            const std::int32_t origin = session_.OriginalImages()[static_cast<std::size_t>(u.picture)].OrigOffset;
            Planned by{QString(), QString(), u.picture, std::nullopt};
            for (std::size_t k = 0; k < plan_.size(); ++k)
                if (made_[k]
                    && session_.OriginalImages()[static_cast<std::size_t>(plan_[k].picture)].OrigOffset == origin)
                    by = plan_[k];
            Problem(summary_.unplaced, by, Tr("does not fit the free space: %1 bytes short").arg(u.bytesShort));
        }
        // The free blocks once, as the last of the replacements would have left them.
        session_.RebuildFreeBlocks();
    }
    summary_.said = summary_.SummaryNotice(session_, listed);
    return summary_;
}

PackReplaceSummary ReplaceFromPack(EditSession& session, const PackReview& review)
{
    PackBatch batch(session);
    batch.Replace(review);
    return batch.Finish(kListedProblems);
}

} // namespace glyphsmith
