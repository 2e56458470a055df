// The restore patch over a patched range of 20 MiB, against writing a file of the same
// size in one call: the patch's lines carry every byte of the range twice, in hex. The
// program saves every file atomically (a temporary file synced to disk and renamed over
// the old one), so the baseline is that same save in one buffered write; the plain write
// without the sync is reported beside it.

#include "BenchSupport.h"

#include "core/base/Translation.h"
#include "core/codec/Inflate.h"
#include "core/commands/PatchCommands.h"
#include "core/editing/EditSession.h"
#include "core/formats/VkpFile.h"
#include "demo/FirmwareWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <stdexcept>

namespace glyphsmith::bench {

namespace {

constexpr std::int64_t kRangeBytes = 20 * 1024 * 1024;
constexpr int kLongPictureWidth = 1024;
const QString kVersion = QStringLiteral("R1A");

// The 64 MiB demo firmware in which the picture furthest into the picture area has a
// packed entry of many MiB: its pixels as a stored zlib stream, long enough that the
// range from the offset table to the end of that entry is about 20 MiB. Offsets in the
// table are 24-bit, so only one long entry at the end can stretch the range that far.
struct LongRangeFirmware {
    QTemporaryDir folder;
    QString firmwareFile;
    QString patchFile;
    std::int64_t rangeBytes = 0;

    LongRangeFirmware()
    {
        if (!folder.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        const demo::DemoFirmware& demo = Demo();
        QByteArray raw = demo.raw;

        const auto last = std::max_element(
            demo.pictures.begin(), demo.pictures.end(),
            [](const demo::DemoPicture& a, const demo::DemoPicture& b) { return a.offset < b.offset; });
        const std::int64_t entry = demo.picBase + last->offset;
        const std::int64_t offsetTable = demo.tableStart + OffsetTableOffset(std::ssize(demo.pictures));
        // The stream adds a little to its pixels; rows are added until the range is reached.
        const std::int64_t rowBytes = 4 * std::int64_t(kLongPictureWidth);
        const int height = static_cast<int>((offsetTable + kRangeBytes - entry - kEntryHeaderSize) / rowBytes);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowBytes * height));
        std::mt19937 random(kSeed);
        std::generate(pixels.begin(), pixels.end(), [&random] { return static_cast<std::uint8_t>(random()); });
        const QByteArray stream = CompressToBytes(Bytes(pixels.data(), pixels.size()), 0);

        const QByteArray longEntry = HeadedEntry(kLongPictureWidth, height, kPackedDataByte, stream);
        if (entry + longEntry.size() > demo.decoyRun)
            throw std::runtime_error("the long entry would reach the names table");
        raw.replace(static_cast<qsizetype>(entry), longEntry.size(), longEntry);
        if (raw.size() != kFirmwareSize)
            throw std::runtime_error("the firmware changed its size");

        firmwareFile = folder.filePath(QStringLiteral("longrange_MAIN.raw"));
        patchFile = folder.filePath(QStringLiteral("restore.vkp"));
        QFile file(firmwareFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size())
            throw std::runtime_error("cannot write the firmware");
        file.close();
        // The patch file exists before every measured run, so each one is asked to rewrite it.
        QFile existing(patchFile);
        if (!existing.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the patch file");

        PatchHost host;
        EditSession session(host);
        Open(session);
        const PatchRange range = FindPatchRange(session);
        rangeBytes = range.last - range.first + 1;
        if (range.first != offsetTable || std::abs(rangeBytes - kRangeBytes) > 64 * 1024)
            throw std::runtime_error("the patched range is not the planned 20 MiB");
    }

    // The header, then a line "AAAAAAAA: OLD NEW" with CR LF for every 16 bytes of the
    // range and one for the rest.
    qint64 ExpectedPatchBytes() const
    {
        const auto line = [](std::int64_t count) { return 8 + 2 + 4 * count + 1 + 2; };
        return RestorePatchHeader(kVersion, kRawImageBase).size() + (rangeBytes / 16) * line(16)
               + (rangeBytes % 16 ? line(rangeBytes % 16) : 0);
    }

    void Open(EditSession& session) const
    {
        session.Options.UseNames = false;
        session.OpenFirmware(firmwareFile);
        if (session.ImageCount() != kPictureCount)
            throw std::runtime_error("the firmware did not open with all its pictures");
    }
};

void BM_MakeRestorePatch(benchmark::State& state)
{
    const auto* prepared = Prepared<LongRangeFirmware>(state);
    if (!prepared)
        return;
    const LongRangeFirmware& input = *prepared;
    const QString baselineFile = input.folder.filePath(QStringLiteral("baseline.vkp"));
    const QString saving = Tr("Saving...");
    RatioReport report;
    StepTimes steps;
    qint64 patchBytes = 0;
    double plainWrite = 0;
    for (auto _ : state) {
        // A fresh session each time: the command measures the last picture's entry by
        // decoding it, as it does on a firmware just opened.
        PatchHost host;
        EditSession session(host);
        bool made = false;
        double seconds = 0;
        try {
            input.Open(session);
            SettleFiles();
            const auto start = PatchHost::Clock::now();
            made = MakeRestorePatch(session, kVersion, input.patchFile);
            const auto end = PatchHost::Clock::now();
            seconds = std::chrono::duration<double>(end - start).count();
            // Where the time goes: measuring the range (which decodes the last picture),
            // making the lines, and writing the file.
            steps.Add("range", host.Between({}, QStringLiteral("Last image end"), start, end));
            steps.Add("lines", host.Between(QStringLiteral("Last image end"), saving, start, end));
            steps.Add("write", host.Between(saving, {}, start, end));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (!made) {
            state.SkipWithError("the restore patch was not written as planned");
            return;
        }
        QFile written(input.patchFile);
        if (!written.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the restore patch cannot be read back");
            return;
        }
        const QByteArray bytes = written.readAll();
        if (bytes.size() != input.ExpectedPatchBytes()) {
            state.SkipWithError("the restore patch does not hold one line for every 16 bytes of the range");
            return;
        }
        patchBytes = bytes.size();
        plainWrite += WriteInOneCall(baselineFile, bytes);
        report.Add(seconds, WriteAtomicallyInOneCall(baselineFile, bytes));
        state.SetIterationTime(seconds);
    }
    QFile::remove(baselineFile);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * patchBytes);
    state.counters["range_MiB"] = static_cast<double>(input.rangeBytes) / (1024 * 1024);
    state.counters["patch_MiB"] = static_cast<double>(patchBytes) / (1024 * 1024);
    steps.Publish(state);
    state.counters["plain_write_ms"] = 1000 * plainWrite / static_cast<double>(state.iterations());
    report.Publish(state, 1.5);
}
BENCHMARK(BM_MakeRestorePatch)
    ->Name("MakeRestorePatch/range_20MiB/vs_one_atomic_write/target_1.5")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

} // namespace glyphsmith::bench
