#include "FileBytes.h"

#include "Error.h"
#include "Host.h"
#include "SystemFiles.h"
#include "Translation.h"

#include <QFile>

#include <algorithm>

namespace glyphsmith {

QString WithExtension(const QString& fileName, const QString& extension)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? fileName.left(dot) : fileName) + extension;
}

int Percent(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100;
    return static_cast<int>((done * 200 + total) / (2 * total));
}

void ProgressSteps::Update(qint64 done, qint64 total)
{
    const int percent = Percent(done, total);
    if (percent == shown_)
        return;
    shown_ = percent;
    host_.SetProgress(percent);
    host_.ProcessEvents();
}

namespace {

// Reads the file in chunks, telling `progress` the share read after each.
template <class Progress>
QByteArray ReadInChunks(const QString& fileName, InputKind kind, const QString& message, Progress&& progress)
{
    QFile file;
    OpenInputFile(file, fileName, kind, message);
    const qint64 size = file.size();
    QByteArray bytes;
    // The array grows with what is really read, and never past the limit, whatever size the
    // file claims or grows to meanwhile.
    for (;;) {
        const QByteArray chunk = file.read(kFileChunk);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > LimitOf(kind).maxBytes)
            throw GlyphError(message, fileName, Tr("it grew past the limit while it was read"));
        progress(bytes.size(), size);
    }
    if (file.error() != QFileDevice::NoError)
        throw GlyphError(message, fileName, file.errorString());
    return bytes;
}

} // namespace

QByteArray ReadFileBytes(const QString& fileName, InputKind kind, Host& host)
{
    host.SetStep(Tr("Reading file..."));
    host.SetProgress(0);
    ProgressSteps progress(host);
    QByteArray bytes = ReadInChunks(fileName, kind, Tr("Cannot read the file"),
                                    [&progress](qint64 done, qint64 total) { progress.Update(done, total); });
    host.SetProgress(100);
    return bytes;
}

QByteArray ReadFileBytes(const QString& fileName, InputKind kind, const QString& message)
{
    return ReadInChunks(fileName, kind, message.isEmpty() ? Tr("Cannot read the file") : message,
                        [](qint64, qint64) {});
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes, Host& host)
{
    host.SetStep(Tr("Saving file..."));
    CheckedSaveFile file(fileName);
    ProgressSteps progress(host);
    const qint64 length = bytes.size();
    qint64 position = 0;
    while (position < length - kFileChunk) {
        file.Write(QByteArrayView(bytes.constData() + position, kFileChunk));
        position += kFileChunk;
        progress.Update(position, length - 1);
    }
    file.Write(QByteArrayView(bytes.constData() + position, length - position));
    file.Commit();
    host.SetProgress(100);
}

} // namespace glyphsmith
