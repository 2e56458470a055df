// Opening a firmware file: its time against a plain read of the same file, and the private
// memory it adds before any picture is decoded. The firmware is read into the program's
// own memory once, so an open should cost about one read of the file and one copy of it,
// plus the table's records.

#include "BenchSupport.h"

#include "core/base/Error.h"
#include "core/editing/EditSession.h"

#include <QFile>
#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace glyphsmith::bench {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// Beyond the one copy of the firmware: the image table's records and the loader's own.
constexpr double kOverheadMiB = 8.0;

// What an open cannot do with less: the file read whole, in one call, into fresh memory.
std::int64_t PlainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    auto data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
    return file.read(data.get(), size);
}

// Opens the file with names off, against the plain read, and reports the largest growth
// of the process's anonymous memory across one open. Freed heap memory goes back to the
// system before each reading, so an open cannot hide its growth in it.
void MeasureOpen(benchmark::State& state, const QString& (*fileOf)(), double targetRatio)
{
    QString path;
    try {
        path = fileOf();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    RatioReport report;
    std::int64_t largest = 0;
    const double fileMiB = static_cast<double>(QFile(path).size()) / kMiB;
    for (auto _ : state) {
        NullHost host;
        EditSession session(host);
        session.Options.UseNames = false;
        malloc_trim(0);
        std::int64_t added = 0;
        QString error;
        const double seconds = report.Measure(
            [&] {
                const std::int64_t before = AnonymousBytes();
                try {
                    if (const Outcome opened = session.OpenFirmware(path); opened.Refused())
                        error = opened.refusal->text;
                } catch (const GlyphError& e) {
                    error = e.message();
                }
                added = AnonymousBytes() - before;
            },
            [&] {
                if (PlainRead(path) <= 0)
                    error = QStringLiteral("the plain read failed");
            });
        if (!error.isEmpty() || session.ImageCount() != kPictureCount) {
            state.SkipWithError("the firmware did not open with all its pictures");
            return;
        }
        largest = std::max(largest, added);
        state.SetIterationTime(seconds);
    }
    report.Publish(state, targetRatio);
    state.counters["added_MiB"] = static_cast<double>(largest) / kMiB;
    state.counters["file_MiB"] = fileMiB;
    state.counters["memory_target_MiB"] = fileMiB + kOverheadMiB;
}

void BM_OpenRaw(benchmark::State& state) { MeasureOpen(state, RawFilePath, 1.3); }
BENCHMARK(BM_OpenRaw)
    ->Name("OpenFirmware/raw_64MiB/vs_plain_read/target_1.3")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// An MBN file is read the same way; moving its blocks together in place is one more pass
// over the memory.
void BM_OpenMbn(benchmark::State& state) { MeasureOpen(state, MbnFilePath, 2.0); }
BENCHMARK(BM_OpenMbn)
    ->Name("OpenFirmware/mbn_64MiB/vs_plain_read/target_2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

} // namespace

} // namespace glyphsmith::bench
