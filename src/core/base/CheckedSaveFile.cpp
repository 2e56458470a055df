#include "CheckedSaveFile.h"

#include "Error.h"
#include "Stopping.h"
#include "SystemFiles.h"
#include "Translation.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace glyphsmith {

CheckedSaveFile::CheckedSaveFile(const QString& fileName)
    : fileName_(fileName)
{
    QString qtName = fileName;
#ifndef Q_OS_WIN
    if (HoldsEscapedBytes(fileName)) {
        // Qt writes the file in its folder reached through the folder's descriptor, under a
        // name of its own where the file's name is none Qt can give; Commit renames it.
        const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash < 0    ? QStringLiteral(".")
                               : slash == 0 ? QStringLiteral("/")
                                            : fileName.left(slash);
        const QString leaf = fileName.mid(slash + 1);
        folder_ = ::open(SystemFileName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0)
            Fail(qt_error_string(errno));
        qtName = QStringLiteral("/proc/self/fd/%1/").arg(folder_);
        if (HoldsEscapedBytes(leaf)) {
            standIn_ = ".glyphsmith-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".part";
            leaf_ = SystemFileName(leaf);
            qtName += QString::fromLatin1(standIn_);
        } else {
            qtName += leaf;
        }
    }
#endif
    file_ = std::make_unique<QSaveFile>(qtName);
    // Unbuffered: a write that fails says so at once, not later in a flush no one checks.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = file_->errorString();
#ifndef Q_OS_WIN
        if (folder_ >= 0)
            ::close(folder_);
#endif
        Fail(reason);
    }
}

CheckedSaveFile::~CheckedSaveFile()
{
    file_.reset();
#ifndef Q_OS_WIN
    if (folder_ >= 0)
        ::close(folder_);
#endif
}

void CheckedSaveFile::Fail(const QString& reason)
{
    if (file_ && file_->isOpen())
        file_->cancelWriting();
    throw GlyphError(Tr("Cannot write the file"), fileName_, reason);
}

void CheckedSaveFile::Write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (file_->write(bytes.data(), bytes.size()) != bytes.size())
        Fail(file_->errorString());
    size_ += bytes.size();
#ifdef Q_OS_LINUX
    // A large file goes to the disk while the rest of it is made, so that the sync of the
    // commit has little left to wait for. Only started here: a failure shows at the commit.
    if (size_ - writtenBack_ >= kWriteBackStep) {
        ::sync_file_range(file_->handle(), writtenBack_, size_ - writtenBack_, SYNC_FILE_RANGE_WRITE);
        writtenBack_ = size_;
    }
#endif
}

QByteArray CheckedSaveFile::ReadBack(qint64 from, qint64 count) const
{
    QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(0, std::min(count, size_ - from))), Qt::Uninitialized);
#ifdef Q_OS_WIN
    // The file's position is shared with the writer: it goes back to the end afterwards.
    QFile reader;
    if (!reader.open(file_->handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !reader.seek(from)
        || reader.read(bytes.data(), bytes.size()) != bytes.size() || !reader.seek(size_))
        throw GlyphError(Tr("Cannot read the file back"), fileName_, reader.errorString());
#else
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t got = ::pread(file_->handle(), bytes.data() + done, static_cast<size_t>(bytes.size() - done),
                                    static_cast<off_t>(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw GlyphError(Tr("Cannot read the file back"), fileName_,
                             got < 0 ? qt_error_string(errno) : Tr("it is shorter than what was written"));
        done += got;
    }
#endif
    return bytes;
}

void CheckedSaveFile::Commit()
{
    if (IsStopRequested()) {
        file_->cancelWriting();
        throw StoppedError();
    }
    if (!file_->flush())
        Fail(file_->errorString());
#ifndef Q_OS_WIN
    // A disk that fills only as the data goes out says so here (QSaveFile's own sync is not
    // checked).
    int synced = 0;
    do
        synced = ::fdatasync(file_->handle());
    while (synced != 0 && errno == EINTR);
    if (synced != 0)
        Fail(qt_error_string(errno));
#endif
    if (!file_->commit())
        Fail(file_->errorString());
#ifndef Q_OS_WIN
    if (!standIn_.isEmpty() && ::renameat(folder_, standIn_.constData(), folder_, leaf_.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folder_, standIn_.constData(), 0);
        throw GlyphError(Tr("Cannot write the file"), fileName_, qt_error_string(error));
    }
#endif
}

void SaveFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    CheckedSaveFile file(fileName);
    file.Write(bytes);
    file.Commit();
}

} // namespace glyphsmith
