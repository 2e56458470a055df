#pragma once

// The one way the program writes a file: whole or not at all. Every file it writes (patch,
// preview, project, restore patch, exported pictures, log, kept preparations, temporary
// pictures) goes through it. It is Qt's atomic saving (QSaveFile) written through to the
// system: each write is checked as it is made, the file is flushed and synced to the disk,
// and only then does it take the place of an old file. Any failure is said with the
// system's reason ("No space left on device") and leaves the old file as it was and nothing
// under the final name.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

namespace glyphsmith {

class CheckedSaveFile {
public:
    // A new file, to be named `fileName` once committed. GlyphError with the system's
    // reason when it cannot be made there.
    explicit CheckedSaveFile(const QString& fileName);
    // A file not committed is dropped.
    ~CheckedSaveFile();
    CheckedSaveFile(const CheckedSaveFile&) = delete;
    CheckedSaveFile& operator=(const CheckedSaveFile&) = delete;

    // Writes the bytes through to the system; GlyphError when they are not all written.
    void Write(QByteArrayView bytes);
    // What the file holds from `from` on, at most `count` bytes, read back from the file
    // itself; for after the last write. GlyphError when it cannot be read.
    QByteArray ReadBack(qint64 from, qint64 count) const;
    qint64 Size() const { return size_; }

    // Syncs the file to the disk and puts it in place of any old one. GlyphError when that
    // fails, and StoppedError when a stop was asked: the old file stays.
    void Commit();

    const QString& FileName() const { return fileName_; }

private:
    [[noreturn]] void Fail(const QString& reason);

    QString fileName_;
    std::unique_ptr<QSaveFile> file_;
    qint64 size_ = 0;
    // What has been handed to the disk before the commit.
    static constexpr qint64 kWriteBackStep = 8 * 1024 * 1024;
    qint64 writtenBack_ = 0;
    // Where Qt cannot name the file (its name holds bytes that are no UTF-8): its folder,
    // opened by its bytes, and the name it is written under there before it is renamed.
    int folder_ = -1;
    QByteArray standIn_;
    QByteArray leaf_; // the file's own name in its folder, as the system knows it
};

// Writes `bytes` as the whole file through a CheckedSaveFile.
void SaveFileAtomically(const QString& fileName, const QByteArray& bytes);

} // namespace glyphsmith
