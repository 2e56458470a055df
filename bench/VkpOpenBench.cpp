// Opening VKP patches and keeping the undo history, on the 64 MiB demo firmware:
// - reading and applying a patch of 100,000 lines against reading the file and one pass
//   of hexadecimal decoding over it;
// - the memory that 100 undo steps over the 3,000 pictures add beyond the new entries;
// - for information, opening a patch of a few hundred edits as edits, start to end.

#include "BenchSupport.h"
#include "DemoPictures.h"

#include "core/base/Error.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/EditSession.h"
#include "core/firmware/FirmwareBuffer.h"
#include "core/formats/PatchLines.h"
#include "core/formats/VkpApply.h"
#include "core/formats/VkpFile.h"
#include "core/formats/VkpReader.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <malloc.h>

#include <array>
#include <optional>
#include <stdexcept>

namespace glyphsmith::bench {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kPatchLines = 100000;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// A patch of 100,000 full lines over the picture area, every other 16 bytes changed,
// written as the program writes patches.
struct LargePatch {
    QTemporaryDir folder;
    QString file;

    LargePatch()
    {
        const QByteArray& raw = Demo().raw;
        const auto* original = reinterpret_cast<const std::uint8_t*>(raw.constData());
        PatchLines lines;
        std::array<std::uint8_t, PatchLines::kMaxBytes> changed{};
        for (std::int64_t k = 0; k < kPatchLines; ++k) {
            const std::int64_t at = Demo().picBase + 2 * PatchLines::kMaxBytes * k;
            if (at + PatchLines::kMaxBytes > raw.size())
                throw std::runtime_error("the demo firmware is too small for the patch");
            for (std::size_t b = 0; b < changed.size(); ++b)
                changed[b] = static_cast<std::uint8_t>(original[at + static_cast<std::int64_t>(b)] ^ 0x5A);
            lines.Append(at, original + at, changed.data(), PatchLines::kMaxBytes);
        }
        std::string text;
        lines.AppendLines(0, lines.Count(), text);
        file = folder.filePath(QStringLiteral("large.vkp"));
        QFile out(file);
        const QByteArray bytes
            = VkpPatchHeader(QStringLiteral("bench"), kRawImageBase) + QByteArray::fromStdString(text);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the patch");
    }
};

// The least a reader of the file must do: every pair of hexadecimal digits decoded into
// bytes of its own.
std::vector<std::uint8_t> DecodeHexPairs(const QByteArray& text)
{
    static const std::array<std::int8_t, 256> values = [] {
        std::array<std::int8_t, 256> v{};
        v.fill(-1);
        for (int c = 0; c < 16; ++c) {
            v[static_cast<std::size_t>("0123456789ABCDEF"[c])] = static_cast<std::int8_t>(c);
            v[static_cast<std::size_t>("0123456789abcdef"[c])] = static_cast<std::int8_t>(c);
        }
        return v;
    }();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(text.size() / 2));
    std::size_t n = 0;
    int high = -1;
    for (const char c : text) {
        const int v = values[static_cast<std::uint8_t>(c)];
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out[n++] = static_cast<std::uint8_t>(high << 4 | v);
            high = -1;
        }
    }
    out.resize(n);
    return out;
}

void BM_ReadAndApplyVkp(benchmark::State& state)
{
    const auto* input = Prepared<LargePatch>(state);
    if (!input)
        return;
    const Bytes firmware = AsBytes(Demo().raw);
    RatioReport report;
    for (auto _ : state) {
        std::size_t writes = 0;
        std::optional<VkpApplication> applied;
        std::size_t pairs = 0;
        try {
            const double seconds = report.Measure(
                [&] {
                    const VkpPatch patch = ReadVkp(ReadAll(input->file));
                    applied.emplace(ApplyVkp(patch, firmware, kRawImageBase));
                    writes = patch.writes.size();
                },
                [&] { pairs = DecodeHexPairs(ReadAll(input->file)).size(); });
            state.SetIterationTime(seconds);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (writes != kPatchLines || !applied || applied->mismatchedLines != 0
            || applied->firmware.ChangedSpans().size() != kPatchLines || pairs == 0) {
            state.SkipWithError("the patch did not read and apply as written");
            return;
        }
    }
    state.counters["lines"] = kPatchLines;
    report.Publish(state, 2.0);
}
BENCHMARK(BM_ReadAndApplyVkp)
    ->Name("ReadVkp+ApplyVkp/100000_lines/vs_read_and_hex_pass/target_2x")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// 100 edit commands on the 3,000 pictures: replacements of PNG pictures and deletions,
// taking turns. Returns the anonymous memory they added.
struct EditRun {
    std::int64_t addedBytes = 0;
    std::int64_t newEntryBytes = 0;
    qsizetype steps = 0;
    double seconds = 0;
};

EditRun RunEdits(bool keepHistory, const QString& picture)
{
    NullHost host;
    EditSession session(host);
    session.Options.FixColors = false;
    session.Options.UseNames = false;
    session.OpenFirmware(RawFilePath());
    const std::vector<int> png = test::DemoPictures(Demo(), TImageKind::ikPng, test::EntryUse::Alone);
    const std::vector<int> packed = test::DemoPictures(Demo(), TImageKind::ikPacked, test::EntryUse::Alone);
    if (png.size() < 50 || packed.size() < 50)
        throw std::runtime_error("the demo firmware has too few pictures of a kind");

    EditRun run;
    malloc_trim(0);
    const std::int64_t before = AnonymousBytes();
    run.seconds = Seconds([&] {
        for (int step = 0; step < 100; ++step) {
            const auto k = static_cast<std::size_t>(step / 2);
            if (step % 2 == 0)
                session.DeleteImages({{0, packed[k]}}, 1);
            else if (const Outcome replaced = ReplaceImage(session, png[k], picture); replaced.Refused())
                throw std::runtime_error("a picture was not replaced: " + Said(replaced));
            if (!keepHistory)
                session.ClearHistory();
        }
    });
    malloc_trim(0);
    run.addedBytes = AnonymousBytes() - before;
    run.steps = session.History().UndoNames().size();
    QSet<const char*> entries;
    for (const TfnImage& r : session.WorkingImages())
        if (r.Changed() && !entries.contains(r.NewData.constData())) {
            entries.insert(r.NewData.constData());
            run.newEntryBytes += r.NewData.size();
        }
    return run;
}

void BM_HistoryMemory(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("small.png"));
    {
        PngPicture p = PngPicture::Blank(kColorTypeRgba, 12, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                std::uint8_t* px = p.Row(y) + 4 * x;
                px[0] = static_cast<std::uint8_t>(x * 20);
                px[1] = static_cast<std::uint8_t>(y * 20);
                px[2] = 0x80;
                px[3] = 0xFF;
            }
        QFile file(picture);
        const QByteArray bytes = p.Save();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the replacement picture");
            return;
        }
    }
    std::int64_t largest = 0;
    EditRun with, without;
    for (auto _ : state) {
        try {
            without = RunEdits(false, picture);
            with = RunEdits(true, picture);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (with.steps != 100 || without.steps != 0) {
            state.SkipWithError("the edits did not make 100 steps");
            return;
        }
        largest = std::max(largest, with.addedBytes - without.addedBytes);
        state.SetIterationTime(with.seconds);
    }
    const double historyMiB = static_cast<double>(largest) / kMiB;
    constexpr double targetMiB = 1.0;
    state.counters["history_MiB"] = historyMiB;
    state.counters["new_entries_MiB"] = static_cast<double>(with.newEntryBytes) / kMiB;
    state.counters["with_history_ms"] = with.seconds * 1e3;
    state.counters["without_history_ms"] = without.seconds * 1e3;
    state.counters["target_MiB"] = targetMiB;
    char label[64];
    std::snprintf(label, sizeof label, "history target <= %.0f MiB: %s", targetMiB,
                  historyMiB <= targetMiB ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_HistoryMemory)
    ->Name("EditHistory/3000_pictures/100_steps/anon_memory_beyond_no_history/target_1MiB")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A patch of 200 edits made once; opened as edits in a fresh session, for information.
struct EditPatch {
    QTemporaryDir folder;
    QByteArray file;

    EditPatch()
    {
        const QString picture = folder.filePath(QStringLiteral("small.png"));
        QFile png(picture);
        const QByteArray bytes = PngPicture::Blank(kColorTypeRgba, 9, 9).Save();
        if (!png.open(QIODevice::WriteOnly) || png.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the replacement picture");
        png.close();
        NullHost host;
        EditSession session(host);
        session.Options.FixColors = false;
        session.Options.UseNames = false;
        session.OpenFirmware(RawFilePath());
        int deleted = 0, replaced = 0;
        for (int i = 0; i < session.ImageCount() && (deleted < 100 || replaced < 100); ++i) {
            const TImageKind kind = session.OriginalImages()[static_cast<std::size_t>(i)].Kind;
            if (session.IsChanged(i))
                continue;
            if (kind == TImageKind::ikPacked && deleted < 100) {
                session.DeleteImages({{0, i}}, 1);
                ++deleted;
            } else if (kind == TImageKind::ikPng && replaced < 100 && !ReplaceImage(session, i, picture).Refused()) {
                ++replaced;
            }
        }
        const PatchMade result
            = MakeVkpPatch(session, {QStringLiteral("R1A"), folder.filePath(QStringLiteral("edits.vkp")), true});
        if (result.vkpFile.isEmpty())
            throw std::runtime_error("no patch was written: " + Said(result));
        file = ReadAll(result.vkpFile);
    }
};

void BM_OpenPatch(benchmark::State& state)
{
    const auto* input = Prepared<EditPatch>(state);
    if (!input)
        return;
    int changed = 0;
    for (auto _ : state) {
        NullHost host;
        EditSession session(host);
        session.Options.UseNames = false;
        Outcome outcome;
        double seconds = 0;
        try {
            session.OpenFirmware(RawFilePath());
            seconds = Seconds([&] { outcome = OpenPatchData(session, input->file); });
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (!outcome.changed) {
            state.SkipWithError(("the patch did not open: " + Said(outcome)).c_str());
            return;
        }
        changed = 0;
        for (int i = 0; i < session.ImageCount(); ++i)
            changed += session.IsChanged(i) ? 1 : 0;
        state.SetIterationTime(seconds);
    }
    state.counters["images_changed"] = changed;
    state.counters["patch_KiB"] = static_cast<double>(input->file.size()) / 1024;
    state.SetLabel("information only: no target");
}
BENCHMARK(BM_OpenPatch)
    ->Name("OpenPatch/64MiB_200_edits/info_only")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

} // namespace glyphsmith::bench
