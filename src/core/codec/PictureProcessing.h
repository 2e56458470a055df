#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace glyphsmith {

class Host;

// The exit code of a program that could not be started.
inline constexpr std::uint32_t kToolNotStarted = 4294967295u;

// Runs a program with an argument list (no shell) in `workingFolder`, waits for it and
// gives its exit code. Its standard output and error, merged, are appended to `output`
// with every LF turned into CR LF and every CR dropped.
std::uint32_t RunConsoleTool(const QString& program, const QStringList& arguments, const QString& workingFolder,
                             QString& output);

// A private folder for the temporary pictures of one command, removed with it.
class TempPngFolder {
public:
    TempPngFolder();
    // A new, empty file "kor" + hexadecimal + ".png", created exclusively in the folder.
    QString MakeTempPngName();

private:
    QTemporaryDir dir_;
};

// The external tools that prepare replacement pictures, found where the program's files
// are (FindProgram), with `toolFolder` first when it is given.
class PictureTools {
public:
    PictureTools(Host& host, QString toolFolder);

    // Replaces the file at `path` by its 8-bit RGBA conversion (pngcrush). When the tool
    // leaves no readable picture, its output is reported and the built-in codec converts
    // the file instead.
    void ConvertPngToRgba(const QString& path);
    // Shrinks the PNG file at `path` in place: PngOptimizerCL, or zopflipng where there is
    // no PngOptimizerCL, then optipng.
    void OptimizePng(const QString& path);

private:
    void ReportToolError(const char* text, std::uint32_t code, const QString& output);

    Host& host_;
    QString toolFolder_;
};

// The picture as an 8-bit RGBA PNG: palette, grey and transparency chunks expanded, as
// the external converter makes it. GlyphError when the bytes are no PNG picture.
QByteArray ConvertToRgbaPng(const QByteArray& png);

} // namespace glyphsmith
