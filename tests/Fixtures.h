#pragma once

#include "TestFolders.h"
#include "core/codec/PngPicture.h"
#include "core/firmware/ByteReader.h"
#include "demo/FirmwareWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <vector>

namespace glyphsmith::test {

inline Bytes AsBytes(const QByteArray& a)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size()));
}

// Entries of the two kinds made from data: packed from BGRA pixels, PNG from a PNG stream
// (HeadedEntry and BlackWhiteEntry, FirmwareWriter.h, make the others).
QByteArray PackedEntry(int width, int height, const QByteArray& bgraPixels);
QByteArray PngEntry(const QByteArray& png);

// A picture from a function of (x, y) giving 0xAABBGGRR.
template <typename F>
PngPicture MakePicture(int width, int height, F color)
{
    PngPicture p = PngPicture::Blank(kColorTypeRgba, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = color(x, y);
            std::uint8_t* px = p.Row(y) + 4 * x;
            px[0] = static_cast<std::uint8_t>(c);
            px[1] = static_cast<std::uint8_t>(c >> 8);
            px[2] = static_cast<std::uint8_t>(c >> 16);
            px[3] = static_cast<std::uint8_t>(c >> 24);
        }
    return p;
}

// A stored (uncompressed) zlib stream of exactly `length` bytes (at least 11), so a test
// can give an entry any Size it needs.
QByteArray StoredZlibStream(int length);

// The bytes of a VKP file applied to `firmware`, which starts at phone address
// `imageBase`: the test's own reading of the format. Empty when a line lies outside or,
// with the old bytes checked, when an old part differs. A restore patch is applied over a
// patched firmware with its old bytes ignored.
enum class OldBytes { Checked, Ignored };
QByteArray ApplyVkp(const QByteArray& firmware, const QByteArray& vkp, std::uint32_t imageBase = 0x44140000,
                    OldBytes oldBytes = OldBytes::Checked);

// Every picture of a firmware as it decodes: one text per picture with its size and a
// digest of its pixels, or the decoding error.
QStringList DecodedPictures(const QByteArray& firmware);

// Every picture of a firmware as it shows, decoded.
std::vector<std::shared_ptr<const PngPicture>> ShownPictures(const QByteArray& firmware);

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
QByteArray ReadWholeFile(const QString& path);

// A stand-in for an external picture tool: a shell script at `path` that runs `script`.
// Windows runs no shell scripts, so a test that uses stand-ins first calls
// GLYPHSMITH_SKIP_STAND_IN_TOOLS(); scripts/windows/test.sh runs the real tools there.
void WriteStandInTool(const QString& path, const QByteArray& script);
#ifdef Q_OS_WIN
#define GLYPHSMITH_SKIP_STAND_IN_TOOLS()                                                                               \
    GTEST_SKIP() << "the stand-in tools are shell scripts, which Windows does not run; scripts/windows/test.sh runs "  \
                    "the real tools beside the program"
#else
#define GLYPHSMITH_SKIP_STAND_IN_TOOLS() static_cast<void>(0)
#endif

// A filesystem of `kib` KiB (a tmpfs) mounted at a folder of its own, in a mount namespace of
// this test program's thread and the programs it starts: a disk that fills as a user's does.
// Where it cannot be made (not root, no mount namespaces, not Linux), SkipReason says why.
class SmallDisk {
public:
    explicit SmallDisk(int kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const QString& SkipReason() const { return skipReason_; }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    // Takes all the room that is left, with a file of its own.
    void Fill();

private:
    QTemporaryDir folder_;
    QString skipReason_;
    bool mounted_ = false;
};
#define GLYPHSMITH_SKIP_WITHOUT(disk)                                                                                  \
    if ((disk).SkipReason().isEmpty()) {                                                                               \
    } else                                                                                                             \
        GTEST_SKIP() << (disk).SkipReason().toStdString()

// The external picture tools among `names` (pngcrush, zopflipng, optipng, pngquant) that are
// not where the program finds its tools (beside it, its data folders, PATH) or do not run
// there, joined by ", "; empty when every one is there and runs. A test that needs a tool
// skips without it and says which: whatever PATH holds decides no test's outcome.
QString MissingTools(const QStringList& names);
#define GLYPHSMITH_SKIP_WITHOUT_TOOLS(...)                                                                             \
    if (const QString missingTools_ = ::glyphsmith::test::MissingTools({__VA_ARGS__}); missingTools_.isEmpty()) {      \
    } else                                                                                                             \
        GTEST_SKIP() << "needs " << missingTools_.toStdString()                                                        \
                     << ", which is not where the program finds its tools or does not run there"
// Every tool a replacement with "Fix colors and optimize image" runs, on a packed or a PNG entry.
#define GLYPHSMITH_PREPARATION_TOOLS "pngcrush", "zopflipng", "optipng"

} // namespace glyphsmith::test

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
