#include "LeaveOut.h"

#include "../base/Translation.h"
#include "EditSession.h"
#include "SpaceCheck.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace glyphsmith {

namespace {

// The edits with some given up, as dry runs see them. Their number is bounded: the search
// for the fewest to give up stops looking once they are spent, and takes the best it found.
class LeaveOutTrials {
public:
    static constexpr int kMostTrials = 1500;
    // Beyond so many choices of one size, they are not gone through.
    static constexpr std::int64_t kMostChoices = 200'000;

    LeaveOutTrials(EditSession& session, const OptionalEdits& edits)
        : session_(session)
        , edits_(edits)
    {
        for (const int picture : edits.optional) {
            const auto p = static_cast<std::size_t>(picture);
            origins_.push_back(session.OriginalImages().at(p).OrigOffset);
            bytes_.push_back(edits.working.at(p).NewData.size());
        }
    }

    std::size_t Count() const { return origins_.size(); }
    std::int64_t Bytes(std::size_t edit) const { return bytes_[edit]; }
    std::int64_t Bytes(const std::vector<std::size_t>& edits) const
    {
        std::int64_t sum = 0;
        for (const std::size_t e : edits)
            sum += bytes_[e];
        return sum;
    }
    bool Spent() const { return trials_ >= kMostTrials; }

    // Whether the edits place with those of `leftOut` (indices into the optional edits) given
    // up and, where given, edit `resized` holding new data of `dataLength` bytes.
    bool Places(const std::vector<std::size_t>& leftOut, std::optional<std::size_t> resized = std::nullopt,
                std::int64_t dataLength = 0)
    {
        ++trials_;
        Table table = With(leftOut);
        if (resized)
            for (std::size_t k = 0; k < table.working.size(); ++k)
                if (session_.OriginalImages()[k].OrigOffset == origins_[*resized]) {
                    table.working[k].NewSize = static_cast<std::int32_t>(dataLength);
                    table.working[k].NewData = QByteArray(static_cast<qsizetype>(dataLength + kEntryHeaderSize), '\0');
                }
        return CheckSpaceOf(session_, std::move(table.working), table.globalDeleted, kTrialLimits).Places();
    }
    // How much the need exceeds what the blocks hold with those of `leftOut` given up.
    std::int64_t Excess(const std::vector<std::size_t>& leftOut)
    {
        Table table = With(leftOut);
        const SpaceTotals totals = SpaceTotalsOf(session_, std::move(table.working), table.globalDeleted);
        return totals.need - totals.held;
    }

private:
    struct Table {
        TimArray working;
        std::int32_t globalDeleted;
    };
    Table With(const std::vector<std::size_t>& leftOut) const
    {
        QSet<std::int32_t> given;
        for (const std::size_t e : leftOut)
            given.insert(origins_[e]);
        Table table{edits_.working, edits_.globalDeletedIndex};
        if (given.isEmpty())
            return table;
        for (std::size_t k = 0; k < table.working.size(); ++k)
            if (given.contains(session_.OriginalImages()[k].OrigOffset))
                table.working[k] = edits_.before.at(k);
        const auto entryOf = [this](std::int32_t picture) {
            return session_.OriginalImages().at(static_cast<std::size_t>(picture)).OrigOffset;
        };
        if ((table.globalDeleted >= 0 && given.contains(entryOf(table.globalDeleted)))
            || (edits_.beforeGlobalDeleted >= 0 && given.contains(entryOf(edits_.beforeGlobalDeleted))))
            table.globalDeleted = edits_.beforeGlobalDeleted;
        return table;
    }

    EditSession& session_;
    const OptionalEdits& edits_;
    std::vector<std::int32_t> origins_;
    std::vector<std::int64_t> bytes_;
    int trials_ = 0;
};

// How many ways there are to choose k of n, or more than `cap` when there are more.
std::int64_t Choices(std::size_t n, std::size_t k, std::int64_t cap)
{
    std::int64_t count = 1;
    for (std::size_t i = 1; i <= k; ++i) {
        count = count * static_cast<std::int64_t>(n - k + i) / static_cast<std::int64_t>(i);
        if (count > cap)
            return cap + 1;
    }
    return count;
}

std::vector<std::size_t> Without(std::vector<std::size_t> edits, std::size_t edit)
{
    edits.erase(std::find(edits.begin(), edits.end(), edit));
    return edits;
}

// Giving up a set of edits lowers the excess by no more than giving up each alone does, summed:
// taken as that and two bytes more for each, so that no choice that could place is passed
// over however their freed blocks part or join runs of merged blocks.
constexpr std::int64_t kPartingSlack = 2;

class Chooser {
public:
    Chooser(LeaveOutTrials& trials, std::size_t most)
        : trials_(trials)
        , most_(most)
        , n_(trials.Count())
        , excess_(trials.Excess({}))
    {
        for (std::size_t e = 0; e < n_; ++e)
            gain_.push_back(excess_ - trials.Excess({e}));
        // What frees the most first; of equal gains, the fewest bytes.
        order_.resize(n_);
        std::iota(order_.begin(), order_.end(), std::size_t(0));
        std::stable_sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
            return gain_[a] != gain_[b] ? gain_[a] > gain_[b] : trials_.Bytes(a) < trials_.Bytes(b);
        });
    }

    std::optional<std::vector<std::size_t>> Choose()
    {
        for (std::size_t k = 1; k <= std::min(n_, most_); ++k) {
            if (!CanCover(k))
                continue;
            if (Choices(n_, k, LeaveOutTrials::kMostChoices) > LeaveOutTrials::kMostChoices)
                break;
            bool complete = true;
            std::optional<std::vector<std::size_t>> best = BestOfSize(k, complete);
            if (best || !complete)
                return best ? best : Greedy();
        }
        return Greedy();
    }

private:
    // Whether some k edits could lower the excess far enough.
    bool CanCover(std::size_t k) const
    {
        std::int64_t most = 0;
        for (std::size_t i = 0; i < k; ++i)
            most += gain_[order_[i]] + kPartingSlack;
        return most >= excess_;
    }

    // Of every choice of k edits that could lower the excess far enough, the one that places
    // the others with the fewest bytes; `complete` is false when the trials ran out first.
    std::optional<std::vector<std::size_t>> BestOfSize(std::size_t k, bool& complete)
    {
        std::optional<std::vector<std::size_t>> best;
        std::vector<std::size_t> choice(k); // positions in order_
        std::iota(choice.begin(), choice.end(), std::size_t(0));
        for (;;) {
            std::vector<std::size_t> edits;
            std::int64_t gain = 0;
            for (const std::size_t c : choice) {
                edits.push_back(order_[c]);
                gain += gain_[order_[c]] + kPartingSlack;
            }
            if (gain >= excess_ && (!best || trials_.Bytes(edits) < trials_.Bytes(*best))) {
                if (trials_.Spent()) {
                    complete = false;
                    return best;
                }
                if (trials_.Places(edits))
                    best = edits;
            }
            std::size_t i = k;
            while (i > 0 && choice[i - 1] == n_ - k + i - 1)
                --i;
            if (i == 0)
                return best;
            ++choice[i - 1];
            for (std::size_t j = i; j < k; ++j)
                choice[j] = choice[j - 1] + 1;
        }
    }

    // Gives up edits in order, what frees the most first, until the others place; then puts
    // back, what frees the least first, each edit the others place with.
    std::optional<std::vector<std::size_t>> Greedy()
    {
        std::vector<std::size_t> left;
        std::size_t next = 0;
        while (next < n_ && (!CoveredBy(left) || !trials_.Places(left))) {
            if (left.size() >= most_)
                return std::nullopt;
            left.push_back(order_[next++]);
        }
        // Here the others place: leaving every edit out places them (ChooseLeftOut).
        const std::vector<std::size_t> given = left;
        for (auto e = given.rbegin(); e != given.rend(); ++e)
            if (trials_.Places(Without(left, *e)))
                left = Without(left, *e);
        return left;
    }

    bool CoveredBy(const std::vector<std::size_t>& left) const
    {
        std::int64_t gain = 0;
        for (const std::size_t e : left)
            gain += gain_[e] + kPartingSlack;
        return gain >= excess_;
    }

    LeaveOutTrials& trials_;
    std::size_t most_;
    std::size_t n_;
    std::int64_t excess_;
    std::vector<std::int64_t> gain_;
    std::vector<std::size_t> order_;
};

// What edit e lacks beside the others kept: the bytes its new data must lose to place, all of
// it when even no data places. At least what the need then exceeds the space by, which is
// tried first; else found by halving.
std::int64_t BytesShort(LeaveOutTrials& trials, const std::vector<std::size_t>& chosen, std::size_t e, Lacking lacking)
{
    const std::vector<std::size_t> others = Without(chosen, e);
    const std::int64_t data = trials.Bytes(e) - kEntryHeaderSize;
    const std::int64_t atLeast = std::clamp<std::int64_t>(trials.Excess(others), 1, data);
    if (lacking == Lacking::AtLeast || trials.Places(others, e, data - atLeast))
        return atLeast;
    if (!trials.Places(others, e, 0))
        return trials.Bytes(e);
    std::int64_t places = 0;
    std::int64_t fails = data - atLeast;
    while (fails - places > 1) {
        const std::int64_t middle = places + (fails - places) / 2;
        (trials.Places(others, e, middle) ? places : fails) = middle;
    }
    return data - places;
}

} // namespace

std::optional<std::vector<LeftOutEdit>> ChooseLeftOut(EditSession& session, const OptionalEdits& edits,
                                                      std::size_t most, Lacking lacking)
{
    LeaveOutTrials trials(session, edits);
    if (trials.Places({}))
        return std::vector<LeftOutEdit>{};
    std::vector<std::size_t> all(trials.Count());
    std::iota(all.begin(), all.end(), std::size_t(0));
    if (all.empty() || !trials.Places(all))
        return std::nullopt;
    const std::optional<std::vector<std::size_t>> chosen = Chooser(trials, most).Choose();
    if (!chosen)
        return std::nullopt;
    std::vector<LeftOutEdit> leftOut;
    for (const std::size_t e : *chosen)
        leftOut.push_back({edits.optional[e], BytesShort(trials, *chosen, e, lacking)});
    std::sort(leftOut.begin(), leftOut.end(),
              [](const LeftOutEdit& a, const LeftOutEdit& b) { return a.picture < b.picture; });
    return leftOut;
}

std::optional<int> ReplacementToGiveUp(EditSession& session)
{
    // Giving up a replacement puts the picture's original back.
    const TimArray& working = session.ShownImages();
    OptionalEdits edits{
        working, session.GlobalDeletedIndex(), session.OriginalImages(), session.GlobalDeletedIndex(), {}};
    QSet<std::int32_t> entries;
    for (std::size_t i = 0; i < working.size(); ++i)
        if (working[i].HasNewEntry() && !entries.contains(working[i].OrigOffset)) {
            entries.insert(working[i].OrigOffset);
            edits.optional.push_back(static_cast<int>(i));
        }
    const std::optional<std::vector<LeftOutEdit>> one = ChooseLeftOut(session, edits, 1, Lacking::AtLeast);
    if (one && one->size() == 1)
        return one->front().picture;
    return std::nullopt;
}

QString SpaceAdvice(EditSession& session)
{
    if (const std::optional<int> giveUp = ReplacementToGiveUp(session))
        return Tr("Delete an image, reduce colors, or give up the replacement of %1.")
            .arg(session.PictureLabel(*giveUp));
    return Tr("Delete an image or reduce colors.");
}

} // namespace glyphsmith
