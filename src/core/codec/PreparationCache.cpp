/*
 * Keeps finished picture preparations on disk, one file for each result, so that the same request
 * on the same file need not run the tools again. A result's file name is a hash of the input
 * bytes, the request's settings and the identity of the tools, so a change in one of them leads to
 * another name instead of needing an old result invalidated. Find reads a result back and drops
 * one that fails its checks; Store writes one and trims the folder once it outgrows its bound.
 * Serialize and Deserialize must agree line by line. Find and Trim share the files' modification
 * times, which serve as the order of last use.
 */
#include "PreparationCache.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/ProgramFiles.h"
#include "../base/SystemFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <vector>

namespace glyphsmith {

namespace {

// Both the first line of a kept file and the first part of every key: a new value here makes
// earlier results unfindable. Raise it when the layout or the meaning of a hashed value changes.
const QByteArray kMagic("glyphsmith prepared 2");
const QString kSuffix = QStringLiteral(".prep");

// The version a tool reports of itself: the first line it prints for the option tools of its
// kind know. A tool that knows none is told apart by its size and time.
QString ReportedVersion(const QString& program)
{
    // The base name ends at the first dot, so "OptiPNG.exe" is recognised as "optipng".
    const QString name = QFileInfo(program).baseName().toLower();
    QString option;
    if (name == QLatin1String("pngquant") || name == QLatin1String("optipng"))
        option = QStringLiteral("--version");
    else if (name == QLatin1String("pngcrush"))
        option = QStringLiteral("-version");
    if (option.isEmpty())
        return {};
    QString output;
    RunConsoleTool(program, {option}, QDir::tempPath(), output);
    // RunConsoleTool ends lines with CR LF on every platform, so that is the separator to cut at.
    return output.section(QStringLiteral("\r\n"), 0, 0).trimmed();
}

// Joins path, size, modification time and reported version, so a tool replaced at the same path
// gets another identity in a later run.
QString ToolIdentity(const QString& program)
{
    static QMutex mutex;
    static QHash<QString, QString> known; // asked once per run
    if (program.isEmpty())
        return QStringLiteral("-");
    {
        const QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(program); it != known.constEnd())
            return it.value();
    }
    const QFileInfo info(program);
    QString identity = QStringLiteral("%1 %2 %3 %4")
                           .arg(info.absoluteFilePath())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch())
                           .arg(ReportedVersion(program));
    // The lock is not held while the tool runs, so a slow one does not block lookups of others.
    // Two threads may then both ask the same tool; the later insert just overwrites the earlier.
    const QMutexLocker lock(&mutex);
    known.insert(program, identity);
    return identity;
}

QByteArray Sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The lines of a kept result, read with every length checked against the bytes there.
class KeptReader {
public:
    explicit KeptReader(const QByteArray& data)
        : data_(data)
    {
    }
    // The next line; nothing when there is none.
    std::optional<QByteArray> Line()
    {
        // A line counts only with its LF, so a file cut off in the middle of a line gives nothing
        // here.
        const qsizetype end = data_.indexOf('\n', at_);
        if (end < 0)
            return std::nullopt;
        QByteArray line = data_.mid(at_, end - at_);
        at_ = end + 1;
        return line;
    }
    // The next line as numbers separated by blanks, "-" for none.
    std::optional<std::vector<std::optional<qint64>>> Numbers(int count)
    {
        const std::optional<QByteArray> line = Line();
        if (!line)
            return std::nullopt;
        // The count must match exactly: for two numbers "12 -" gives 12 and nothing, while "12" or
        // "12  3" (an empty part between two blanks) is refused.
        const QList<QByteArray> parts = line->split(' ');
        if (parts.size() != count)
            return std::nullopt;
        std::vector<std::optional<qint64>> numbers;
        for (const QByteArray& part : parts) {
            bool ok = part == "-";
            // toLongLong sets `ok` for the test below; for "-" it is already true and no
            // conversion runs.
            numbers.push_back(ok ? std::nullopt : std::optional<qint64>(part.toLongLong(&ok)));
            if (!ok)
                return std::nullopt;
        }
        return numbers;
    }
    QByteArray Rest() const { return data_.mid(at_); }
    qsizetype Left() const { return data_.size() - at_; }

private:
    // A reference, not a copy: the bytes must outlive the reader.
    const QByteArray& data_;
    qsizetype at_ = 0;
};

// The picture's bytes come last and raw, since they may hold LFs themselves. A 320 x 240 picture
// without a fit or a log starts, after the magic, with the lines "320 240", "- - - -", "0 -" and
// "0".
QByteArray Serialize(const PreparedReplacement& prepared)
{
    QByteArray out = kMagic + '\n';
    out += QByteArray::number(prepared.size.width) + ' ' + QByteArray::number(prepared.size.height) + '\n';
    out += prepared.fit
               ? QByteArray::number(prepared.fit->colors) + ' ' + QByteArray::number(prepared.fit->quality) + ' '
                     + QByteArray::number(prepared.fit->gained) + ' ' + QByteArray::number(prepared.fit->lossMillionths)
               : QByteArray("- - - -");
    out += '\n';
    out += QByteArray(prepared.fitShort ? "1 " : "0 ")
           + (prepared.smallestFitSize ? QByteArray::number(*prepared.smallestFitSize) : QByteArray("-")) + '\n';
    out += QByteArray::number(prepared.tools.log.size()) + '\n';
    // An LF inside a log line would add a line and shift all that is read after it.
    for (const QString& line : prepared.tools.log)
        out += line.toUtf8().replace('\n', ' ') + '\n';
    out += QByteArray::number(prepared.bytes.size()) + '\n' + Sha256(prepared.bytes).toHex() + '\n' + prepared.bytes;
    return out;
}

std::optional<PreparedReplacement> Deserialize(const QByteArray& data)
{
    KeptReader reader(data);
    if (reader.Line() != kMagic)
        return std::nullopt;
    const auto size = reader.Numbers(2);
    const auto fit = size ? reader.Numbers(4) : std::nullopt;
    const auto fitShort = fit ? reader.Numbers(2) : std::nullopt;
    const auto logCount = fitShort ? reader.Numbers(1) : std::nullopt;
    // Each read above depends on the one before, so a log count means that all four lines were
    // read. Every log line takes at least its LF, so a count above the bytes left cannot be true
    // and is refused before the loop.
    if (!logCount || !(*size)[0] || !(*size)[1] || !(*fitShort)[0] || !(*logCount)[0]
        || *(*logCount)[0] > reader.Left())
        return std::nullopt;
    PreparedReplacement prepared{};
    prepared.size = {static_cast<int>(*(*size)[0]), static_cast<int>(*(*size)[1])};
    if ((*fit)[0] && (*fit)[1] && (*fit)[2] && (*fit)[3])
        prepared.fit = ColorFit{static_cast<int>(*(*fit)[0]), static_cast<int>(*(*fit)[1]), *(*fit)[2], *(*fit)[3]};
    prepared.fitShort = *(*fitShort)[0] != 0;
    prepared.smallestFitSize = (*fitShort)[1];
    for (qint64 k = 0; k < *(*logCount)[0]; ++k) {
        const std::optional<QByteArray> line = reader.Line();
        if (!line)
            return std::nullopt;
        prepared.tools.log.append(QString::fromUtf8(*line));
    }
    const auto length = reader.Numbers(1);
    const std::optional<QByteArray> digest = length ? reader.Line() : std::nullopt;
    // Tested after the digest line is consumed, when only the picture should be left: a missing or
    // an extra byte refuses the file.
    if (!digest || (*length)[0] != reader.Left())
        return std::nullopt;
    prepared.bytes = reader.Rest();
    // The digest alone would let an empty picture through, as its hash matches too; the PNG
    // signature does not.
    if (Sha256(prepared.bytes).toHex() != *digest || !prepared.bytes.startsWith("\x89PNG"))
        return std::nullopt;
    return prepared;
}

} // namespace

QString ToolsIdentity(const PictureToolPaths& paths)
{
    // A tool that is nowhere gives "-", so each keeps its place in the list and installing one
    // changes the key.
    return QStringList{ToolIdentity(paths.pngcrush), ToolIdentity(paths.pngOptimizer), ToolIdentity(paths.zopflipng),
                       ToolIdentity(paths.optipng), ToolIdentity(paths.pngquant)}
        .join(QLatin1Char('\n'));
}

QString PreparationCache::DefaultFolder() { return CacheFolder() + QStringLiteral("/prepared"); }

PreparationCache::PreparationCache(QString folder, std::int64_t bound)
    : folder_(std::move(folder))
    , bound_(bound)
{
}

QString PreparationCache::KeyOf(const ReplacementRequest& request, const QByteArray& file)
{
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(kMagic);
    key.addData(Sha256(file));
    // The blank keeps neighbouring numbers apart: 1 and 23 would otherwise hash like 12 and 3.
    const auto add = [&key](qint64 value) { key.addData(QByteArray::number(value) + ' '); };
    // Kinds enter as their enumerator numbers, so reordering those enumerations changes what
    // existing keys mean.
    add(static_cast<int>(request.originalKind));
    add(static_cast<int>(request.workingKind));
    add(request.fixColors);
    if (request.fit) {
        add(static_cast<int>(request.fit->entryKind));
        add(request.fit->sizeLimit.value_or(-1));
        add(request.fit->target);
        add(request.fit->minQuality);
    } else {
        add(-2);
    }
    key.addData(ToolsIdentity(request.tools).toUtf8());
    return QString::fromLatin1(key.result().toHex()) + kSuffix;
}

std::optional<PreparedReplacement> PreparationCache::Find(const ReplacementRequest& request, const QByteArray& file)
{
    const QString path = QDir(folder_).filePath(KeyOf(request, file));
    if (!FileExists(path))
        return std::nullopt;
    // Only a regular file is opened: a FIFO or a device put in its place is dropped like a
    // damaged result, and never waited on.
    std::optional<PreparedReplacement> prepared;
    // An error while reading leaves `prepared` empty, so the file is removed just like one that
    // fails its checks.
    try {
        prepared = Deserialize(ReadFileBytes(path, InputKind::KeptPreparation));
    } catch (const GlyphError&) {
    }
    if (!prepared) {
        RemoveFile(path);
        return std::nullopt;
    }
    // Used now: the last to be dropped.
    QFile kept(path);
    // Trim sorts by this time. If the file cannot be opened it merely keeps its older time, and
    // the result is still given.
    if (kept.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
        kept.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return prepared;
}

void PreparationCache::Store(const ReplacementRequest& request, const QByteArray& file,
                             const PreparedReplacement& prepared)
{
    // A failed or refused preparation is not kept, so the next request tries it afresh.
    if (prepared.failure || prepared.refusal || !MakeFolders(folder_).isEmpty())
        return;
    const QByteArray data = Serialize(prepared);
    // A result is whole or not there.
    try {
        SaveFileAtomically(QDir(folder_).filePath(KeyOf(request, file)), data);
    } catch (const GlyphError&) {
        // Failing to keep a result is no error for the caller, who already has it.
        return;
    }
    const QMutexLocker lock(&mutex_);
    // The first store counts the whole folder, the file just written included, so its size is
    // added only in the other branch.
    if (!held_) {
        held_ = 0;
        for (const QFileInfo& info : QDir(folder_).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files))
            *held_ += info.size();
    } else {
        *held_ += data.size();
    }
    if (*held_ > bound_)
        Trim();
}

// Runs with mutex_ held by Store. It goes down to seven eighths of the bound, so that not every
// later store trims again: with a bound of 1000 and files of 400, 350 and 300 bytes, the goal is
// 875 and dropping the oldest, say the 300, leaves 750.
void PreparationCache::Trim()
{
    QFileInfoList kept = QDir(folder_).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Time);
    // Newest first: the oldest are dropped from the end until what stays is within the bound,
    // with room left for the next results.
    std::int64_t total = 0;
    for (const QFileInfo& info : kept)
        total += info.size();
    const std::int64_t goal = bound_ - bound_ / 8;
    while (!kept.isEmpty() && total > goal) {
        total -= kept.last().size();
        QFile::remove(kept.last().absoluteFilePath());
        kept.removeLast();
    }
    // The sum from the fresh listing replaces the running count.
    held_ = total;
}

} // namespace glyphsmith
