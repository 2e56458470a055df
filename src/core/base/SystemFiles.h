#pragma once

// File names as the system gives them, and the one way the program reaches the files a
// user names: what is at a name, reading an input, the entries of a folder.
//
// On Windows a name is the system's own UTF-16, which Qt keeps as it is. Elsewhere a name
// is bytes, which Qt reads as UTF-8 and cannot give back where they are none: there a byte
// that is no part of UTF-8 is kept as the character U+DC80 to U+DCFF (as Python's
// "surrogateescape" does), and every function here gives the system the bytes back. So a
// file named with any bytes is read, listed and written (CheckedSaveFile) under the name
// it has.

#include "InputLimits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

class QFile;

namespace glyphsmith {

// A name the system gave in its 8-bit form (an argument, a folder's entry, a name a project
// stored): on Windows in the ANSI code page, elsewhere the name's own bytes.
QString FileNameFromSystem(QByteArrayView bytes);
// The name in the system's 8-bit form: the inverse of FileNameFromSystem, exact except on
// Windows for characters the code page lacks.
QByteArray SystemFileName(const QString& name);
// Whether the name holds bytes kept as U+DC80 to U+DCFF, which Qt's own file classes
// cannot name (never on Windows).
bool HoldsEscapedBytes(const QString& name);

enum class FileKind { Missing, Regular, Folder, Fifo, CharacterDevice, BlockDevice, Socket, Other };

struct FileStatus {
    FileKind kind = FileKind::Missing;
    qint64 size = 0;
};
// What is at `path`, a link followed to what it names; Missing for nothing there and for a
// link to nothing.
FileStatus StatusOfFile(const QString& path);
inline bool FileExists(const QString& path) { return StatusOfFile(path).kind != FileKind::Missing; }

// Opens the file at `path` for reading into `file`, if it is a regular file of at most the
// limit of its kind of input (InputLimits.h). Never waits on a FIFO or a device. Otherwise
// GlyphError with `message`, the file, and why: the system's reason, what the name is
// instead of a file, or the size and the limit.
void OpenInputFile(QFile& file, const QString& path, InputKind kind, const QString& message);

// An entry of a folder: what it is, links followed, and whether it is a link.
struct FolderEntry {
    QString name;
    FileKind kind;
    bool link;
};
// Every entry of `folder` but "." and "..", in no particular order. GlyphError when the
// folder cannot be read.
std::vector<FolderEntry> ListFolder(const QString& folder);

// Makes the folder at `path` and the missing folders above it; the system's reason when
// that fails, else empty.
QString MakeFolders(const QString& path);

// Removes the file at `path` (never a folder); false when there was none or it stays.
bool RemoveFile(const QString& path);

} // namespace glyphsmith
