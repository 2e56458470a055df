// "Reduce colors to fit": the bytes of new PNG entries prepared with fitting against the
// same entries prepared without, over the PngSuite's colour pictures and the demo's art,
// with "Fix colors and optimize image" on. Two measures: where space is short, no range
// above the lowest quality fits and fitting goes as far as it can (the ratio the target
// is set for); where it is barely short, each entry's limit is one byte under what it
// takes without fitting and the first quality range whose entry is smaller is taken.

#include "BenchSupport.h"

#include "core/codec/Replacement.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

namespace glyphsmith::bench {

namespace {

// The pictures: the PngSuite's colour pictures (colour types 2, 3 and 6) and the art of the
// demo's first PNG pictures, as files.
struct FitInput {
    QTemporaryDir dir;
    QStringList files;

    FitInput()
    {
        const QDir suite(QStringLiteral(PNGSUITE_DIR));
        for (const QString& name : suite.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            if (!name.startsWith(QLatin1Char('x')) // the suite's broken files
                && (name.mid(4, 2) == QLatin1String("2c") || name.mid(4, 2) == QLatin1String("3p")
                    || name.mid(4, 2) == QLatin1String("6a")))
                files.append(suite.filePath(name));
        int art = 0;
        for (const demo::DemoPicture& p : Demo().pictures) {
            if (p.kind != TImageKind::ikPng || p.sharesEntryWith >= 0 || art == 30)
                continue;
            files.append(WriteBenchFile(QStringLiteral("fit-art-%1.png").arg(art++),
                                        demo::DrawDemoPicture(p.artSeed, p.width, p.height, false).Save()));
        }
    }
};

// The entry size fitting reaches when the limit is `limitOf(size without fitting)`: the fitted
// entry, or, when nothing fits, the smallest one reached at the lowest quality.
double MeasureFitBytes(benchmark::State& state, std::int32_t (*limitOf)(std::int32_t))
{
    const auto* input = Prepared<FitInput>(state);
    if (!input)
        return 0;
    const PictureToolPaths tools = PictureToolPaths::Find(QString());
    if (tools.pngquant.isEmpty()) {
        state.SkipWithError("pngquant is not installed");
        return 0;
    }
    std::int64_t off = 0;
    std::int64_t on = 0;
    int fitted = 0;
    for (auto _ : state) {
        off = on = fitted = 0;
        for (const QString& file : input->files) {
            ReplacementRequest request{file, TImageKind::ikPng, TImageKind::ikPng, true, tools, {}, {}};
            const PreparedReplacement plain = PrepareReplacement(request);
            if (plain.failure || plain.refusal)
                continue;
            request.fit = FitRequest{TImageKind::ikPng, limitOf(static_cast<std::int32_t>(plain.bytes.size())),
                                     kDefaultMinFitQuality};
            const PreparedReplacement reduced = PrepareReplacement(request);
            const std::int64_t reached
                = reduced.fit ? reduced.bytes.size() : reduced.smallestFitSize.value_or(plain.bytes.size());
            off += plain.bytes.size();
            on += reached;
            fitted += reached < plain.bytes.size() ? 1 : 0;
        }
    }
    const double ratio = off > 0 ? double(on) / double(off) : 0;
    state.counters["pictures"] = double(input->files.size());
    state.counters["reduced"] = fitted;
    state.counters["bytes_off"] = double(off);
    state.counters["bytes_on"] = double(on);
    state.counters["ratio"] = ratio;
    return ratio;
}

void BM_FitBytesShortSpace(benchmark::State& state)
{
    constexpr double kTarget = 0.65;
    const double ratio = MeasureFitBytes(state, [](std::int32_t) { return std::int32_t(1); });
    state.counters["target"] = kTarget;
    char label[64];
    std::snprintf(label, sizeof label, "ratio target <= %.2f: %s", kTarget, ratio <= kTarget ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_FitBytesShortSpace)
    ->Name("FitBytes/png_entries/short_space/fitting_on_vs_off/target_ratio_0.65")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_FitBytesBarelyShort(benchmark::State& state)
{
    MeasureFitBytes(state, [](std::int32_t size) { return size - 1; });
}
BENCHMARK(BM_FitBytesBarelyShort)
    ->Name("FitBytes/png_entries/one_byte_short/fitting_on_vs_off")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

} // namespace glyphsmith::bench
