// The patch command after a large edit: one picture of the 64 MiB demo firmware is
// deleted, which makes it the shared deleted picture, and every other picture that can
// be replaced is replaced. Measured is MakeVkpPatch from the placement to the verified
// file, against writing a file of the same size in one call; the preview of so many
// pictures is declined, and how long it takes when accepted is shown apart.

#include "BenchSupport.h"

#include "core/base/Error.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/codec/PictureProcessing.h"
#include "core/codec/PngPicture.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/EditSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>

namespace glyphsmith::bench {

namespace {

// The firmware version the patches name.
const QString kVersion = QStringLiteral("R1A");

bool Replaceable(TImageKind kind) { return kind == TImageKind::ikPng || kind == TImageKind::ikPacked; }

// A new picture of the same size: the old one mirrored left to right, in 16 levels per
// colour channel, saved as the firmware's PNG entries are (level 9, every filter). Its
// data comes out about a third shorter than the old: new entries of the old lengths
// (each one byte longer than the block its old entry leaves) do not all find a block
// under best-fit placement, even with a quarter of the freed space to spare.
PngPicture NewTheme(PngPicture picture)
{
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int l = 0, r = picture.Width() - 1; l < r; ++l, --r)
            std::swap_ranges(row + 4 * l, row + 4 * l + 4, row + 4 * r);
        for (int x = 0; x < picture.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] &= 0xF0;
    }
    picture.compressionLevel = 9;
    picture.filters = PngPicture::kAllFilters;
    return picture;
}

void UseBenchOptions(EditSession& session, const QString& toolFolder)
{
    // No colour fix, so PNG pictures go in as they are; packed ones still go through the
    // converter, found on the PATH when the tool folder is empty.
    session.Options.FixColors = false;
    session.Options.UseNames = false;
    session.Options.ToolFolder = toolFolder;
}

// The edit, made once and kept as a project file, since the patch command changes the
// session (placement moves the working offsets).
struct EditedFirmware {
    QTemporaryDir folder;
    QString toolFolder;
    QString projectFile;
    QString patchFile;
    int replaced = 0;
    int replacedPacked = 0; // each one ran the converter
    int sharers = 0;        // pictures changed with the entry they share
    std::int64_t freeBytes = 0;
    std::int64_t needBytes = 0;
    int toolMessages = 0;
    double setupSeconds = 0;
    bool converterOnPath = false;

    EditedFirmware()
    {
        if (!folder.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        toolFolder = folder.filePath(QStringLiteral("no-tools"));
        QDir().mkpath(toolFolder);
        converterOnPath = !FindProgram(QStringLiteral("pngcrush"), toolFolder).isEmpty();
        const QString picture = folder.filePath(QStringLiteral("replacement.png"));
        projectFile = folder.filePath(QStringLiteral("edits.imt"));
        patchFile = folder.filePath(QStringLiteral("patch.vkp"));

        PatchHost host;
        EditSession session(host);
        UseBenchOptions(session, toolFolder);
        setupSeconds = Seconds([&] {
            session.OpenFirmware(RawFilePath());
            const auto& pictures = Demo().pictures;
            if (session.ImageCount() != static_cast<int>(pictures.size()))
                throw std::runtime_error("the demo firmware did not open with all its pictures");

            // The largest replaceable picture with an entry of its own is deleted.
            std::vector<bool> sharedEntry(pictures.size(), false);
            for (const auto& p : pictures)
                if (p.sharesEntryWith >= 0)
                    sharedEntry[static_cast<std::size_t>(p.sharesEntryWith)] = true;
            int deleted = -1;
            for (std::size_t i = 0; i < pictures.size(); ++i)
                if (Replaceable(pictures[i].kind) && pictures[i].sharesEntryWith < 0 && !sharedEntry[i]
                    && (deleted < 0 || pictures[i].dataSize > pictures[static_cast<std::size_t>(deleted)].dataSize))
                    deleted = static_cast<int>(i);
            if (deleted < 0)
                throw std::runtime_error("the demo firmware has no picture to delete");
            session.DeleteImages({{deleted, deleted}}, session.ImageCount());

            // Every other picture that can be replaced gets a new picture of its size; one
            // replacement serves all pictures of a shared entry.
            for (int i = 0; i < session.ImageCount(); ++i) {
                const auto& p = pictures[static_cast<std::size_t>(i)];
                if (i == deleted || !Replaceable(p.kind))
                    continue;
                if (session.IsChanged(i)) {
                    ++sharers;
                    continue;
                }
                const PngPicture next = NewTheme(demo::DrawDemoPicture(p.artSeed, p.width, p.height, false));
                QFile file(picture);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(next.Save()) < 0)
                    throw std::runtime_error("cannot write the replacement picture");
                file.close();
                const Outcome replacedOne = ReplaceImage(session, i, picture);
                if (replacedOne.Refused())
                    throw std::runtime_error("picture " + std::to_string(i) + " was not replaced");
                for (const Notice& n : replacedOne.notices)
                    toolMessages += n.kind == NoticeKind::ToolFailed ? 1 : 0;
                ++replaced;
                replacedPacked += p.kind == TImageKind::ikPacked ? 1 : 0;
            }
            SaveProject(session, projectFile);
        });
        for (const TFreeBlock& b : session.FreeBlocks())
            freeBytes += b.Length;
        needBytes = session.NeedBytes();
        // The patch file exists before every measured run, so each one writes over it.
        QFile existing(patchFile);
        if (!existing.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the patch file");
    }

    // A session holding the edit, as loading the project gives it.
    void Load(EditSession& session) const
    {
        UseBenchOptions(session, toolFolder);
        session.OpenFirmware(RawFilePath());
        if (LoadProject(session, projectFile).Refused())
            throw std::runtime_error("the project was not loaded");
    }
};

// Why a patch run went otherwise than planned, or nothing.
std::optional<std::string> Failure(const PatchMade& result, bool previewWanted)
{
    if (result.vkpFile.isEmpty())
        return "no patch was written: " + Said(result);
    if (!result.notices.empty())
        return "the patch command said more than planned: " + Said(result);
    if (result.previewFile.isEmpty() == previewWanted)
        return previewWanted ? "no preview was written" : "a preview was written although it was declined";
    return std::nullopt;
}

void BM_MakeVkpPatch(benchmark::State& state)
{
    const auto* prepared = Prepared<EditedFirmware>(state);
    if (!prepared)
        return;
    const EditedFirmware& input = *prepared;
    const QString baselineFile = input.folder.filePath(QStringLiteral("baseline.vkp"));
    RatioReport report;
    StepTimes steps;
    qint64 patchBytes = 0;
    for (auto _ : state) {
        PatchHost host;
        EditSession session(host);
        PatchMade result;
        double seconds = 0;
        try {
            input.Load(session);
            SettleFiles();
            const auto start = PatchHost::Clock::now();
            const PreparedPatch lines = PreparePatch(session);
            const auto built = PatchHost::Clock::now();
            if (lines.lines)
                result = WriteVkpPatch(session, *lines.lines, {kVersion, input.patchFile, false});
            else
                result.Take(lines);
            const auto end = PatchHost::Clock::now();
            seconds = std::chrono::duration<double>(end - start).count();
            // Where the time goes: placing, building the patched firmware and its lines,
            // writing and verifying the file, and the rest (the declined preview).
            const QString placing = QStringLiteral("--------------- Trying to place images");
            const QString placed = QStringLiteral("------------------------- Ok");
            const QString verified = QStringLiteral("Patch verified");
            steps.Add("place", host.Between(placing, placed, start, end));
            steps.Add("build", host.Between(placed, {}, start, built));
            steps.Add("write_verify", host.Between({}, verified, built, end));
            steps.Add("after", host.Between(verified, {}, start, end));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (const auto failure = Failure(result, false)) {
            state.SkipWithError(failure->c_str());
            return;
        }
        QFile written(result.vkpFile);
        if (!written.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the patch cannot be read back");
            return;
        }
        const QByteArray bytes = written.readAll();
        patchBytes = bytes.size();
        report.Add(seconds, WriteInOneCall(baselineFile, bytes));
        state.SetIterationTime(seconds);
    }
    QFile::remove(baselineFile);
    state.counters["replaced"] = input.replaced;
    state.counters["replaced_packed"] = input.replacedPacked;
    state.counters["sharers"] = input.sharers;
    state.counters["patch_MiB"] = static_cast<double>(patchBytes) / (1024 * 1024);
    state.counters["free_KiB"] = static_cast<double>(input.freeBytes) / 1024;
    state.counters["need_KiB"] = static_cast<double>(input.needBytes) / 1024;
    state.counters["setup_s"] = input.setupSeconds;
    state.counters["tool_messages"] = input.toolMessages;
    state.counters["pngcrush_on_path"] = input.converterOnPath ? 1 : 0;
    steps.Publish(state);
    report.PublishTime(state, 0.5);
}
BENCHMARK(BM_MakeVkpPatch)
    ->Name("MakeVkpPatch/64MiB_all_replaced/preview_declined/vs_one_write/target_0.5s")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same command with the preview accepted, for information: the preview of every
// changed picture side by side, saved as one PNG file.
void BM_MakeVkpPatchWithPreview(benchmark::State& state)
{
    const auto* prepared = Prepared<EditedFirmware>(state);
    if (!prepared)
        return;
    const EditedFirmware& input = *prepared;
    for (auto _ : state) {
        PatchHost host;
        EditSession session(host);
        PatchMade result;
        double seconds = 0;
        std::chrono::steady_clock::time_point end;
        try {
            input.Load(session);
            SettleFiles();
            seconds = Seconds([&] { result = MakeVkpPatch(session, {kVersion, input.patchFile, true}); });
            end = std::chrono::steady_clock::now();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (const auto failure = Failure(result, true)) {
            state.SkipWithError(failure->c_str());
            return;
        }
        if (const auto previewStarted = host.MarkOf(Tr("Generating preview...")))
            state.counters["preview_s"] = std::chrono::duration<double>(end - *previewStarted).count();
        QFile preview(result.previewFile);
        if (!preview.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the preview cannot be read back");
            return;
        }
        const QByteArray bytes = preview.readAll();
        try {
            const PngSize size = ReadPngSize(AsBytes(bytes));
            state.counters["preview_width"] = size.width;
            state.counters["preview_height"] = size.height;
        } catch (const GlyphError& e) {
            state.SkipWithError(("the preview is no PNG picture: " + e.message()).toStdString().c_str());
            return;
        }
        state.counters["preview_MiB"] = static_cast<double>(bytes.size()) / (1024 * 1024);
        QFile::remove(result.previewFile);
        state.SetIterationTime(seconds);
    }
    state.SetLabel("information only: no target");
}
BENCHMARK(BM_MakeVkpPatchWithPreview)
    ->Name("MakeVkpPatch/64MiB_all_replaced/preview_accepted/info_only")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

} // namespace glyphsmith::bench
