#include "FileBytes.h"

#include "Error.h"
#include "Host.h"
#include "Translation.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace glyphsmith {

void SaveFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw GlyphError(Tr("Cannot write %1: %2").arg(fileName, file.errorString()));
}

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
QByteArray ReadInChunks(const QString& fileName, Progress&& progress)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw GlyphError(Tr("Cannot open %1: %2").arg(fileName, file.errorString()));
    const qint64 size = file.size();
    QByteArray bytes;
    // The array grows with what is really read, whatever size the file claims.
    for (;;) {
        const QByteArray chunk = file.read(kFileChunk);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        progress(bytes.size(), size);
    }
    if (file.error() != QFileDevice::NoError)
        throw GlyphError(Tr("Cannot read %1: %2").arg(fileName, file.errorString()));
    return bytes;
}

} // namespace

QByteArray ReadFileBytes(const QString& fileName, Host& host)
{
    host.SetStatusText(0, Tr("Reading file..."));
    host.SetProgress(0);
    ProgressSteps progress(host);
    QByteArray bytes = ReadInChunks(fileName, [&progress](qint64 done, qint64 total) { progress.Update(done, total); });
    host.SetProgress(100);
    return bytes;
}

QByteArray ReadFileBytes(const QString& fileName)
{
    return ReadInChunks(fileName, [](qint64, qint64) {});
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes, Host& host)
{
    host.SetStatusText(0, Tr("Saving file..."));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw GlyphError(Tr("Cannot write %1: %2").arg(fileName, file.errorString()));
    ProgressSteps progress(host);
    const qint64 length = bytes.size();
    qint64 position = 0;
    while (position < length - kFileChunk) {
        if (file.write(bytes.constData() + position, kFileChunk) != kFileChunk)
            break;
        position += kFileChunk;
        progress.Update(position, length - 1);
    }
    if (file.error() == QFileDevice::NoError)
        file.write(bytes.constData() + position, length - position);
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw GlyphError(Tr("Cannot write %1: %2").arg(fileName, file.errorString()));
    host.SetProgress(100);
}

} // namespace glyphsmith
