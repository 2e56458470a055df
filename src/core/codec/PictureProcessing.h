#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <vector>

namespace glyphsmith {

// The exit code of a program that could not be started, or did not end by itself.
inline constexpr std::uint32_t kToolNotStarted = 4294967295u;
// The exit code of a program ended at its time limit.
inline constexpr std::uint32_t kToolTimedOut = 4294967294u;

// How long a picture tool may take on a picture of `pixels` pixels: a minute, and a minute
// more for each million pixels, some times what the slowest tool (zopflipng) takes.
std::chrono::milliseconds ToolTimeLimit(std::int64_t pixels);

// Runs a program with an argument list (no shell) in `workingFolder`, waits for it and
// gives its exit code. Its standard output and error, merged, are appended to `output`
// with every LF turned into CR LF and every CR dropped.
// A program still running after `timeLimit` (zero: none) is ended, which `output` then
// says, and gives kToolTimedOut. When a stop is asked (Stopping.h) the program is ended
// at once and StoppedError raised; none starts while a stop is asked. On Linux a program
// also ends when this program dies, however it dies. `defaults` ("NAME=VALUE") are added to
// the program's environment where it does not set them already.
std::uint32_t RunConsoleTool(const QString& program, const QStringList& arguments, const QString& workingFolder,
                             QString& output, std::chrono::milliseconds timeLimit = {},
                             const QStringList& defaults = {});

// A private folder for the temporary pictures of one command, removed with it.
class TempPngFolder {
public:
    TempPngFolder();
    // A new, empty file "kor" + hexadecimal + ".png", created exclusively in the folder.
    QString MakeTempPngName();

private:
    QTemporaryDir dir_;
};

// Where the external tools that prepare replacement pictures are: found once for a
// command where the program's files are (FindProgram), with `toolFolder` first when it is
// given. Empty where a tool is nowhere.
struct PictureToolPaths {
    QString pngcrush;
    QString pngOptimizer; // PngOptimizerCL
    QString zopflipng;    // stands in for PngOptimizerCL where there is none
    QString optipng;
    QString pngquant; // reduces colours for "Reduce colors to fit"

    static PictureToolPaths Find(const QString& toolFolder);
    bool operator==(const PictureToolPaths&) const = default;
};

// The quality range colour reduction must keep, in the tool's measure (0-100).
struct QualityRange {
    int min;
    int max;
    bool operator==(const QualityRange&) const = default;
};

// A tool that failed: what its error box says.
struct ToolFailure {
    const char* text; // the box's first words, untranslated
    std::uint32_t code;
    QString output; // what the tools printed so far

    // The whole text of the box: the words, the code, and the output after "Message: ".
    QString BoxText() const;
    // The words and the code, and for a tool ended at its time limit, that it was: what a
    // batch's summary lists.
    QString Summary() const;
};

// What the tools of one preparation reported, kept for whoever runs the command to show:
// the tools may run away from the window's thread.
struct ToolReport {
    std::vector<ToolFailure> failures;
    QStringList log;
};

// The external tools at work on files. Safe to use on several threads at once, each with
// its own report.
class PictureTools {
public:
    // Each tool may take `timeLimit` (ToolTimeLimit of the picture's size; zero: no limit).
    PictureTools(PictureToolPaths paths, ToolReport& report, std::chrono::milliseconds timeLimit = {});

    // Replaces the file at `path` by its 8-bit RGBA conversion (pngcrush). When the tool
    // leaves no readable picture, its output is reported and the built-in codec converts
    // the file instead.
    void ConvertPngToRgba(const QString& path);
    // Shrinks the PNG file at `path` in place: PngOptimizerCL, or zopflipng where there is
    // no PngOptimizerCL, then optipng. With `keepAlpha` (a picture with transparency), each is
    // told to keep the file's colour type: a palette or a transparent colour with a tRNS
    // chunk in place of the alpha channel would show opaque on the phone.
    void OptimizePng(const QString& path, bool keepAlpha = false);

    // Reduces the PNG file at `path` in place to a palette of at most 256 colours
    // (pngquant), keeping at least the lower quality of `range` (0-100). Gives the quality
    // reached, or nothing when the range cannot be kept; a tool that fails is reported and
    // gives nothing too, leaving the file as it was.
    std::optional<int> ReduceColors(const QString& path, const QualityRange& range);

    // `png` when, read as the phone reads a PNG entry (its alpha channel only), it keeps the
    // transparency of `reference`; else (a tool made a palette or a transparent colour of the
    // alpha channel after all, or left no picture) `reference` with its transparency in an
    // alpha channel, which the report's log tells.
    QByteArray WithAlphaOf(QByteArray png, const QByteArray& reference);

private:
    std::uint32_t Run(const QString& program, const QStringList& arguments, const QString& folder, QString& output,
                      const QStringList& defaults = {});

    PictureToolPaths paths_;
    ToolReport& report_;
    std::chrono::milliseconds timeLimit_;
};

// The picture as an 8-bit RGBA PNG: palette, grey and transparency chunks expanded, as
// the external converter makes it. GlyphError when the bytes are no PNG picture.
QByteArray ConvertToRgbaPng(const QByteArray& png);

} // namespace glyphsmith
