/*
 * Converts file names between the system's bytes and QString, and looks at, opens, lists, makes
 * and removes files under those names. Outside Windows the calls go to POSIX with the bytes from
 * SystemFileName, because Qt's file classes cannot name a file whose bytes are not UTF-8.
 * ListFolder brings names back through FileNameFromSystem, so an entry it lists can be passed on
 * to the other functions here. On Windows Qt does the work. OpenInputFile and ListFolder throw
 * GlyphError on failure, while MakeFolders returns the reason as text.
 */
#include "SystemFiles.h"

#include "Error.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace glyphsmith {

#ifndef Q_OS_WIN
namespace {

// The range lies within the low surrogates, which decoded UTF-8 yields only as the second half of
// a pair. A lone one can therefore stand for a raw byte without being mistaken for a character.
// ASCII bytes are valid UTF-8 by themselves, so the range starts at 0x80.
constexpr char16_t kFirstEscape = 0xDC80; // byte 0x80
constexpr char16_t kLastEscape = 0xDCFF;  // byte 0xFF

bool IsEscape(char16_t c) { return c >= kFirstEscape && c <= kLastEscape; }

// The length of the well-formed UTF-8 sequence at `at` (Unicode's table of well-formed
// byte sequences), or 0 where the byte starts none.
qsizetype Utf8SequenceAt(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype k) { return static_cast<std::uint8_t>(bytes[at + k]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form of a two-byte character.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // This also keeps the escapes reversible: the bytes ED B2 80 would decode to U+DC80
        // itself, but B2 is above 9F, so they become three escapes and return as the same three
        // bytes.
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off at the end of the name is refused before
    // its second byte is read.
    if (at + length > bytes.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF)
            return 0;
    return length;
}

} // namespace
#endif

QString FileNameFromSystem(QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    QString name;
    name.reserve(bytes.size());
    qsizetype run = 0; // the start of the UTF-8 not yet taken
    // For the bytes 61 E9 62 the E9 asks for three bytes where two are left, so "a" is flushed,
    // U+DCE9 appended, and "b" taken by the final return.
    for (qsizetype at = 0; at < bytes.size();) {
        if (const qsizetype length = Utf8SequenceAt(bytes, at)) {
            at += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(run, at - run));
        // Only bytes from 0x80 up get here, so the result stays between U+DC80 and U+DCFF.
        name += QChar(static_cast<char16_t>(0xDC00 | static_cast<std::uint8_t>(bytes[at])));
        run = ++at;
    }
    return name + QString::fromUtf8(bytes.sliced(run));
#endif
}

QByteArray SystemFileName(const QString& name)
{
#ifdef Q_OS_WIN
    return name.toLocal8Bit();
#else
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype run = 0;
    for (qsizetype k = 0; k < name.size(); ++k) {
        // U+1F480, for example, is stored as D83D DC80: its second half lies in the escape range,
        // yet it must go out as part of a four-byte character.
        const char16_t c = name[k].unicode();
        // The low half of a pair is a character of its own, not an escaped byte.
        if (!IsEscape(c) || (k > 0 && name[k - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).sliced(run, k - run).toUtf8();
        bytes += static_cast<char>(c & 0xFF);
        run = k + 1;
    }
    return bytes + QStringView(name).sliced(run).toUtf8();
#endif
}

bool HoldsEscapedBytes(const QString& name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(name);
    return false;
#else
    // The same test as in SystemFileName, and the two must agree on what counts as an escaped
    // byte.
    for (qsizetype k = 0; k < name.size(); ++k)
        if (IsEscape(name[k].unicode()) && !(k > 0 && name[k - 1].isHighSurrogate()))
            return true;
    return false;
#endif
}

namespace {

// Why a name that is not a regular file cannot be read as one.
QString NotAFileText(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder: return Tr("it is a folder, not a file");
    case FileKind::Fifo: return Tr("it is a named pipe (FIFO), not a file");
    case FileKind::CharacterDevice: return Tr("it is a character device, not a file");
    case FileKind::BlockDevice: return Tr("it is a block device, not a file");
    case FileKind::Socket: return Tr("it is a socket, not a file");
    default: return Tr("it is not a regular file");
    }
}

QString TooLargeText(InputKind kind, qint64 size)
{
    const InputLimit& limit = LimitOf(kind);
    return Tr("it holds %1 bytes, and %2 may hold at most %3").arg(size).arg(Tr(limit.name)).arg(limit.maxBytes);
}

#ifndef Q_OS_WIN
FileKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode))
        return FileKind::CharacterDevice;
    if (S_ISBLK(mode))
        return FileKind::BlockDevice;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

QString SystemReason(int error) { return qt_error_string(error); }
#else
FileKind KindOfInfo(const QFileInfo& info)
{
    if (!info.exists())
        return FileKind::Missing;
    if (info.isDir())
        return FileKind::Folder;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
}
#endif

} // namespace

FileStatus StatusOfFile(const QString& path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    return {KindOfInfo(info), info.size()};
#else
    // stat follows links, so a link reports the kind and size of its target. When the call fails,
    // the default FileStatus says Missing with size 0.
    struct stat status { };
    if (::stat(SystemFileName(path).constData(), &status) != 0)
        return {};
    return {KindOfMode(status.st_mode), static_cast<qint64>(status.st_size)};
#endif
}

void OpenInputFile(QFile& file, const QString& path, InputKind kind, const QString& message)
{
    const auto refuse = [&](const QString& reason) { return GlyphError(message, path, reason); };
#ifdef Q_OS_WIN
    const FileKind found = KindOfInfo(QFileInfo(path));
    // A missing file is let through so that the failing open below supplies the system's reason.
    if (found != FileKind::Regular && found != FileKind::Missing)
        throw refuse(NotAFileText(found));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw refuse(file.errorString());
    const qint64 size = file.size();
#else
    // Opened without waiting: a FIFO would wait for a writer, a device for its line.
    const int fd = ::open(SystemFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw refuse(SystemReason(errno));
    // The open descriptor is examined, not the path again, so the verdict holds for the very file
    // that will be read, even if the name is given to another file meanwhile.
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw refuse(S_ISREG(status.st_mode) ? SystemReason(error) : NotAFileText(KindOfMode(status.st_mode)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Once this succeeds the descriptor belongs to `file`, and closing `file` closes it; until
    // then each refusal has to close it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw refuse(file.errorString());
    }
    const qint64 size = status.st_size;
#endif
    // A file of exactly the limit is accepted. `file` is the caller's, so it is closed before the
    // refusal and not handed back open.
    if (size > LimitOf(kind).maxBytes) {
        file.close();
        throw refuse(TooLargeText(kind, size));
    }
}

std::vector<FolderEntry> ListFolder(const QString& folder)
{
    std::vector<FolderEntry> entries;
#ifdef Q_OS_WIN
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        throw GlyphError(Tr("Cannot read the folder"), folder, QString());
    // Hidden and System are asked for because QDir otherwise leaves such entries out, and the list
    // has to be complete.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort))
        entries.push_back({info.fileName(), KindOfInfo(info), info.isSymLink()});
#else
    DIR* dir = ::opendir(SystemFileName(folder).constData());
    if (!dir)
        throw GlyphError(Tr("Cannot read the folder"), folder, SystemReason(errno));
    // Entries are looked up relative to the open folder by their raw names, so no path has to be
    // joined or converted.
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat status { };
        // Two lookups are needed: this one sees the link itself, the next one what it leads to. A
        // link to a folder becomes Folder with link true, a link to nothing Missing with link
        // true.
        const bool link = ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
        const FileKind kind
            = ::fstatat(fd, entry->d_name, &status, 0) == 0 ? KindOfMode(status.st_mode) : FileKind::Missing;
        entries.push_back({FileNameFromSystem(name), kind, link});
    }
    ::closedir(dir);
#endif
    return entries;
}

QString MakeFolders(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir().mkpath(path) ? QString() : Tr("the folder cannot be made");
#else
    // Each folder on the way, from the top down; one that is there already is taken.
    const QByteArray whole = SystemFileName(QDir::cleanPath(path));
    // Starting at 1 skips the root's slash, which would give an empty name. "/a/b" makes "/a"
    // first, then finds no further slash and makes the whole path as the last round.
    for (qsizetype end = whole.indexOf('/', 1);; end = whole.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? whole : whole.left(end);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return SystemReason(errno);
        if (end < 0)
            break;
    }
    // EEXIST was accepted for whatever has the name, a plain file included, so the last part is
    // checked here. A file higher up already makes the mkdir below it fail.
    struct stat status { };
    if (::stat(whole.constData(), &status) != 0)
        return SystemReason(errno);
    return S_ISDIR(status.st_mode) ? QString() : Tr("something that is no folder has that name");
#endif
}

bool RemoveFile(const QString& path)
{
#ifdef Q_OS_WIN
    return QFile::remove(path);
#else
    // unlink does not follow links: a link is removed itself and its target stays.
    return ::unlink(SystemFileName(path).constData()) == 0;
#endif
}

} // namespace glyphsmith
