// The private memory that opening a firmware file adds, before any picture is decoded.
// A RAW file is mapped read-only and should add little beyond the table's records; an
// MBN file is assembled into heap memory, so it adds a copy of the firmware.

#include "BenchSupport.h"

#include "core/Error.h"
#include "core/editing/EditSession.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace glyphsmith::bench {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Opens the file a few times with names off and reports the largest growth of the
// process's anonymous memory across one open. Freed heap memory goes back to the
// system before each reading, so an open cannot hide its growth in it.
void MeasureOpen(benchmark::State& state, const QString& (*fileOf)(), double targetMiB)
{
    QString path;
    try {
        path = fileOf();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::int64_t largest = 0;
    for (auto _ : state) {
        SilentHost host;
        EditSession session(host);
        session.Options.UseNames = false;
        malloc_trim(0);
        const std::int64_t before = AnonymousBytes();
        QString error;
        const double seconds = Seconds([&] {
            try {
                session.OpenFirmware(path);
            } catch (const GlyphError& e) {
                error = e.message();
            }
        });
        const std::int64_t added = AnonymousBytes() - before;
        if (!error.isEmpty() || session.ImageCount() != kPictureCount || host.messagesShown != 0) {
            state.SkipWithError("the firmware did not open with all its pictures");
            break;
        }
        largest = std::max(largest, added);
        state.SetIterationTime(seconds);
    }
    const double addedMiB = static_cast<double>(largest) / kMiB;
    state.counters["added_MiB"] = addedMiB;
    if (targetMiB > 0) {
        state.counters["target_MiB"] = targetMiB;
        char label[64];
        std::snprintf(label, sizeof label, "target <= %.0f MiB: %s", targetMiB,
                      addedMiB <= targetMiB ? "met" : "MISSED");
        state.SetLabel(label);
    } else {
        state.SetLabel("no target: the firmware is copied");
    }
}

void BM_OpenRawMemory(benchmark::State& state) { MeasureOpen(state, RawFilePath, 8.0); }
BENCHMARK(BM_OpenRawMemory)
    ->Name("OpenFirmware/raw_64MiB/anon_memory/target_8MiB")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_OpenMbnMemory(benchmark::State& state) { MeasureOpen(state, MbnFilePath, 0); }
BENCHMARK(BM_OpenMbnMemory)
    ->Name("OpenFirmware/mbn_64MiB/anon_memory/no_target")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

} // namespace glyphsmith::bench
