// inspect-vkp: what a VKP patch does to a firmware's pictures, without changing anything.
#include "CliSupport.h"
#include "CommandLine.h"
#include "Commands.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/Translation.h"
#include "core/commands/OpenPatch.h"
#include "core/formats/VkpApply.h"
#include "core/formats/VkpReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace glyphsmith::cli {

namespace {

QString EditWord(PatchEditKind kind)
{
    switch (kind) {
    case PatchEditKind::Deleted: return QStringLiteral("deleted");
    case PatchEditKind::Linked: return QStringLiteral("linked");
    default: return QStringLiteral("replaced");
    }
}

QJsonValue Number(std::int64_t value) { return QJsonValue(static_cast<qint64>(value)); }

QString HexText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QJsonArray Indexes(const std::vector<int>& images)
{
    QJsonArray out;
    for (const int i : images)
        out.append(i);
    return out;
}

QJsonObject Json(const EditSession& session, const VkpPatch& patch, const VkpApplication& applied,
                 const PatchEdits& edits)
{
    QJsonObject o;
    o[QStringLiteral("data_lines")] = static_cast<qint64>(patch.writes.size());
    QJsonArray pragmas;
    for (const VkpPragma& p : patch.pragmas)
        pragmas.append(QJsonObject{{QStringLiteral("line"), Number(p.line)},
                                   {QStringLiteral("name"), p.name},
                                   {QStringLiteral("enable"), p.enable}});
    o[QStringLiteral("pragmas")] = pragmas;
    QJsonArray warnings;
    for (const VkpWarning& w : patch.warnings)
        warnings.append(QJsonObject{{QStringLiteral("line"), Number(w.line)}, {QStringLiteral("text"), w.text}});
    o[QStringLiteral("warnings")] = warnings;
    o[QStringLiteral("already_held")] = applied.alreadyHeld;
    o[QStringLiteral("mismatched_lines")] = Number(applied.mismatchedLines);
    QJsonArray mismatches;
    for (const VkpMismatch& m : applied.mismatches)
        mismatches.append(QJsonObject{{QStringLiteral("line"), Number(m.line)},
                                      {QStringLiteral("address"), Number(m.address)},
                                      {QStringLiteral("expected"), HexText(m.expected)},
                                      {QStringLiteral("found"), HexText(m.found)}});
    o[QStringLiteral("mismatches")] = mismatches;
    o[QStringLiteral("unchecked_lines")] = Number(applied.uncheckedLines);
    QJsonArray unchecked;
    for (const VkpUnchecked& u : applied.unchecked)
        unchecked.append(
            QJsonObject{{QStringLiteral("line"), Number(u.line)}, {QStringLiteral("address"), Number(u.address)}});
    o[QStringLiteral("unchecked")] = unchecked;
    o[QStringLiteral("overlapping_lines")] = Number(applied.overlappingLines);
    QJsonArray overlaps;
    for (const VkpOverlap& v : applied.overlaps)
        overlaps.append(QJsonObject{{QStringLiteral("line"), Number(v.line)},
                                    {QStringLiteral("address"), Number(v.address)},
                                    {QStringLiteral("earlier_line"), Number(v.earlierLine)}});
    o[QStringLiteral("overlaps")] = overlaps;
    QJsonArray images;
    for (const PatchPictureEdit& e : edits.pictures) {
        const QString& name = session.OriginalImages()[static_cast<std::size_t>(e.images.front())].Name;
        const QString readable = session.ReadableName(name);
        QJsonObject image{{QStringLiteral("index"), e.images.front()},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("readable"), readable.isEmpty() ? QJsonValue() : QJsonValue(readable)},
                          {QStringLiteral("pictures"), Indexes(e.images)},
                          {QStringLiteral("edit"), EditWord(e.kind)},
                          {QStringLiteral("offset"), e.offset}};
        if (e.kind == PatchEditKind::Linked)
            image[QStringLiteral("link_target")] = e.linkTarget;
        if (e.kind == PatchEditKind::Replaced) {
            image[QStringLiteral("kind")] = KindColumn(e.entryKind);
            image[QStringLiteral("width")] = e.width;
            image[QStringLiteral("height")] = e.height;
            image[QStringLiteral("entry_bytes")] = e.entry.size();
        }
        images.append(image);
    }
    o[QStringLiteral("images")] = images;
    QJsonArray unreadable;
    for (const PatchUnreadable& u : edits.unreadable)
        unreadable.append(QJsonObject{
            {QStringLiteral("index"), u.images.front()},
            {QStringLiteral("name"), session.OriginalImages()[static_cast<std::size_t>(u.images.front())].Name},
            {QStringLiteral("pictures"), Indexes(u.images)},
            {QStringLiteral("after_patch"), u.afterPatch},
            {QStringLiteral("reason"), u.reason}});
    o[QStringLiteral("unreadable")] = unreadable;
    o[QStringLiteral("outside_bytes")] = Number(edits.outsideBytes);
    QJsonArray outside;
    for (const ByteSpan& s : edits.outside)
        outside.append(QJsonObject{
            {QStringLiteral("address"), Number(session.Layout().AddressOf(BufferPosition{s.position}).value)},
            {QStringLiteral("length"), Number(s.length)}});
    o[QStringLiteral("outside")] = outside;
    o[QStringLiteral("notes")] = QJsonArray::fromStringList(edits.notes);
    return o;
}

QString Text(const EditSession& session, const VkpPatch& patch, const VkpApplication& applied, const PatchEdits& edits)
{
    QString out = QStringLiteral("Data lines: %1\n").arg(patch.writes.size());
    for (const VkpPragma& p : patch.pragmas)
        out += QStringLiteral("Line %1: #pragma %2 %3\n")
                   .arg(p.line)
                   .arg(p.enable ? QStringLiteral("enable") : QStringLiteral("disable"), p.name);
    for (const VkpWarning& w : patch.warnings)
        out += QStringLiteral("Line %1: %2\n").arg(w.line).arg(w.text);
    if (applied.alreadyHeld)
        out += QStringLiteral("The firmware already holds every byte of the patch.\n");
    out += QStringLiteral("Lines that do not match the firmware: %1\n").arg(applied.mismatchedLines);
    for (const VkpMismatch& m : applied.mismatches)
        out += QStringLiteral("  line %1, address %2: expected %3, found %4\n")
                   .arg(m.line)
                   .arg(AddressText(m.address), HexText(m.expected), HexText(m.found));
    out += QStringLiteral("Lines not checked (no old bytes): %1\n").arg(applied.uncheckedLines);
    for (const VkpUnchecked& u : applied.unchecked)
        out += QStringLiteral("  line %1, address %2\n").arg(u.line).arg(AddressText(u.address));
    out += QStringLiteral("Lines that overlap earlier lines: %1\n").arg(applied.overlappingLines);
    for (const VkpOverlap& v : applied.overlaps)
        out += QStringLiteral("  line %1 writes again at %2 what line %3 wrote\n")
                   .arg(v.line)
                   .arg(AddressText(v.address))
                   .arg(v.earlierLine);
    out += QStringLiteral("Images changed: %1\n").arg(edits.pictures.size());
    for (const PatchPictureEdit& e : edits.pictures) {
        out += QStringLiteral("  %1 %2").arg(PicturesText(session, {e.images.front()}), EditWord(e.kind));
        if (e.kind == PatchEditKind::Linked)
            out += QStringLiteral(" to ") + PicturesText(session, {e.linkTarget});
        if (e.kind == PatchEditKind::Replaced)
            out += QStringLiteral(": %1, %2 x %3, %4 bytes")
                       .arg(KindColumn(e.entryKind))
                       .arg(e.width)
                       .arg(e.height)
                       .arg(e.entry.size());
        if (e.images.size() > 1)
            out += QStringLiteral("; also ") + PicturesText(session, {e.images.begin() + 1, e.images.end()});
        out += QLatin1Char('\n');
    }
    out += QStringLiteral("Images that cannot be read: %1\n").arg(edits.unreadable.size());
    for (const QString& line : UnreadableLines(session, edits))
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    out += QStringLiteral("Bytes outside the pictures: %1\n").arg(edits.outsideBytes);
    for (const ByteSpan& s : edits.outside)
        out += QStringLiteral("  %1 bytes at %2\n")
                   .arg(s.length)
                   .arg(AddressText(session.Layout().AddressOf(BufferPosition{s.position}).value));
    for (const QString& note : edits.notes)
        out += note + QLatin1Char('\n');
    return out;
}

} // namespace

int RunInspectVkp(const ParsedArguments& args)
{
    const QStringList& pos = args.Positional();

    CliHost host;
    EditSession session(host);
    OpenForCli(session, pos.at(0), NamesFileOption(args));
    NamedByFile(pos.at(1), [&] {
        const VkpPatch patch = ReadVkp(ReadFileBytes(pos.at(1), InputKind::VkpPatch, Tr("Cannot open the patch")));
        const VkpApplication applied = ApplyVkp(patch, session.Firmware(), session.ImageBase());
        const PatchEdits edits = FindPatchEdits(session, applied.firmware);
        if (args.IsSet("json"))
            Print(
                QString::fromUtf8(QJsonDocument(Json(session, patch, applied, edits)).toJson(QJsonDocument::Indented)));
        else
            Print(Text(session, patch, applied, edits));
        for (const QString& line : OutsideBytesLines(session, edits))
            PrintError(QStringLiteral("warning: ") + line);
    });
    return 0;
}

} // namespace glyphsmith::cli
