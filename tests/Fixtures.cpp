#include "Fixtures.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "core/base/Error.h"
#include "core/base/ProgramFiles.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/Inflate.h"
#include "core/codec/PictureProcessing.h"
#include "core/firmware/ImageTable.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace glyphsmith::test {

QByteArray PackedEntry(int width, int height, const QByteArray& bgraPixels)
{
    return HeadedEntry(width, height, kPackedDataByte, CompressToBytes(AsBytes(bgraPixels)));
}

QByteArray PngEntry(const QByteArray& png)
{
    // The header's size is read from the stream itself, so the two agree.
    const PngSize size = ReadPngSize(AsBytes(png));
    return HeadedEntry(size.width, size.height, kPngDataByte, png);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // A failed open or a short write gives an empty path. The file is closed on return, before the
    // caller can use the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray StoredZlibStream(int length)
{
    // The 11 bytes are the 2-byte zlib header, the 5-byte header of one stored block and the
    // 4-byte checksum. A length of 100 thus takes 89 bytes of data, and the sum holds while the
    // data fits one stored block.
    const QByteArray data(length - 11, '\x5C');
    return CompressToBytes(AsBytes(data), 0);
}

QByteArray ApplyVkp(const QByteArray& firmware, const QByteArray& vkp, std::uint32_t imageBase, OldBytes oldBytes)
{
    // Lines are applied to a copy, so a line that fails halfway yields an empty result, not a
    // partly patched one.
    QByteArray result = firmware;
    qint64 offset = 0;
    for (const QByteArray& raw : vkp.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('+')) {
            // Holds for the lines that follow, until the next line with a plus.
            offset = line.mid(1).toLongLong(nullptr, 16);
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        // The last character of the address, its colon, is cut off. After "+44140000", the line
        // "10: 00 FF" gives 0x44140000 + 0x10 - 0x44140000, so offset 0x10 in the firmware.
        const qint64 address = offset + parts.at(0).chopped(1).toLongLong(nullptr, 16) - imageBase;
        const QByteArray expected = QByteArray::fromHex(parts.at(1));
        const QByteArray newBytes = QByteArray::fromHex(parts.at(2));
        // The old bytes are compared with the result so far, so a line that overlaps an earlier
        // one must expect that one's new bytes.
        if (address < 0 || address + newBytes.size() > result.size()
            || (oldBytes == OldBytes::Checked && result.mid(address, expected.size()) != expected))
            return {};
        // As many bytes go out as come in, so the size and all later offsets stay valid.
        result.replace(address, newBytes.size(), newBytes);
    }
    return result;
}

std::vector<std::shared_ptr<const PngPicture>> ShownPictures(const QByteArray& firmware)
{
    const ImageTableResult table = ReadImageTable(AsBytes(firmware));
    TimArray records = RecordsOf(table.images);
    std::vector<std::shared_ptr<const PngPicture>> shown;
    for (int i = 0; i < static_cast<int>(table.images.size()); ++i)
        shown.push_back(GetImagePicture(AsBytes(firmware), table.info.PicBase, records, i));
    return shown;
}

QStringList DecodedPictures(const QByteArray& firmware)
{
    const ImageTableResult table = ReadImageTable(AsBytes(firmware));
    TimArray records = RecordsOf(table.images);
    QStringList out;
    for (int i = 0; i < static_cast<int>(table.images.size()); ++i) {
        // Caught per picture, so one that fails leaves its message and the others keep their
        // places in the list.
        try {
            const auto p = GetImagePicture(AsBytes(firmware), table.info.PicBase, records, i);
            const std::vector<std::uint8_t>& rgba = p->Rgba();
            // qHash is called without a seed and so uses 0, not the process's random one.
            out.append(QStringLiteral("%1x%2 %3")
                           .arg(p->Width())
                           .arg(p->Height())
                           .arg(qHash(QByteArrayView(reinterpret_cast<const char*>(rgba.data()),
                                                     static_cast<qsizetype>(rgba.size())))));
        } catch (const GlyphError& e) {
            out.append(e.message());
        }
    }
    return out;
}

void WriteStandInTool(const QString& path, const QByteArray& script)
{
    QFile file(path);
    // The 10 is the length of the "#!/bin/sh" line with its line break.
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script) != script.size() + 10)
        throw std::runtime_error("cannot write the stand-in tool " + path.toStdString());
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

SmallDisk::SmallDisk(int kib)
{
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
        skipReason_ = QStringLiteral("a small filesystem is mounted for the test only by root");
        return;
    }
    // Once for the program: its own mounts, which no other program sees.
    static const QString unshared = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace for the test: ") + QString::fromLocal8Bit(std::strerror(errno));
        // A new namespace can inherit shared mounts, and a mount made under one would also appear
        // outside. Making them all private keeps the test's disks in here.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("the mounts cannot be made private: ") + QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    skipReason_ = unshared;
    if (!skipReason_.isEmpty())
        return;
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        skipReason_ = QStringLiteral("a tmpfs cannot be mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Set only after the mount succeeded, so the destructor unmounts nothing else.
    mounted_ = true;
#else
    Q_UNUSED(kib);
    skipReason_ = QStringLiteral("a small filesystem is mounted for the test on Linux only");
#endif
}

SmallDisk::~SmallDisk()
{
#ifdef Q_OS_LINUX
    // Runs before folder_ is destroyed and its directory removed. MNT_DETACH lets the unmount go
    // through even while a file there is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
#endif
}

void SmallDisk::Fill()
{
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(Path(QStringLiteral("filler"))).constData(), O_WRONLY | O_CREAT, 0600);
    const QByteArray block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.constData(), block.size()) > 0) { }
    // Once a whole block no longer fits, ever smaller writes, 4096, 2048 and so on down to 1 byte,
    // use up the rest.
    for (int left = 4096; fd >= 0 && left > 0; left /= 2)
        while (::write(fd, block.constData(), static_cast<size_t>(left)) > 0) { }
    if (fd >= 0)
        ::close(fd);
#endif
}

namespace {

// Whether the tool at `path` starts and ends by itself when asked its version (zopflipng
// knows only its help): a shell script on Windows or a file of another platform does not.
bool Runs(const QString& path)
{
    const QString name = QFileInfo(path).baseName().toLower();
    const QString option = name == QLatin1String("pngcrush")    ? QStringLiteral("-version")
                           : name == QLatin1String("zopflipng") ? QStringLiteral("-h")
                                                                : QStringLiteral("--version");
    QString output;
    // Only a tool that could not be started counts as not running; any other result will do.
    return RunConsoleTool(path, {option}, QDir::tempPath(), output) != kToolNotStarted;
}

} // namespace

QString MissingTools(const QStringList& names)
{
    static QMutex mutex;
    static QHash<QString, bool> there; // found and run once per test program
    QStringList missing;
    for (const QString& name : names) {
        // Held while the tool is tried, so a second thread asking for it waits for the answer
        // instead of running it too.
        const QMutexLocker lock(&mutex);
        auto known = there.constFind(name);
        if (known == there.constEnd()) {
            const QString path = FindProgram(name);
            // A failure is remembered as well: a tool that turns up later in the same program
            // still counts as missing.
            known = there.insert(name, !path.isEmpty() && Runs(path));
        }
        if (!known.value())
            missing.append(name);
    }
    return missing.join(QStringLiteral(", "));
}

} // namespace glyphsmith::test
