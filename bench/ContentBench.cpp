// Finding pictures by what they show: hashing every picture of the 3,000-picture firmware
// against decoding them, and matching a pack of 3,000 files, exported from the firmware with
// its manifest, against its next version.

#include "BenchSupport.h"

#include "core/base/Error.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/PictureHash.h"
#include "core/commands/ContentIndex.h"
#include "core/commands/IconPack.h"
#include "core/editing/EditSession.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <malloc.h>
#include <numeric>

namespace glyphsmith::bench {

namespace {

void BM_HashAllPictures(benchmark::State& state)
{
    const Bytes firmware = AsBytes(Demo().raw);
    const ImageTableResult table = ReadImageTable(firmware);
    TimArray records = RecordsOf(table.images);
    if (!table.error.isEmpty()) {
        state.SkipWithError(table.error.toStdString().c_str());
        return;
    }
    // As the decoding benchmark: freed pictures stay in the heap between iterations.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    RatioReport report;
    int hashed = 0;
    for (auto _ : state) {
        TimArray images = records; // copied outside the timing
        hashed = 0;
        const double seconds = report.Measure(
            [&] {
                for (int i = 0; i < static_cast<int>(table.images.size()); ++i)
                    hashed += ContentOfPicture(firmware, table.info.PicBase, records, i).hash ? 1 : 0;
            },
            [&] {
                for (int i = 0; i < static_cast<int>(images.size()); ++i) {
                    try {
                        GetImagePicture(firmware, table.info.PicBase, images, i);
                    } catch (const GlyphError&) {
                    }
                }
            });
        state.SetIterationTime(seconds);
    }
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    state.counters["hashed"] = hashed;
    report.Publish(state, 2.0);
}
BENCHMARK(BM_HashAllPictures)
    ->Name("ContentOfPicture/all_3000/vs_decoding_them/target_2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// Every picture of the firmware exported with its manifest, and the next version on disk.
struct CarriedPack {
    QTemporaryDir dir;
    QString pack;
    QString next;

    CarriedPack()
    {
        NullHost host;
        EditSession first(host);
        if (first.OpenFirmware(RawFilePath()).Refused())
            throw std::runtime_error("cannot open the demo firmware");
        std::vector<int> all(static_cast<std::size_t>(first.ImageCount()));
        std::iota(all.begin(), all.end(), 0);
        pack = dir.filePath(QStringLiteral("pack"));
        const PackExportOutcome written = ExportPack(first, all, pack, true, true);
        if (!written.failures.isEmpty() || !written.manifestFailure.isEmpty())
            throw std::runtime_error("cannot export the pack");
        next = WriteBenchFile(QStringLiteral("next_MAIN.raw"), demo::BuildNextVersion(Demo()).firmware.raw);
    }
};

void BM_MatchPackOnTheNextVersion(benchmark::State& state)
{
    const auto* input = Prepared<CarriedPack>(state);
    if (!input)
        return;
    NullHost host;
    EditSession next(host);
    if (next.OpenFirmware(input->next).Refused()) {
        state.SkipWithError("cannot open the next version");
        return;
    }
    RatioReport report;
    int found = 0;
    for (auto _ : state) {
        PackReview review;
        const double seconds = report.Measure([&] { review = MatchPack(next, input->pack); },
                                              [&] {
                                                  // What the match starts from: the pictures hashed.
                                                  const ContentIndex index(next);
                                                  benchmark::DoNotOptimize(index.Of(0));
                                              });
        // Every file finds its original by content, or says it is gone or there more than once.
        found = 0;
        int resolved = 0;
        for (const PackRow& row : review.rows) {
            found += row.found == FoundBy::Content ? 1 : 0;
            resolved += row.found == FoundBy::Content || row.NotFound() ? 1 : 0;
        }
        const auto files = static_cast<int>(Demo().pictures.size());
        if (review.FileCount() != files || resolved != files) {
            state.SkipWithError("a file of the pack was not found by its original's content");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["files"] = static_cast<double>(Demo().pictures.size());
    state.counters["by_content"] = found; // the demo draws many pictures alike: the rest are ambiguous
    state.counters["threads"] = QThread::idealThreadCount();
    report.PublishTime(state, 0.5);
}
BENCHMARK(BM_MatchPackOnTheNextVersion)
    ->Name("MatchPack/3000_files_on_the_next_version/vs_hashing_its_pictures/target_0.5s")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

} // namespace glyphsmith::bench
