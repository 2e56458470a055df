// The peak memory of the command line's list and export-all over a 64 MiB firmware whose
// entries claim huge pictures over deflated zeros, against the same commands over the
// ordinary demo firmware of the same size. Each command runs as its own process, so its
// peak resident memory is its own.

#include "BenchSupport.h"

#include "core/codec/Inflate.h"
#include "demo/FirmwareWriter.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>
#include <vector>

namespace glyphsmith::bench {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kTargetPeakMiB = 1024.0;

// Packed entries claiming 8192 x 8192 pixels over the 261 KB of deflated zeros that fill
// them (refused at once), and 4096 x 4096 over the zeros they claim (decoded: 64 MiB
// each), each named by 20 pictures, in a 64 MiB firmware.
QByteArray BombFirmware()
{
    const auto entry = [](int side, std::int64_t zeros) {
        const QByteArray data(static_cast<qsizetype>(zeros), '\0');
        return HeadedEntry(side, side, kPackedDataByte, CompressToBytes(AsBytes(data)));
    };
    std::vector<TablePicture> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back({static_cast<std::uint16_t>(0x1000 + i), i % 2});
    TableFirmware fw
        = BuildTableFirmware({entry(8192, 8192LL * 8192 * 4), entry(4096, 4096LL * 4096 * 4)}, pictures, 4096, 0);
    return fw.bytes + QByteArray(static_cast<qsizetype>(kFirmwareSize - fw.bytes.size()), '\x11');
}

QString CliPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2)
           + QStringLiteral("/glyphsmith-cli");
}

// Runs the command line with `args`, its output thrown away; its peak resident memory in
// bytes, or -1 when it could not run. GNU time starts it: a process spawned straight from
// this one would count this process's memory as its own peak.
std::int64_t PeakOfRun(const QStringList& args)
{
    QTemporaryFile report;
    if (!report.open())
        return -1;
    QProcess run;
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    run.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("%M"),
                                                           QStringLiteral("-o"), report.fileName(), CliPath()}
                                                   + args);
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() > 1) {
        std::fprintf(stderr, "%s %s: exit code %d\n", qPrintable(CliPath()), qPrintable(args.join(QLatin1Char(' '))),
                     run.exitCode());
        return -1;
    }
    bool ok = false;
    // The last line; a command that failed is named on a line before it.
    const qint64 kib = report.readAll().trimmed().split('\n').last().toLongLong(&ok);
    return ok ? kib * 1024 : -1;
}

void MeasurePeak(benchmark::State& state, const QStringList& (*argsFor)(const QString& firmware, const QString& out))
{
    QString bombs;
    try {
        bombs = WriteBenchFile(QStringLiteral("bombs_MAIN.raw"), BombFirmware());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::int64_t peak = 0, baseline = 0;
    for (auto _ : state) {
        const QString out = bombs + QStringLiteral(".out");
        peak = std::max(peak, PeakOfRun(argsFor(bombs, out + QStringLiteral("1"))));
        baseline = std::max(baseline, PeakOfRun(argsFor(RawFilePath(), out + QStringLiteral("2"))));
        if (peak <= 0 || baseline <= 0) {
            state.SkipWithError("the command line did not run");
            return;
        }
    }
    const double peakMiB = static_cast<double>(peak) / kMiB;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["baseline_peak_MiB"] = static_cast<double>(baseline) / kMiB;
    state.counters["ratio"] = static_cast<double>(peak) / static_cast<double>(baseline);
    state.counters["target_MiB"] = kTargetPeakMiB;
    char label[64];
    std::snprintf(label, sizeof label, "peak target < %.0f MiB: %s", kTargetPeakMiB,
                  peakMiB < kTargetPeakMiB ? "met" : "MISSED");
    state.SetLabel(label);
}

const QStringList& ListArgs(const QString& firmware, const QString&)
{
    static QStringList args;
    args = {QStringLiteral("list"), firmware, QStringLiteral("--json")};
    return args;
}

const QStringList& ExportAllArgs(const QString& firmware, const QString& out)
{
    static QStringList args;
    args = {QStringLiteral("export-all"), firmware, out, QStringLiteral("--raw"), QStringLiteral("--force")};
    return args;
}

void BM_ListBombs(benchmark::State& state) { MeasurePeak(state, ListArgs); }
BENCHMARK(BM_ListBombs)->Name("DecodeBombs/list/peak_memory/target_1GiB")->Iterations(1)->Unit(benchmark::kSecond);

void BM_ExportAllBombs(benchmark::State& state) { MeasurePeak(state, ExportAllArgs); }
BENCHMARK(BM_ExportAllBombs)
    ->Name("DecodeBombs/export-all/peak_memory/target_1GiB")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

} // namespace glyphsmith::bench
