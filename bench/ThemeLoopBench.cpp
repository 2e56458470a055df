// The theme loop on the large demo firmware (3,000 pictures):
// - an unchanged export of every picture replaced from its folder: nothing replaced, every
//   file found unchanged, no tool run; against reading the folder's files, and under 2 s;
// - a pack of every picture that can be replaced, with the colour fix and the optimisers,
//   run again after 1% of its files changed: the tools run on those only, the kept
//   preparations serve the rest; against the first run, at most 5% of it.

#include "BenchSupport.h"

#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/editing/EditSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <numeric>

namespace glyphsmith::bench {

namespace {

std::unique_ptr<EditSession> Opened(NullHost& host)
{
    auto session = std::make_unique<EditSession>(host);
    session->Options.FixColors = true;
    session->Options.UseNames = true;
    session->Options.NamesFile = NamesFilePath();
    session->OpenFirmware(RawFilePath());
    return session;
}

int Replaceable()
{
    const auto& pictures = Demo().pictures;
    return static_cast<int>(std::count_if(pictures.begin(), pictures.end(), [](const demo::DemoPicture& p) {
        return p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked;
    }));
}

// Every picture exported as a pack, as "Save all images..." writes it.
struct ExportedPack {
    QTemporaryDir dir;
    QString pack = dir.filePath(QStringLiteral("pack"));

    ExportedPack()
    {
        NullHost host;
        const auto session = Opened(host);
        std::vector<int> all(static_cast<std::size_t>(session->ImageCount()));
        std::iota(all.begin(), all.end(), 0);
        const PackExportOutcome written = ExportPack(*session, all, pack, true, true);
        if (!written.failures.isEmpty())
            throw std::runtime_error("cannot export the pack");
    }
};

void BM_UnchangedReimport(benchmark::State& state)
{
    const auto* input = Prepared<ExportedPack>(state);
    if (!input)
        return;
    RatioReport report;
    for (auto _ : state) {
        NullHost host;
        const auto session = Opened(host);
        PackReplaceSummary summary;
        std::int64_t read = 0;
        const double seconds
            = report.Measure([&] { summary = ReplaceFromPack(*session, MatchPack(*session, input->pack)); },
                             [&] {
                                 // The least a re-import does: read every file of the folder.
                                 for (const QFileInfo& file : QDir(input->pack).entryInfoList(QDir::Files)) {
                                     QFile f(file.filePath());
                                     if (f.open(QIODevice::ReadOnly))
                                         read += f.readAll().size();
                                 }
                             });
        if (summary.replaced != 0 || summary.unchanged != Replaceable() || read == 0) {
            state.SkipWithError("the unchanged export did not come back unchanged");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["unchanged"] = Replaceable();
    report.PublishTime(state, 2.0);
}
BENCHMARK(BM_UnchangedReimport)
    ->Name("ThemeLoop/3000_unchanged_reimported/vs_reading_the_files/target_2s")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A pack of new drawings for every picture that can be replaced, named as an export names
// them, and one picture deleted, so that any size is taken.
struct NewPack {
    QTemporaryDir dir;
    QString pack = dir.filePath(QStringLiteral("pack"));
    QString cache = dir.filePath(QStringLiteral("cache"));
    std::vector<std::pair<QString, int>> files; // and the picture each replaces
    int deleted = -1;

    NewPack()
    {
        NullHost host;
        const auto session = Opened(host);
        const PackFileNames names(*session);
        QDir().mkpath(pack);
        for (std::size_t i = 0; i < Demo().pictures.size(); ++i) {
            const demo::DemoPicture& p = Demo().pictures[i];
            if (p.kind == TImageKind::ikPacked && deleted < 0 && p.sharesEntryWith < 0) {
                deleted = static_cast<int>(i);
                continue;
            }
            if (p.kind != TImageKind::ikPng && p.kind != TImageKind::ikPacked)
                continue;
            files.emplace_back(QDir(pack).filePath(names.FileName(static_cast<int>(i))), static_cast<int>(i));
            Write(files.back().first, p, 1);
        }
    }
    static void Write(const QString& path, const demo::DemoPicture& p, std::uint64_t edit)
    {
        QFile file(path);
        const QByteArray png = demo::DrawDemoPicture(p.artSeed + edit, p.width, p.height, false).Save();
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            throw std::runtime_error("cannot write the pack");
    }
};

void BM_PackRunAgain(benchmark::State& state)
{
    const auto* input = Prepared<NewPack>(state);
    if (!input)
        return;
    // The pictures replaced and those the review said it would replace: one file for each
    // entry, as the sharers of an entry take one picture, and none that draws the picture
    // as it is.
    struct Count {
        int replaced = 0;
        int willReplace = 0;
    };
    const auto run = [input](Count& count) {
        NullHost host;
        const auto session = Opened(host);
        session->Options.PreparationCacheFolder = input->cache;
        session->DeleteImages({{0, input->deleted}}, 1);
        return Seconds([&] {
            const PackReview review = MatchPack(*session, input->pack);
            count.willReplace = review.Count(PackState::WillReplace);
            count.replaced = ReplaceFromPack(*session, review).replaced;
        });
    };
    RatioReport report;
    int changed = 0;
    for (auto _ : state) {
        QDir(input->cache).removeRecursively();
        Count first;
        Count again;
        const double firstSeconds = run(first);
        // One file in a hundred drawn anew.
        changed = 0;
        for (std::size_t k = 0; k < input->files.size(); k += 100, ++changed) {
            const auto& [file, picture] = input->files[k];
            NewPack::Write(file, Demo().pictures[static_cast<std::size_t>(picture)], 2 + state.iterations());
        }
        const double againSeconds = run(again);
        if (first.replaced != first.willReplace || again.replaced != again.willReplace) {
            const std::string counts = "replaced " + std::to_string(first.replaced) + " of "
                                       + std::to_string(first.willReplace) + ", then " + std::to_string(again.replaced)
                                       + " of " + std::to_string(again.willReplace);
            state.SkipWithError(("a replacement was refused: " + counts).c_str());
            return;
        }
        report.Add(againSeconds, firstSeconds);
        state.SetIterationTime(againSeconds);
    }
    state.counters["files"] = double(input->files.size());
    state.counters["changed"] = changed;
    report.Publish(state, 0.05);
}
BENCHMARK(BM_PackRunAgain)
    ->Name("ThemeLoop/3000_pack_run_again_after_1pc_changed/vs_first_run/target_ratio_0.05")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

} // namespace glyphsmith::bench
