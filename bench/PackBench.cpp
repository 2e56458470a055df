// Replacing 200 PNG pictures from a folder with "Fix colors and optimize image" on: the
// batch, whose picture tools run in parallel, against the same replacements made one by
// one by the replace command. The two must leave the same edits and the same patch.

#include "BenchSupport.h"

#include "core/commands/IconPack.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/EditSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace glyphsmith::bench {

namespace {

constexpr int kReplacements = 200;
constexpr int kSide = 40; // the pictures of the pack: small icons, as most are
constexpr std::size_t kDeleted = 40;

// A pack of drawings for the first PNG pictures of the demo that no other picture shares
// an id or an entry with, named by their ids.
struct PackInput {
    QTemporaryDir dir;
    QString pack;
    // The largest packed pictures, deleted first, so that the new pictures place.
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
        int written = 0;
        for (std::size_t i = 0; i < fw.pictures.size(); ++i) {
            const demo::DemoPicture& p = fw.pictures[i];
            const bool alone = uses.value(p.id) == 1 && p.sharesEntryWith < 0 && !shared.contains(int(i));
            if (p.kind == TImageKind::ikPacked && alone)
                deleted.push_back(static_cast<int>(i));
            if (p.kind != TImageKind::ikPng || !alone || written == kReplacements)
                continue;
            QFile file(QDir(pack).filePath(QString::number(p.id, 16) + QStringLiteral(".png")));
            const QByteArray png = demo::DrawDemoPicture(90000 + i, kSide, kSide, false).Save();
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
                throw std::runtime_error("cannot write the pack");
            ++written;
        }
        std::sort(deleted.begin(), deleted.end(), [&fw](int a, int b) {
            return fw.pictures[std::size_t(a)].dataSize > fw.pictures[std::size_t(b)].dataSize;
        });
        deleted.resize(std::min<std::size_t>(deleted.size(), kDeleted));
        if (written < kReplacements || deleted.size() < kDeleted)
            throw std::runtime_error("the demo firmware has too few PNG pictures");
    }
};

// An editing state on the demo firmware with the colour fix on and pictures deleted.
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
std::string Outcome(EditSession& s)
{
    std::string text;
    for (const TfnImage& w : s.WorkingImages)
        text += w.Name.toStdString() + (w.Replaced ? "R" : "-") + (w.Deleted ? "D" : "-")
                + w.NewData.toHex().toStdString() + "\n";
    text
        += std::to_string(s.NeedCount) + " " + std::to_string(s.NeedBytes) + " " + std::to_string(s.NeedLargest) + "\n";
    if (const std::optional<PatchLines> lines = BuildPatchedFirmware(s))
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
            state.SkipWithError("the pack does not name 200 pictures");
            return;
        }
        PackReplaceSummary summary;
        bool replaced = true;
        const double seconds = report.Measure([&] { summary = ReplaceFromPack(*batch, review); },
                                              [&] {
                                                  for (const PackRow& row : review.rows)
                                                      replaced
                                                          &= ReplaceImage(*single, row.picture, review.FilePath(row));
                                              });
        if (summary.replaced != kReplacements || !replaced || !singleHost.messages.isEmpty()) {
            state.SkipWithError("a replacement was refused or a tool failed");
            return;
        }
        if (Outcome(*batch) != Outcome(*single)) {
            state.SkipWithError("the batch and the single replacements differ");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["replacements"] = kReplacements;
    state.counters["threads"] = QThread::idealThreadCount();
    report.Publish(state, 0.6);
}
// Each run makes 400 replacements through the picture tools: two runs.
BENCHMARK(BM_ReplaceFromPack)
    ->Name("ReplaceFromPack/200_png_fixed_and_optimised/parallel_vs_one_by_one/target_ratio_0.6")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

} // namespace glyphsmith::bench
