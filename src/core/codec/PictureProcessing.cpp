#include "PictureProcessing.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/ProgramFiles.h"
#include "../base/Stopping.h"
#include "../base/Translation.h"
#include "PngPicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

#include <zlib.h>

#ifndef Q_OS_WIN
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace glyphsmith {

std::chrono::milliseconds ToolTimeLimit(std::int64_t pixels)
{
    using namespace std::chrono_literals;
    return 60s + std::chrono::milliseconds(std::max<std::int64_t>(0, pixels) * 60 / 1000);
}

namespace {

// Ends a tool and whatever it started: the tool leads a process group of its own.
void EndTool(QProcess& process)
{
#ifndef Q_OS_WIN
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
#endif
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

std::uint32_t RunConsoleTool(const QString& program, const QStringList& arguments, const QString& workingFolder,
                             QString& output, std::chrono::milliseconds timeLimit, const QStringList& defaults)
{
    ThrowIfStopRequested();
    if (program.isEmpty())
        return kToolNotStarted;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workingFolder);
    if (!defaults.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& setting : defaults) {
            const QString name = setting.section(QLatin1Char('='), 0, 0);
            if (!environment.contains(name))
                environment.insert(name, setting.section(QLatin1Char('='), 1));
        }
        process.setProcessEnvironment(environment);
    }
#ifdef Q_OS_LINUX
    // In the child, before the tool runs: a group of its own, so that it is ended with
    // whatever it starts, and its end when this program dies, by a signal that cannot be
    // caught too. A parent already gone is seen at once.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
#elif !defined(Q_OS_WIN)
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return kToolNotStarted;
    process.closeWriteChannel(); // the tools read nothing; they see the end of input at once
    // Waits in short steps, each asking whether to stop and whether the time is up.
    constexpr int kStepMs = 50;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    while (!process.waitForFinished(kStepMs) && process.state() != QProcess::NotRunning) {
        if (IsStopRequested()) {
            EndTool(process);
            throw StoppedError();
        }
        if (timeLimit.count() > 0 && clock.elapsed() > timeLimit.count()) {
            EndTool(process);
            timedOut = true;
            break;
        }
    }
    QString text = QString::fromLocal8Bit(process.readAll());
    if (timedOut)
        text += QLatin1Char('\n')
                + Tr("%1 did not end within %2 seconds, the most a picture of this size may take, and was "
                     "ended.")
                      .arg(QFileInfo(program).fileName())
                      .arg(static_cast<double>(timeLimit.count()) / 1000);
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    output += text;
    if (timedOut)
        return kToolTimedOut;
    if (process.exitStatus() != QProcess::NormalExit)
        return kToolNotStarted;
    return static_cast<std::uint32_t>(process.exitCode());
}

TempPngFolder::TempPngFolder()
    : dir_(QDir::tempPath() + QStringLiteral("/glyphsmith-XXXXXX"))
{
    if (!dir_.isValid())
        throw GlyphError(Tr("Cannot create a temporary folder: %1").arg(dir_.errorString()));
}

QString TempPngFolder::MakeTempPngName()
{
    for (;;) {
        const auto number = QRandomGenerator::global()->generate() & 0xFFFF;
        QString path
            = dir_.filePath(QStringLiteral("kor") + QString::number(number, 16).toUpper() + QStringLiteral(".png"));
        QFile file(path);
        // NewOnly never opens a file that is already there, nor follows a link to one.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (file.error() != QFileDevice::OpenError || !QFileInfo::exists(path))
            throw GlyphError(Tr("Cannot create a temporary file in %1: %2").arg(dir_.path(), file.errorString()));
    }
}

namespace {

// A tool that writes its result beside the picture, under another extension, run in the
// picture's folder with bare file names; the result then takes the picture's place.
struct ResultBeside {
    QString path, folder, name, newName, newPath;

    ResultBeside(const QString& picturePath, const QString& extension)
        : path(picturePath)
    {
        const QFileInfo info(path);
        folder = info.absolutePath();
        name = info.fileName();
        newName = WithExtension(name, extension);
        newPath = QDir(folder).filePath(newName);
        QFile::remove(newPath); // a stale result would pass for the tool's own
    }
    void TakePlace() const
    {
        QFile::remove(path);
        QFile::rename(newPath, path);
    }
};

// Puts an sBIT chunk (every sample significant) behind the header of the PNG file at `path`.
// zopflipng keeps the colour type of a file that has one when it is told to keep the chunk,
// the only way to keep it that Debian's version (1.0.3) has.
void AddSignificantBits(const QString& path)
{
    QByteArray png = ReadFileBytes(path);
    constexpr qsizetype kHeaderEnd = 8 + 8 + 13 + 4; // signature; IHDR: length, type, data, CRC
    if (png.size() < kHeaderEnd || png.mid(12, 4) != "IHDR")
        return;
    const int bitDepth = static_cast<std::uint8_t>(png[24]);
    const int colorType = static_cast<std::uint8_t>(png[25]);
    // Samples per pixel in an sBIT chunk, by colour type: grey, -, RGB, palette (RGB),
    // grey and alpha, -, RGBA.
    constexpr int kSamples[] = {1, 0, 3, 3, 2, 0, 4};
    if (colorType > 6 || kSamples[colorType] == 0)
        return;
    QByteArray chunk("sBIT");
    chunk.append(kSamples[colorType], static_cast<char>(colorType == 3 ? 8 : bitDepth));
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(chunk.size())));
    const auto bigEndian = [](std::uint32_t value) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(static_cast<char>((value >> shift) & 0xFF));
        return bytes;
    };
    png.insert(kHeaderEnd, bigEndian(static_cast<std::uint32_t>(chunk.size() - 4)) + chunk + bigEndian(crc));
    SaveFileAtomically(path, png);
}

} // namespace

PictureToolPaths PictureToolPaths::Find(const QString& toolFolder)
{
    return {FindProgram(QStringLiteral("pngcrush"), toolFolder),
            FindProgram(QStringLiteral("PngOptimizerCL"), toolFolder),
            FindProgram(QStringLiteral("zopflipng"), toolFolder), FindProgram(QStringLiteral("optipng"), toolFolder),
            FindProgram(QStringLiteral("pngquant"), toolFolder)};
}

QString ToolFailure::BoxText() const
{
    return Tr(text) + QString::number(code) + QStringLiteral("\r\n") + Tr("Message: ") + output;
}

QString ToolFailure::Summary() const
{
    const QString words = Tr(text) + QString::number(code);
    return code == kToolTimedOut ? words + QStringLiteral(" (") + Tr("ended at its time limit") + QLatin1Char(')')
                                 : words;
}

PictureTools::PictureTools(PictureToolPaths paths, ToolReport& report, std::chrono::milliseconds timeLimit)
    : paths_(std::move(paths))
    , report_(report)
    , timeLimit_(timeLimit)
{
}

std::uint32_t PictureTools::Run(const QString& program, const QStringList& arguments, const QString& folder,
                                QString& output, const QStringList& defaults)
{
    return RunConsoleTool(program, arguments, folder, output, timeLimit_, defaults);
}

void PictureTools::ConvertPngToRgba(const QString& path)
{
    constexpr const char* kText = TrNoop("Error while converting image to RGBA!\r\nError code: ");
    const ResultBeside result(path, QStringLiteral(".new"));

    QFile original(path);
    const QByteArray before = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
    original.close();

    QString output;
    const std::uint32_t code
        = Run(paths_.pngcrush,
              {QStringLiteral("-c"), QStringLiteral("6"), QStringLiteral("-force"), result.name, result.newName},
              result.folder, output);
    if (code != 0)
        report_.failures.push_back({kText, code, output});
    result.TakePlace();

    // The converter can end well and still leave nothing usable behind.
    QFile converted(path);
    const QByteArray after = converted.open(QIODevice::ReadOnly) ? converted.readAll() : QByteArray();
    converted.close();
    try {
        PngPicture::Load(
            Bytes(reinterpret_cast<const std::uint8_t*>(after.constData()), static_cast<std::size_t>(after.size())));
        return;
    } catch (const GlyphError&) {
    }
    if (code == 0)
        report_.failures.push_back({kText, code, output});
    QByteArray fallback;
    try {
        fallback = ConvertToRgbaPng(before);
    } catch (const GlyphError&) {
        return; // no picture to convert: reading the file back fails as it should
    }
    SaveFileAtomically(path, fallback);
}

void PictureTools::OptimizePng(const QString& path, bool keepAlpha)
{
    constexpr const char* kText = TrNoop("Error while optimizing image!\r\nError code: ");
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    QString output;
    if (!paths_.pngOptimizer.isEmpty()) {
        QStringList arguments{QStringLiteral("-file:") + name};
        if (keepAlpha)
            arguments.append(QStringLiteral("-KeepPixels")); // the pixels' format as it is
        const std::uint32_t first = Run(paths_.pngOptimizer, arguments, folder, output);
        if (first != 1)
            report_.failures.push_back({kText, first, output});
    } else {
        // PngOptimizerCL is a program of another platform. Its place is taken by the lossless
        // zopflipng, given the same bare name in the same folder; its 0 is success.
        report_.log.append(QStringLiteral("PngOptimizerCL not found: zopflipng used"));
        QStringList arguments{QStringLiteral("-m"), QStringLiteral("-y")};
        if (keepAlpha && !paths_.zopflipng.isEmpty()) {
            AddSignificantBits(path);
            arguments.append(QStringLiteral("--keepchunks=sBIT"));
        }
        const std::uint32_t first = Run(paths_.zopflipng, arguments + QStringList{name, name}, folder, output);
        if (first != 0)
            report_.failures.push_back({kText, first, output});
    }
    QStringList arguments{QStringLiteral("-o7"), QStringLiteral("-i0")};
    if (keepAlpha) // no colour type reduction; the sBIT chunk is dropped with the other metadata
        arguments += {QStringLiteral("-nc"), QStringLiteral("-strip"), QStringLiteral("all")};
    const std::uint32_t second = Run(paths_.optipng, arguments + QStringList{name}, folder, output);
    if (second != 0)
        report_.failures.push_back({kText, second, output});
}

std::optional<int> PictureTools::ReduceColors(const QString& path, const QualityRange& range)
{
    constexpr const char* kText = TrNoop("Error while reducing colors!\r\nError code: ");
    // pngquant's exit code when the result would fall below the range's lower end.
    constexpr std::uint32_t kQualityTooLow = 99;
    const ResultBeside result(path, QStringLiteral(".fit"));

    // Its threads wait asleep, not spinning: several run at once in a batch, beside the other
    // tools, and a spinning thread takes a processor from them for nothing.
    static const QStringList kQuiet{QStringLiteral("OMP_WAIT_POLICY=passive")};
    QString output;
    const std::uint32_t code = Run(paths_.pngquant,
                                   {QStringLiteral("--verbose"), QStringLiteral("--speed"), QStringLiteral("1"),
                                    QStringLiteral("--nofs"), QStringLiteral("--strip"), QStringLiteral("--force"),
                                    QStringLiteral("--quality=%1-%2").arg(range.min).arg(range.max),
                                    QStringLiteral("--output"), result.newName, QStringLiteral("--"), result.name},
                                   result.folder, output, kQuiet);
    if (code != 0) {
        QFile::remove(result.newPath);
        if (code != kQualityTooLow)
            report_.failures.push_back({kText, code, output});
        return std::nullopt;
    }
    result.TakePlace();
    // The tool tells the quality it reached as "(Q=87)"; its range's lower end where not.
    static const QRegularExpression reached(QStringLiteral("\\(Q=(\\d+)\\)"));
    int quality = range.min;
    for (auto it = reached.globalMatch(output); it.hasNext();)
        quality = std::clamp(it.next().captured(1).toInt(), 0, 100);
    return quality;
}

QByteArray PictureTools::WithAlphaOf(QByteArray png, const QByteArray& reference)
{
    const auto asBytes = [](const QByteArray& a) {
        return Bytes(reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size()));
    };
    const PngPicture meant = PngPicture::Load(asBytes(reference), PngPicture::Transparency::Keep);
    bool same = false;
    try {
        const PngPicture shown = PngPicture::Load(asBytes(png));
        same = shown.Width() == meant.Width() && shown.Height() == meant.Height();
        for (std::size_t k = 3; same && k < shown.Rgba().size(); k += 4)
            same = shown.Rgba()[k] == meant.Rgba()[k];
    } catch (const GlyphError&) {
        // what the tools left is no picture at all
    }
    if (same)
        return png;
    report_.log.append(QStringLiteral("The optimized picture lost its transparency: it is stored unoptimized"));
    return HasChunkTransparency(asBytes(reference)) ? ConvertToRgbaPng(reference) : reference;
}

QByteArray ConvertToRgbaPng(const QByteArray& png)
{
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size()));
    return PngPicture::Load(bytes, PngPicture::Transparency::Expand).Save();
}

} // namespace glyphsmith
