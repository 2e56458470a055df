// The two searches that read the whole firmware, against memchr over the same bytes.

#include "BenchSupport.h"

#include "core/firmware/ImageNames.h"
#include "core/firmware/ImageTable.h"

#include <cstring>

namespace glyphsmith::bench {

namespace {

// The demo firmware with its only image table marker moved to the very end, so the
// search reads every byte before it finds it.
struct MarkerAtEnd {
    QByteArray firmware;
    std::int64_t markerAt = 0;
    AbsentByteScan scan;

    MarkerAtEnd()
        : firmware(Demo().raw)
    {
        firmware[static_cast<qsizetype>(Demo().tableStart + kMarkerOffset)] = 'i';
        markerAt = firmware.size() - kImageTableMarkerLength;
        firmware.replace(static_cast<qsizetype>(markerAt), kImageTableMarkerLength, kImageTableMarker);
        scan = MakeAbsentByteScan(AsBytes(firmware));
    }
};

// What the names search is given, as opening a firmware with names on prepares it.
struct NamesSearchInput {
    TKnownIdsMap known;
    QSet<QString> pictureIds;
    AbsentByteScan scan;

    NamesSearchInput()
        : known(ReadNamesFile(NamesFilePath()))
    {
        for (const ImageRow& image : ReadImageTable(AsBytes(Demo().raw)).images)
            pictureIds.insert(NamesKey(image.Name));
        scan = MakeAbsentByteScan(AsBytes(Demo().raw));
    }
};

const void* ScanForAbsentByte(const AbsentByteScan& scan)
{
    const void* hit = std::memchr(scan.bytes.data(), scan.value, scan.bytes.size());
    benchmark::DoNotOptimize(hit);
    return hit;
}

void BM_FindImageTableMarker(benchmark::State& state)
{
    const auto* prepared = Prepared<MarkerAtEnd>(state);
    if (!prepared)
        return;
    const MarkerAtEnd& input = *prepared;
    const Bytes firmware = AsBytes(input.firmware);
    RatioReport report;
    for (auto _ : state) {
        std::int64_t found = -1;
        const void* hit = nullptr;
        const double seconds = report.Measure([&] { found = FindImageTableMarker(firmware); },
                                              [&] { hit = ScanForAbsentByte(input.scan); });
        if (found != input.markerAt || hit) {
            state.SkipWithError("the marker was not found at the end, or the baseline byte occurs");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * input.firmware.size());
    report.Publish(state, 1.2);
}
BENCHMARK(BM_FindImageTableMarker)
    ->Name("FindImageTableMarker/64MiB/vs_memchr/target_1.2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_FindNamesTable(benchmark::State& state)
{
    const auto* prepared = Prepared<NamesSearchInput>(state);
    if (!prepared)
        return;
    const NamesSearchInput& input = *prepared;
    const Bytes firmware = AsBytes(Demo().raw);
    RatioReport report;
    std::int64_t found = -1;
    for (auto _ : state) {
        const void* hit = nullptr;
        const double seconds = report.Measure([&] { found = FindNamesTable(firmware, input.known, input.pictureIds); },
                                              [&] { hit = ScanForAbsentByte(input.scan); });
        if (found != Demo().namesTable || hit) {
            state.SkipWithError("the names table was not found where the demo put it, or the baseline byte occurs");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * found);
    // How far into the firmware the search had to read.
    state.counters["searched_MiB"] = static_cast<double>(found) / (1024 * 1024);
    report.Publish(state, 2.0);
}
BENCHMARK(BM_FindNamesTable)
    ->Name("FindNamesTable/64MiB/vs_memchr/target_2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

} // namespace glyphsmith::bench
