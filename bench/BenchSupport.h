#pragma once

// What every benchmark shares: the large demo firmware (built once per process), the
// files made from it, a host that says nothing, and the reporting of a subject against
// a baseline timed in the same run.

#include "core/base/Notice.h"
#include "core/base/NullHost.h"
#include "core/firmware/ByteReader.h"
#include "demo/DemoFirmware.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glyphsmith::bench {

// The firmware the benchmarks work on: 64 MiB with 3,000 pictures.
inline constexpr int kPictureCount = 3000;
inline constexpr std::int64_t kFirmwareSize = 64 * 1024 * 1024;
inline constexpr std::uint64_t kSeed = 64064;

const demo::DemoFirmware& Demo();
Bytes AsBytes(const QByteArray& bytes);

// Files in a temporary folder that lives as long as the process, written on first use.
const QString& RawFilePath();   // the demo firmware as a RAW file
const QString& MbnFilePath();   // the same in a BABE container
const QString& NamesFilePath(); // the demo's names file
// Writes `bytes` as file `name` in that folder and returns its path.
QString WriteBenchFile(const QString& name, const QByteArray& bytes);

// A buffer with the bytes of `source` in which one byte value never occurs, and that
// value: memchr for it reads the whole buffer, the fastest a full scan can be. The
// source itself serves when some value is missing from it; otherwise a copy in which
// the rarest value is replaced.
struct AbsentByteScan {
    QByteArray copy; // empty when the source serves as it is
    Bytes bytes;
    std::uint8_t value = 0;
};
AbsentByteScan MakeAbsentByteScan(Bytes source);

// The benchmark's input of type T, made once per process on first use. When making it
// fails the benchmark is skipped with the reason, and the others still run.
template <class T>
const T* Prepared(benchmark::State& state)
{
    try {
        static const T input;
        return &input;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// Seconds that `f` takes.
template <class F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Subject and baseline times of the iterations of one benchmark. The benchmark's own
// time is the subject's (manual time); the counters give the medians of both, their
// ratio and the target, and the label says whether the target is met.
class RatioReport {
public:
    // Times one run of each, taking turns at going first so that neither always meets
    // the caches the other left. Returns the subject's seconds.
    template <class Subject, class Baseline>
    double Measure(Subject&& subject, Baseline&& baseline)
    {
        double s = 0;
        double b = 0;
        if (subjectFirst_) {
            s = Seconds(subject);
            b = Seconds(baseline);
        } else {
            b = Seconds(baseline);
            s = Seconds(subject);
        }
        subjectFirst_ = !subjectFirst_;
        subject_.push_back(s);
        baseline_.push_back(b);
        return s;
    }

    // Records times measured apart, for a subject that needs untimed work between its
    // run and the baseline's.
    void Add(double subjectSeconds, double baselineSeconds)
    {
        subject_.push_back(subjectSeconds);
        baseline_.push_back(baselineSeconds);
    }

    // The target is a largest ratio subject / baseline.
    void Publish(benchmark::State& state, double targetRatio) const;
    // The target is a smallest speed-up baseline / subject.
    void PublishSpeedup(benchmark::State& state, double targetSpeedup) const;
    // The target is a longest time of the subject; the ratio to the baseline is shown
    // beside it.
    void PublishTime(benchmark::State& state, double targetSeconds) const;

private:
    void PublishTimes(benchmark::State& state) const;

    bool subjectFirst_ = true;
    std::vector<double> subject_;
    std::vector<double> baseline_;
};

// Notes when each log line and step came, so a benchmark can tell the steps of a command
// apart.
class PatchHost : public NullHost {
public:
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<QString, Clock::time_point>> marks;

    // When the first log line or step that starts with `text` came.
    std::optional<Clock::time_point> MarkOf(const QString& text) const;

    // Seconds from the mark that starts with `from` (or `start` when empty) to the one
    // that starts with `to` (or `end` when empty); nothing when a mark is missing.
    std::optional<double> Between(const QString& from, const QString& to, Clock::time_point start,
                                  Clock::time_point end) const;

    void Log(const QString& line) override { marks.emplace_back(line, Clock::now()); }
    void SetStep(const QString& text) override { marks.emplace_back(text, Clock::now()); }
};

// What a command told, each notice's text on a line of its own, the refusal last: for a
// benchmark's reason to skip.
std::string Said(const Outcome& outcome);

// The mean time of each step of a command over the iterations, as counters "<step>_ms".
class StepTimes {
public:
    void Add(const char* step, std::optional<double> seconds);
    void Publish(benchmark::State& state) const;

private:
    std::vector<std::pair<std::string, std::vector<double>>> steps_;
};

// Sends every pending file write to the disk, so that a timed write does not meet the
// writeback of the one before it.
void SettleFiles();

// Writes `bytes` as a new file at `path` with one buffered write and closes it: the
// least a command that writes a file of this size can do. Returns the seconds it took;
// removing an old file and settling the files first are not timed.
double WriteInOneCall(const QString& path, const QByteArray& bytes);
// The same through an atomic save (a temporary file written, synced and renamed), as the
// program saves every file it writes.
double WriteAtomicallyInOneCall(const QString& path, const QByteArray& bytes);

// Private anonymous memory of this process in bytes (resident anonymous pages).
std::int64_t AnonymousBytes();

} // namespace glyphsmith::bench
