// info, list and match: what a firmware holds, and what a folder of pictures would do to it.
#include "CliSupport.h"
#include "Commands.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/commands/IconPack.h"
#include "core/firmware/ByteReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace glyphsmith::cli {

namespace {

// The state of a pack's row as JSON says it.
QString StateKey(PackState state)
{
    switch (state) {
    case PackState::WillReplace: return QStringLiteral("will_replace");
    case PackState::Unchanged: return QStringLiteral("unchanged");
    case PackState::NotMatched: return QStringLiteral("not_matched");
    case PackState::KindCannotBeReplaced: return QStringLiteral("kind_cannot_be_replaced");
    case PackState::NotPng: return QStringLiteral("not_png");
    case PackState::CannotBeRead: return QStringLiteral("cannot_be_read");
    case PackState::NotAFile: return QStringLiteral("not_a_file");
    case PackState::Hidden: return QStringLiteral("hidden");
    case PackState::Superseded: return QStringLiteral("superseded");
    case PackState::OwnEdit: return QStringLiteral("own_edit");
    case PackState::Gone: return QStringLiteral("gone");
    case PackState::Ambiguous: return QStringLiteral("ambiguous");
    }
    return QString();
}

// How a file found its picture, as the table and JSON say it.
QString FoundKey(FoundBy by)
{
    switch (by) {
    case FoundBy::Content: return QStringLiteral("content");
    case FoundBy::Name: return QStringLiteral("name");
    case FoundBy::Id: return QStringLiteral("id");
    }
    return QString();
}

QJsonValue OrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

void PrintJson(const QJsonDocument& doc) { Print(QString::fromUtf8(doc.toJson(QJsonDocument::Indented))); }

} // namespace

int RunInfo(const ParsedArguments& args)
{
    CliHost host;
    EditSession session(host);
    OpenForCli(session, args.Positional().at(0), NamesFileOption(args));
    const TImageTableInfo& t = session.TableInfo();
    const bool named = session.NamesTableStart() >= 0;

    if (args.IsSet("json")) {
        QJsonObject o;
        o[QStringLiteral("firmware_size")] = session.FirmwareSize();
        o[QStringLiteral("image_base")] = static_cast<qint64>(session.ImageBase());
        o[QStringLiteral("table_start")] = t.TableStart;
        o[QStringLiteral("image_count")] = t.ImageCount;
        o[QStringLiteral("pic_base_offset")] = t.PicBaseOffset;
        o[QStringLiteral("pic_base")] = t.PicBase;
        o[QStringLiteral("names_start")] = t.NamesStart;
        o[QStringLiteral("offset_table")] = t.OffsetTable;
        o[QStringLiteral("names_table")]
            = named ? QJsonValue(static_cast<qint64>(session.NamesTableStart())) : QJsonValue();
        o[QStringLiteral("names_loaded")] = session.NamesFound();
        o[QStringLiteral("names_not_found")] = session.NamesNotFound();
        PrintJson(QJsonDocument(o));
        return 0;
    }
    QString out;
    const auto row = [&out](const char* label, const QString& value) {
        out += QStringLiteral("%1 %2\n").arg(QString::fromLatin1(label).leftJustified(18), value);
    };
    row("Firmware size:", QStringLiteral("%1 bytes").arg(session.FirmwareSize()));
    row("Image base:", Hex8(session.ImageBase()));
    row("Table start:", Hex8(t.TableStart));
    row("Image count:", QString::number(t.ImageCount));
    row("Pic base offset:", Hex8(t.PicBaseOffset));
    row("Pic base:", Hex8(t.PicBase));
    row("Names start:", Hex8(t.NamesStart));
    row("Offset table:", Hex8(t.OffsetTable));
    if (session.Options.UseNames)
        row("Names table:", named ? QStringLiteral("%1 (%2 names loaded, %3 not found)")
                                        .arg(Hex6(session.NamesTableStart()))
                                        .arg(session.NamesFound())
                                        .arg(session.NamesNotFound())
                                  : QStringLiteral("not found"));
    Print(out);
    return 0;
}

int RunList(const ParsedArguments& args)
{
    CliHost host;
    EditSession session(host);
    OpenForCli(session, args.Positional().at(0), NamesFileOption(args));
    const bool json = args.IsSet("json");

    QJsonArray rows;
    QString out;
    if (!json)
        out += QStringLiteral("index  id    kind  offset      size  width height  name\n");
    for (int i = 0; i < session.ImageCount(); ++i) {
        QString error;
        try {
            session.GetImagePicture(i);
        } catch (const GlyphError& e) {
            error = e.message();
        }
        session.ForgetImagePicture(i);
        const TfnImage& image = session.OriginalImages()[static_cast<std::size_t>(i)];
        const QString readable = session.ReadableName(image.Name);
        if (json) {
            QJsonObject o;
            o[QStringLiteral("index")] = i;
            o[QStringLiteral("name")] = image.Name;
            o[QStringLiteral("kind")] = KindColumn(image.Kind);
            o[QStringLiteral("offset")] = image.Offset;
            o[QStringLiteral("size")] = image.Size;
            o[QStringLiteral("width")] = image.Width;
            o[QStringLiteral("height")] = image.Height;
            o[QStringLiteral("readable")] = OrNull(readable);
            o[QStringLiteral("error")] = OrNull(error);
            rows.append(o);
            continue;
        }
        out += QStringLiteral("%1  %2 %3 %4 %5 %6 %7  %8\n")
                   .arg(i, 5)
                   .arg(image.Name, -5)
                   .arg(KindColumn(image.Kind), -5)
                   .arg(Hex6(image.Offset))
                   .arg(image.Size, 9)
                   .arg(image.Width, 6)
                   .arg(image.Height, 6)
                   .arg(error.isEmpty() ? readable : QStringLiteral("error: ") + error);
    }
    if (json)
        PrintJson(QJsonDocument(rows));
    else
        Print(out);
    return 0;
}

int RunMatch(const ParsedArguments& args)
{
    CliHost host;
    EditSession session(host);
    OpenForCli(session, args.Positional().at(0), NamesFileOption(args));
    const PackReview review = MatchPack(session, args.Positional().at(1), {args.IsSet("gone-by-name")});
    const PackState states[]
        = {PackState::WillReplace, PackState::Unchanged,    PackState::NotMatched, PackState::KindCannotBeReplaced,
           PackState::NotPng,      PackState::CannotBeRead, PackState::NotAFile,   PackState::Hidden,
           PackState::Superseded,  PackState::Gone,         PackState::Ambiguous};

    if (args.IsSet("json")) {
        QJsonArray rows;
        for (const PackRow& row : review.rows) {
            QJsonObject o;
            o[QStringLiteral("file")] = row.fileName;
            const TfnImage* image = row.picture >= 0 ? &session.OriginalImages()[std::size_t(row.picture)] : nullptr;
            o[QStringLiteral("index")] = image ? QJsonValue(row.picture) : QJsonValue();
            o[QStringLiteral("name")] = image ? QJsonValue(image->Name) : QJsonValue();
            o[QStringLiteral("kind")] = image ? QJsonValue(KindColumn(image->Kind)) : QJsonValue();
            o[QStringLiteral("readable")] = image ? OrNull(session.ReadableName(image->Name)) : QJsonValue();
            o[QStringLiteral("state")] = StateKey(row.state);
            o[QStringLiteral("reason")] = row.Text();
            o[QStringLiteral("found")] = row.found ? QJsonValue(FoundKey(*row.found)) : QJsonValue();
            QJsonArray candidates;
            for (const int i : row.candidates)
                candidates.append(i);
            o[QStringLiteral("candidates")] = candidates;
            rows.append(o);
        }
        QJsonObject totals;
        totals[QStringLiteral("files")] = review.FileCount();
        for (const PackState state : states)
            totals[StateKey(state)] = review.Count(state);
        for (const FoundBy by : {FoundBy::Content, FoundBy::Name, FoundBy::Id})
            totals[QStringLiteral("found_by_") + FoundKey(by)] = static_cast<int>(std::count_if(
                review.rows.begin(), review.rows.end(), [by](const PackRow& r) { return r.found == by; }));
        QJsonObject o;
        o[QStringLiteral("folder")] = review.folder;
        o[QStringLiteral("manifest_files")]
            = review.manifestFiles >= 0 ? QJsonValue(review.manifestFiles) : QJsonValue();
        o[QStringLiteral("rows")] = rows;
        o[QStringLiteral("totals")] = totals;
        PrintJson(QJsonDocument(o));
        return 0;
    }
    qsizetype width = 4;
    for (const PackRow& row : review.rows)
        width = std::max(width, row.fileName.size());
    QString out = QStringLiteral("%1  index  id    kind  %2  found    state\n")
                      .arg(QStringLiteral("file"), -int(width))
                      .arg(QStringLiteral("name"), -24);
    for (const PackRow& row : review.rows) {
        const TfnImage* image = row.picture >= 0 ? &session.OriginalImages()[std::size_t(row.picture)] : nullptr;
        out += QStringLiteral("%1  %2  %3 %4  %5  %6 %7\n")
                   .arg(row.fileName, -int(width))
                   .arg(image ? QString::number(row.picture) : QStringLiteral("-"), 5)
                   .arg(image ? image->Name : QString(), -5)
                   .arg(image ? KindColumn(image->Kind) : QString(), -5)
                   .arg(image ? session.ReadableName(image->Name) : QString(), -24)
                   .arg(row.found ? FoundKey(*row.found) : QStringLiteral("-"), -8)
                   .arg(row.Text());
    }
    out += review.TotalsText() + QLatin1Char('\n');
    if (const QString found = review.FoundText(); !found.isEmpty())
        out += found + QLatin1Char('\n');
    out += review.manifestFiles >= 0 ? QStringLiteral("Manifest: %1 files\n").arg(review.manifestFiles)
                                     : QStringLiteral("Manifest: none\n");
    Print(out);
    return 0;
}

} // namespace glyphsmith::cli
