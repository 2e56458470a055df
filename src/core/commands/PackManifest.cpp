/*
 * Turns a pack's manifest into JSON and back, and keeps its list of entries current. Reading goes
 * from the folder's file through the JSON parser to the top object, then entry by entry, and the
 * first fault found ends it with a ManifestError, so a caller gets a whole manifest or none.
 * Writing uses the same keys and kind texts that reading looks up, so a key changed on one side
 * must be changed on the other.
 */
#include "PackManifest.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace glyphsmith {

namespace {

// The key marks the JSON as a pack's manifest, and its value is the number of the form.
const QString kForm = QStringLiteral("glyphsmith_pack");

// Searches through KindColumn, the function that writes the text, so both directions share one
// spelling. The match is exact, letter case included.
std::optional<TImageKind> KindOfColumn(const QString& column)
{
    for (const TImageKind kind :
         {TImageKind::ikPng, TImageKind::ikPacked, TImageKind::ikBlackWhite, TImageKind::ikUnknown})
        if (KindColumn(kind) == column)
            return kind;
    return std::nullopt;
}

// A whole number from `low` to `high`, or nothing.
std::optional<int> Whole(const QJsonValue& value, int low, int high)
{
    if (!value.isDouble())
        return std::nullopt;
    // In range before it is cast: a number beyond any integer has no integer part to take.
    const double number = value.toDouble();
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // With 1 to 0xFFFF, 65535 passes, 65536 is out of range, and 3.5 fails because its floor is 3.
    if (!(number >= low && number <= high) || number != std::floor(number))
        return std::nullopt;
    return static_cast<int>(number);
}

ManifestEntry ParseEntry(const QJsonValue& value, qsizetype k)
{
    // The error carries k counted from 0, while the message counts from 1: k = 2 reads "file 3 of
    // the list".
    const auto wrong = [k](ManifestFault fault, const char* what) {
        return ManifestError(fault, k, Tr("file %1 of the list: %2").arg(k + 1).arg(Tr(what)));
    };
    if (!value.isObject())
        throw wrong(ManifestFault::NotAnObject, TrNoop("it is not an object"));
    const QJsonObject o = value.toObject();
    ManifestEntry entry;
    // toString gives an empty string for a missing key or a value of another type, so the one test
    // for empty covers all three cases.
    entry.file = o.value(QStringLiteral("file")).toString();
    if (entry.file.isEmpty())
        throw wrong(ManifestFault::NoFile, TrNoop("it names no file"));
    const std::optional<PictureHash> hash = PictureHash::FromText(o.value(QStringLiteral("hash")).toString());
    if (!hash)
        throw wrong(ManifestFault::BadHash, TrNoop("its hash is not 40 hexadecimal digits"));
    entry.original = *hash;
    const std::optional<int> index = Whole(o.value(QStringLiteral("index")), 0, 0xFFFF);
    const std::optional<int> width = Whole(o.value(QStringLiteral("width")), 1, 0xFFFF);
    const std::optional<int> height = Whole(o.value(QStringLiteral("height")), 1, 0xFFFF);
    if (!index || !width || !height)
        throw wrong(ManifestFault::BadNumber, TrNoop("its index, width or height is not a whole number in range"));
    entry.picture.index = *index;
    entry.width = *width;
    entry.height = *height;
    entry.picture.id = o.value(QStringLiteral("id")).toString();
    if (entry.picture.id.isEmpty())
        throw wrong(ManifestFault::NoId, TrNoop("it gives no id"));
    // The readable name is optional: without one it stays empty, which is no fault.
    entry.picture.readable = o.value(QStringLiteral("name")).toString();
    const std::optional<TImageKind> kind = KindOfColumn(o.value(QStringLiteral("kind")).toString());
    if (!kind)
        throw wrong(ManifestFault::BadKind, TrNoop("its kind is none of PNG, PKI, BWI and UNK"));
    entry.kind = *kind;
    return entry;
}

} // namespace

// The pointers lead into `files` itself, so the manifest must outlive the hash.
QHash<QString, const ManifestEntry*> PackManifest::ByFile() const
{
    QHash<QString, const ManifestEntry*> byFile;
    for (const ManifestEntry& e : files)
        byFile.insert(e.file, &e);
    return byFile;
}

// A replaced entry keeps its place in the list and a new one goes to the end; entries of files not
// in `written` stay as they are.
void PackManifest::Update(const std::vector<ManifestEntry>& written)
{
    QHash<QString, std::size_t> at;
    for (std::size_t k = 0; k < files.size(); ++k)
        at.insert(files[k].file, k);
    for (const ManifestEntry& entry : written) {
        if (const auto it = at.constFind(entry.file); it != at.constEnd()) {
            files[it.value()] = entry;
        } else {
            // Taken before the push, the size is the new entry's place. Recording it lets a later
            // entry of `written` for the same file replace this one instead of adding a second.
            at.insert(entry.file, files.size());
            files.push_back(entry);
        }
    }
}

QByteArray PackManifestBytes(const PackManifest& manifest)
{
    QJsonArray files;
    for (const ManifestEntry& e : manifest.files) {
        QJsonObject o{{QStringLiteral("file"), e.file},           {QStringLiteral("index"), e.picture.index},
                      {QStringLiteral("id"), e.picture.id},       {QStringLiteral("kind"), KindColumn(e.kind)},
                      {QStringLiteral("width"), e.width},         {QStringLiteral("height"), e.height},
                      {QStringLiteral("hash"), e.original.Text()}};
        // Left out when empty, which reads back as empty.
        if (!e.picture.readable.isEmpty())
            o.insert(QStringLiteral("name"), e.picture.readable);
        files.append(o);
    }
    return QJsonDocument(QJsonObject{{kForm, kPackManifestForm},
                                     {QStringLiteral("firmware"), manifest.firmware},
                                     {QStringLiteral("files"), files}})
        .toJson(QJsonDocument::Indented);
}

PackManifest ParsePackManifest(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw ManifestError(ManifestFault::NotJson, -1,
                            Tr("it is no JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset));
    const QJsonObject top = document.object();
    // The upper limit is the largest int, not kPackManifestForm, so that a newer form gets its own
    // message below. A document that is no object gives an empty one here, and so no form.
    const std::optional<int> form = Whole(top.value(kForm), 1, 0x7FFFFFFF);
    if (!document.isObject() || !form)
        throw ManifestError(ManifestFault::NotAManifest, -1, Tr("it is no pack's manifest"));
    // Checked before the list is looked at, since a newer form may hold it differently.
    if (*form > kPackManifestForm)
        throw ManifestError(
            ManifestFault::NewerForm, -1,
            Tr("it is of form %1, newer than this program reads (%2)").arg(*form).arg(kPackManifestForm));
    const QJsonValue list = top.value(QStringLiteral("files"));
    if (!list.isArray())
        throw ManifestError(ManifestFault::NoFileList, -1, Tr("it holds no list of files"));
    PackManifest manifest;
    manifest.firmware = top.value(QStringLiteral("firmware")).toString();
    const QJsonArray files = list.toArray();
    QHash<QString, qsizetype> seen;
    for (qsizetype k = 0; k < files.size(); ++k) {
        manifest.files.push_back(ParseEntry(files.at(k), k));
        const QString& file = manifest.files.back().file;
        // File names are compared exactly, so two that differ in letter case alone count as two
        // files.
        if (seen.contains(file))
            throw ManifestError(
                ManifestFault::FileTwice, k,
                Tr("files %1 and %2 of the list are both %3").arg(seen.value(file) + 1).arg(k + 1).arg(file));
        seen.insert(file, k);
    }
    return manifest;
}

std::optional<PackManifest> ReadPackManifest(const QString& folder)
{
    const QString path = QDir(folder).filePath(QLatin1String(kPackManifestName));
    if (!FileExists(path))
        return std::nullopt;
    const QString message = Tr("The pack's manifest cannot be read");
    // Read outside the try block: a failure to read passes to the caller as thrown, and only parse
    // errors are wrapped below.
    const QByteArray bytes = ReadFileBytes(path, InputKind::PackManifest, message);
    try {
        return ParsePackManifest(bytes);
    } catch (const GlyphError& e) {
        // ManifestError is a GlyphError, so it is caught here and its text becomes the reason; its
        // fault and entry number do not reach the caller, who must use ParsePackManifest to get
        // them.
        throw GlyphError(message, path, e.message());
    }
}

} // namespace glyphsmith
