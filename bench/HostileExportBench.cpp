// Writing every picture of a hostile table (65,535 pictures that all carry one id) against
// the same table with an id for each: naming the files must stay linear in the count,
// whatever the ids, so the two take about as long.

#include "BenchSupport.h"

#include "core/codec/Inflate.h"
#include "core/commands/IconPack.h"
#include "core/editing/EditSession.h"
#include "demo/FirmwareWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <numeric>

namespace glyphsmith::bench {

namespace {

constexpr int kPictures = 65535;

// A firmware of kPictures one-pixel packed pictures, each with an entry of its own, every
// picture with the id `id(i)`. The table's 16-bit offset of the picture base cannot reach
// past its own names and offsets, so the base lies among them and the entries follow them.
QByteArray TableOf(const std::function<std::uint16_t(int)>& id)
{
    const QByteArray entry
        = HeadedEntry(1, 1, kPackedDataByte, CompressToBytes(AsBytes(QByteArray("\x10\x20\x30\xFF", 4))));
    constexpr qsizetype kTableStart = 256;
    constexpr qsizetype kEntries = kTableStart + ImageTableLength(kPictures);
    constexpr qsizetype kPicBase = kTableStart + 0xFF00;
    QByteArray fw(kEntries + kPictures * entry.size() + 64, '\x11');
    std::vector<TableRow> rows;
    for (int i = 0; i < kPictures; ++i) {
        const qsizetype at = kEntries + i * entry.size();
        rows.push_back({id(i), static_cast<std::uint32_t>(at - kPicBase)});
        fw.replace(at, entry.size(), entry);
    }
    WriteImageTable(fw, kTableStart, kPicBase - kTableStart, rows);
    return fw;
}

// The hostile table, every picture with the id 1A2B, and a plain one, each with its own.
struct HostileTables {
    QString hostile = WriteBenchFile(QStringLiteral("hostile_MAIN.raw"), TableOf([](int) { return 0x1A2B; }));
    QString plain = WriteBenchFile(QStringLiteral("plain_MAIN.raw"),
                                   TableOf([](int i) { return static_cast<std::uint16_t>(i); }));
};

// A folder for the files, in memory where the system has one: the benchmark times the
// program, not the disk.
QString OutputBase()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

double ExportAll(const QString& firmware)
{
    NullHost host;
    EditSession session(host);
    session.OpenFirmware(firmware);
    std::vector<int> pictures(static_cast<std::size_t>(session.ImageCount()));
    std::iota(pictures.begin(), pictures.end(), 0);
    QTemporaryDir out(OutputBase() + QStringLiteral("/glyphsmith-bench-XXXXXX"));
    PackExportOutcome written;
    const double seconds = Seconds([&] { written = ExportPack(session, pictures, out.path(), true, true); });
    if (written.written != kPictures)
        throw std::runtime_error("not every picture was written");
    return seconds;
}

void BM_ExportAllOfAHostileTable(benchmark::State& state)
{
    const auto* tables = Prepared<HostileTables>(state);
    if (!tables)
        return;
    RatioReport report;
    for (auto _ : state) {
        try {
            const double hostile = ExportAll(tables->hostile);
            const double plain = ExportAll(tables->plain);
            report.Add(hostile, plain);
            state.SetIterationTime(hostile);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    report.Publish(state, 1.5);
}

} // namespace

BENCHMARK(BM_ExportAllOfAHostileTable)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace glyphsmith::bench
