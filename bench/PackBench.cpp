// Replacing 200 PNG pictures from a folder with "Fix colors and optimize image" on: the
// batch, whose picture tools run in parallel, against the same replacements made one by
// one by the replace command, both on two processors. The two must leave the same edits
// and the same patch, every replacement made, nothing refused and no tool failing.

#include "BenchSupport.h"

#include "core/commands/IconPack.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/EditSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <sched.h>

namespace glyphsmith::bench {

namespace {

constexpr int kReplacements = 200;
constexpr int kLargestSide = 64; // the pictures of the pack: icons, as most are
constexpr int kCores = 2;

// A pack of new drawings, each of its picture's own size, for the first PNG icons of the demo
// (8 pixels a side and more) that no other picture shares an id or an entry with, named by
// their ids; and packed pictures to delete first, whose entries free room for all of them.
struct PackInput {
    QTemporaryDir dir;
    QString pack;
    std::vector<int> deleted;

    PackInput()
    {
        const demo::DemoFirmware& fw = Demo();
        pack = dir.filePath(QStringLiteral("pack"));
        QDir().mkpath(pack);
        QHash<std::uint16_t, int> uses;
        QSet<int> shared;
        for (const demo::DemoPicture& p : fw.pictures) {
            ++uses[p.id];
            if (p.sharesEntryWith >= 0)
                shared.insert(p.sharesEntryWith);
        }
        const auto alone = [&](std::size_t i) {
            return uses.value(fw.pictures[i].id) == 1 && fw.pictures[i].sharesEntryWith < 0 && !shared.contains(int(i));
        };
        int written = 0;
        std::int64_t bytes = 0;
        std::vector<int> packed;
        for (std::size_t i = 0; i < fw.pictures.size(); ++i) {
            const demo::DemoPicture& p = fw.pictures[i];
            if (!alone(i))
                continue;
            if (p.kind == TImageKind::ikPacked)
                packed.push_back(static_cast<int>(i));
            if (p.kind != TImageKind::ikPng || p.width > kLargestSide || p.height > kLargestSide || p.width < 8
                || p.height < 8 || written == kReplacements)
                continue;
            QFile file(QDir(pack).filePath(QString::number(p.id, 16) + QStringLiteral(".png")));
            // A drawing that differs from the picture's own (the demo's art has few looks).
            const PngPicture own = demo::DrawDemoPicture(p.artSeed, p.width, p.height, false);
            std::uint64_t seed = 90000 + i;
            while (demo::DrawDemoPicture(seed, p.width, p.height, false).Rgba() == own.Rgba())
                seed += 7919;
            const QByteArray png = demo::DrawDemoPicture(seed, p.width, p.height, false).Save();
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
                throw std::runtime_error("cannot write the pack");
            bytes += png.size();
            ++written;
        }
        if (written < kReplacements)
            throw std::runtime_error("the demo firmware has too few PNG icons");
        // The largest packed entries, until they free twice what the files hold.
        std::sort(packed.begin(), packed.end(), [&fw](int a, int b) {
            return fw.pictures[std::size_t(a)].dataSize > fw.pictures[std::size_t(b)].dataSize;
        });
        std::int64_t freed = 0;
        for (std::size_t k = 0; k < packed.size() && freed < 2 * bytes; ++k) {
            deleted.push_back(packed[k]);
            freed += fw.pictures[std::size_t(packed[k])].dataSize;
        }
        if (freed < 2 * bytes)
            throw std::runtime_error("the demo firmware has too few packed pictures to make room");
    }
};

// Runs the process on `cores` processors while it lives (the pool of a batch and the tools it
// starts see as many), or as it was where the system does not let it.
class ProcessorsScope {
public:
    explicit ProcessorsScope(int cores)
    {
        if (sched_getaffinity(0, sizeof before_, &before_) != 0)
            return;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        set_ = sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    ~ProcessorsScope()
    {
        if (set_)
            sched_setaffinity(0, sizeof before_, &before_);
    }
    ProcessorsScope(const ProcessorsScope&) = delete;
    ProcessorsScope& operator=(const ProcessorsScope&) = delete;

private:
    cpu_set_t before_{};
    bool set_ = false;
};

// An editing state on the demo firmware with the colour fix on and the pictures deleted.
std::unique_ptr<EditSession> Edited(NullHost& host, const std::vector<int>& deleted)
{
    auto session = std::make_unique<EditSession>(host);
    session->Options.FixColors = true;
    session->OpenFirmware(RawFilePath());
    std::vector<SelectedRow> rows;
    for (const int picture : deleted)
        rows.push_back({picture, picture});
    session->DeleteImages(rows, session->ImageCount());
    return session;
}

// What tells two editing states apart: every working record's entry and flags, the need
// counters, and the lines of the patch.
std::string EditsAsText(EditSession& s)
{
    std::string text;
    for (const TfnImage& w : s.WorkingImages())
        text += w.Name.toStdString() + (w.Changed() ? "R" : "-") + (w.Deleted() ? "D" : "-")
                + w.NewData.toHex().toStdString() + "\n";
    text += std::to_string(s.NeedCount()) + " " + std::to_string(s.NeedBytes()) + " " + std::to_string(s.NeedLargest())
            + "\n";
    Outcome said;
    if (const std::optional<PatchLines> lines = BuildPatchedFirmware(s, said))
        lines->AppendLines(0, lines->Count(), text);
    return text;
}

void BM_ReplaceFromPack(benchmark::State& state)
{
    const auto* prepared = Prepared<PackInput>(state);
    if (!prepared)
        return;
    RatioReport report;
    for (auto _ : state) {
        NullHost batchHost;
        NullHost singleHost;
        const auto batch = Edited(batchHost, prepared->deleted);
        const auto single = Edited(singleHost, prepared->deleted);
        const PackReview review = MatchPack(*batch, prepared->pack);
        if (review.Count(PackState::WillReplace) != kReplacements) {
            state.SkipWithError(("the pack does not name 200 pictures: " + review.TotalsText()).toStdString().c_str());
            return;
        }
        PackReplaceSummary summary;
        bool replaced = true;
        QString singleSaid; // what a single replacement said, which none should
        double seconds = 0;
        {
            const ProcessorsScope cores(kCores);
            seconds = report.Measure([&] { summary = ReplaceFromPack(*batch, review); },
                                     [&] {
                                         for (const PackRow& row : review.rows) {
                                             const Outcome one
                                                 = ReplaceImage(*single, row.picture, review.FilePath(row));
                                             replaced = replaced && !one.Refused();
                                             if (singleSaid.isEmpty())
                                                 singleSaid = one.AllText();
                                         }
                                     });
        }
        const QString clean = QStringLiteral("Replaced %1 of %1 pictures.\n\rFound by id: %1").arg(kReplacements);
        const QString batchSaid = summary.said ? summary.said->text : QString();
        if (summary.replaced != kReplacements || !replaced || !singleSaid.isEmpty() || batchSaid != clean) {
            const QString said = !singleSaid.isEmpty() ? singleSaid : batchSaid;
            state.SkipWithError(("a replacement was refused or a tool failed: " + said).toStdString().c_str());
            return;
        }
        if (EditsAsText(*batch) != EditsAsText(*single)) {
            state.SkipWithError("the batch and the single replacements differ");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["replacements"] = kReplacements;
    state.counters["cores"] = kCores;
    report.Publish(state, 0.6);
}
// Each run makes 400 replacements through the picture tools: two runs.
BENCHMARK(BM_ReplaceFromPack)
    ->Name("ReplaceFromPack/200_png_fixed_and_optimised/parallel_vs_one_by_one_on_2_cores/target_ratio_0.6")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

} // namespace glyphsmith::bench
