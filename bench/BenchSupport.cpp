#include "BenchSupport.h"

#include "core/base/Translation.h"
#include "core/firmware/FirmwareBuffer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace glyphsmith::bench {

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot create a temporary folder: " + folder.errorString().toStdString());
    return folder;
}


double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

} // namespace

QString WriteBenchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

const demo::DemoFirmware& Demo()
{
    static const demo::DemoFirmware fw
        = demo::BuildDemoFirmware({.pictureCount = kPictureCount, .firmwareSize = kFirmwareSize, .seed = kSeed});
    return fw;
}

Bytes AsBytes(const QByteArray& bytes)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
}

const QString& RawFilePath()
{
    static const QString path = WriteBenchFile(QStringLiteral("bench_MAIN.raw"), Demo().raw);
    return path;
}

const QString& MbnFilePath()
{
    static const QString path
        = WriteBenchFile(QStringLiteral("bench_MAIN.mbn"), demo::WrapInBabe(Demo().raw, kRawImageBase));
    return path;
}

const QString& NamesFilePath()
{
    static const QString path = WriteBenchFile(QStringLiteral("IconsHash.xml"), Demo().namesXml);
    return path;
}

AbsentByteScan MakeAbsentByteScan(Bytes source)
{
    std::array<std::int64_t, 256> counts{};
    for (const std::uint8_t b : source)
        ++counts[b];
    const auto rarest = static_cast<std::uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());

    AbsentByteScan scan;
    scan.value = rarest;
    if (counts[rarest] == 0) {
        scan.bytes = source;
        return scan;
    }
    scan.copy = QByteArray(reinterpret_cast<const char*>(source.data()), static_cast<qsizetype>(source.size()));
    const char replacement = static_cast<char>(rarest ^ 1);
    std::replace(scan.copy.begin(), scan.copy.end(), static_cast<char>(rarest), replacement);
    scan.bytes = AsBytes(scan.copy);
    return scan;
}

void RatioReport::PublishTimes(benchmark::State& state) const
{
    state.counters["subject_ms"] = Median(subject_) * 1e3;
    state.counters["baseline_ms"] = Median(baseline_) * 1e3;
}

void RatioReport::Publish(benchmark::State& state, double targetRatio) const
{
    const double subject = Median(subject_);
    const double baseline = Median(baseline_);
    const double ratio = baseline > 0 ? subject / baseline : 0;
    PublishTimes(state);
    state.counters["ratio"] = ratio;
    state.counters["target"] = targetRatio;
    char label[64];
    std::snprintf(label, sizeof label, "ratio target <= %.2f: %s", targetRatio,
                  ratio <= targetRatio ? "met" : "MISSED");
    state.SetLabel(label);
}

void RatioReport::PublishSpeedup(benchmark::State& state, double targetSpeedup) const
{
    const double subject = Median(subject_);
    const double baseline = Median(baseline_);
    const double speedup = subject > 0 ? baseline / subject : 0;
    PublishTimes(state);
    state.counters["speedup"] = speedup;
    state.counters["target"] = targetSpeedup;
    char label[64];
    std::snprintf(label, sizeof label, "speed-up target >= %.0f: %s", targetSpeedup,
                  speedup >= targetSpeedup ? "met" : "MISSED");
    state.SetLabel(label);
}

void RatioReport::PublishTime(benchmark::State& state, double targetSeconds) const
{
    const double subject = Median(subject_);
    const double baseline = Median(baseline_);
    PublishTimes(state);
    state.counters["ratio"] = baseline > 0 ? subject / baseline : 0;
    state.counters["target_s"] = targetSeconds;
    char label[64];
    std::snprintf(label, sizeof label, "time target <= %.1f s: %s", targetSeconds,
                  subject <= targetSeconds ? "met" : "MISSED");
    state.SetLabel(label);
}

std::optional<PatchHost::Clock::time_point> PatchHost::MarkOf(const QString& text) const
{
    for (const auto& [line, at] : marks)
        if (line.startsWith(text))
            return at;
    return std::nullopt;
}

std::optional<double> PatchHost::Between(const QString& from, const QString& to, Clock::time_point start,
                                         Clock::time_point end) const
{
    const std::optional<Clock::time_point> a = from.isEmpty() ? start : MarkOf(from);
    const std::optional<Clock::time_point> b = to.isEmpty() ? end : MarkOf(to);
    if (!a || !b)
        return std::nullopt;
    return std::chrono::duration<double>(*b - *a).count();
}

std::string Said(const Outcome& outcome) { return outcome.AllText().toStdString(); }

void StepTimes::Add(const char* step, std::optional<double> seconds)
{
    if (!seconds)
        return;
    auto it = std::find_if(steps_.begin(), steps_.end(), [step](const auto& s) { return s.first == step; });
    if (it == steps_.end())
        it = steps_.insert(steps_.end(), {step, {}});
    it->second.push_back(*seconds);
}

void StepTimes::Publish(benchmark::State& state) const
{
    for (const auto& [step, times] : steps_) {
        double sum = 0;
        for (double t : times)
            sum += t;
        state.counters[step + "_ms"] = times.empty() ? 0 : sum / static_cast<double>(times.size()) * 1e3;
    }
}

void SettleFiles() { ::sync(); }

double WriteInOneCall(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    SettleFiles();
    QFile file(path);
    bool ok = false;
    const double seconds = Seconds([&] {
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        file.close();
    });
    if (!ok)
        throw std::runtime_error("cannot write " + path.toStdString());
    return seconds;
}

double WriteAtomicallyInOneCall(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    SettleFiles();
    QSaveFile file(path);
    bool ok = false;
    const double seconds
        = Seconds([&] { ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit(); });
    if (!ok)
        throw std::runtime_error("cannot write " + path.toStdString());
    return seconds;
}

std::int64_t AnonymousBytes()
{
    // smaps_rollup gives "Anonymous:"; older kernels only have RssAnon in status.
    const std::array<std::pair<const char*, const char*>, 2> sources{std::pair{"/proc/self/smaps_rollup", "Anonymous:"},
                                                                     std::pair{"/proc/self/status", "RssAnon:"}};
    for (const auto& [path, field] : sources) {
        FILE* f = std::fopen(path, "r");
        if (!f)
            continue;
        char line[256];
        std::int64_t kib = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, std::strlen(field)) == 0) {
                kib = std::strtoll(line + std::strlen(field), nullptr, 10);
                break;
            }
        std::fclose(f);
        if (kib >= 0)
            return kib * 1024;
    }
    throw std::runtime_error("cannot read the anonymous memory of the process from /proc");
}

} // namespace glyphsmith::bench
