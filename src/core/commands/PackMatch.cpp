// Matching a folder of pictures against the picture table: what each entry of the folder
// is, the pictures each file finds (by its original's content, by its own picture, by its
// name), and, read on worker threads, whether each file holds a picture and whether that
// picture is new.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../base/Workers.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"
#include "ContentIndex.h"
#include "IconPack.h"
#include "OpenPatch.h"
#include "PackFileNames.h"
#include "PackManifest.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace glyphsmith {

namespace {

// A picture a file would replace, and what it shows now: a copy of its record, decoded
// from the firmware or from its new entry.
struct NamedPicture {
    std::size_t row;
    TImageKind entryKind; // the kind its new entry would have
    TfnImage now;
    bool newEntry; // `now` holds a new entry (the picture is changed)
    // The picture is deleted, and `now` is the firmware's own picture: a file that shows it
    // leaves the picture deleted.
    bool deleted;
    TfnImage original; // the picture the firmware holds, whose size a file of another is said against
};

// One file to read, and the pictures it names that could be replaced.
struct FileCheck {
    QString path;
    std::vector<NamedPicture> pictures;
};

// What reading a file found for each of its pictures.
struct CheckedRow {
    std::size_t row;
    PackState state;
    QString detail;
};

std::vector<CheckedRow> CheckFile(FileCheck check, Bytes firmware, std::int64_t picBase, bool fixColors)
{
    std::vector<CheckedRow> checked;
    const auto all = [&](PackState state, const QString& detail) {
        for (const NamedPicture& p : check.pictures)
            checked.push_back({p.row, state, detail});
        return checked;
    };
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(check.path);
    } catch (const GlyphError& e) {
        return all(PackState::CannotBeRead, e.reason());
    }
    const Bytes png(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    std::optional<PngPicture> shown[2]; // by entry kind: PNG, other
    for (NamedPicture& p : check.pictures) {
        std::optional<PngPicture>& made = shown[p.entryKind == TImageKind::ikPng ? 0 : 1];
        try {
            if (!made)
                made = ShownAfterReplacement(png, p.entryKind, fixColors);
        } catch (const GlyphError& e) {
            return all(PackState::NotPng, e.message());
        }
        bool same = false;
        QString otherSize;
        try {
            TimArray one{std::move(p.now)};
            const auto current = p.newEntry ? GetNewImagePicture(one, 0) : GetImagePicture(firmware, picBase, one, 0);
            same = current->Width() == made->Width() && current->Height() == made->Height()
                   && current->Rgba() == made->Rgba();
            TimArray original{std::move(p.original)};
            const auto was = p.newEntry ? GetImagePicture(firmware, picBase, original, 0) : current;
            otherSize = OtherSizeDetail({was->Width(), was->Height()}, {made->Width(), made->Height()});
        } catch (const GlyphError&) {
            // A picture that cannot be decoded is not the file's: its turn in the batch says why.
        }
        checked.push_back({p.row, same ? PackState::Unchanged : PackState::WillReplace,
                           same ? (p.deleted ? Tr("stays deleted") : QString()) : otherSize});
    }
    return checked;
}

// What a file shows in an entry of each kind, as the phone would show it once the file
// replaced the picture there: what finds an unchanged file's picture by its content.
struct OwnContent {
    std::optional<PictureHash> inPng;   // in a PNG entry
    std::optional<PictureHash> inOther; // in an entry of another kind
    int width = 0;
    int height = 0;
};

OwnContent OwnContentOf(const QString& path, bool fixColors)
{
    OwnContent own;
    try {
        const QByteArray bytes = ReadFileBytes(path);
        const Bytes png(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size()));
        const PngPicture inPng = ShownAfterReplacement(png, TImageKind::ikPng, fixColors);
        own.inPng = HashOfPicture(inPng);
        // With the colour fix on a file shows alike in every kind.
        own.inOther = fixColors ? own.inPng : HashOfPicture(ShownAfterReplacement(png, TImageKind::ikPacked, false));
        own.width = inPng.Width();
        own.height = inPng.Height();
    } catch (const GlyphError&) {
        // No picture: found by its name alone, whose turn says why it cannot be used.
    }
    return own;
}

// What an entry of the folder that is no file to read is, or nothing for one that is.
std::optional<PackRow> NotAFileRow(const FolderEntry& entry)
{
    const QString& name = entry.name;
    if (name.startsWith(QLatin1Char('.')))
        return PackRow{name, -1, PackState::Hidden, {}};
    if (entry.kind == FileKind::Missing)
        return PackRow{name, -1, PackState::NotAFile, Tr("a link to nothing")};
    if (entry.kind == FileKind::Folder)
        return PackRow{name, -1, PackState::NotAFile, entry.link ? Tr("a link to a folder") : Tr("a folder")};
    if (entry.kind != FileKind::Regular)
        return PackRow{name, -1, PackState::NotAFile, Tr("a special file")};
    return std::nullopt;
}

// Finds the pictures of each file of a folder.
class FileFinder {
public:
    FileFinder(EditSession& session, const ContentIndex& index)
        : session_(session)
        , index_(index)
        , names_(session)
    {
    }

    // The rows of a file its manifest lists: its original's picture here, or why none; with
    // `goneByName`, the pictures its name names where its original is gone.
    std::vector<PackRow> Listed(const QString& file, const ManifestEntry& entry, bool goneByName) const
    {
        const ContentFind find = index_.Pick(index_.Showing(entry.original), entry.picture);
        if (find.Gone() && goneByName)
            if (std::vector<PackRow> named = Rows(file, names_.Find(file)); !named.empty())
                return named;
        return Picked(file, find);
    }

    // The rows of a file the manifest does not list. Its own picture finds the picture it is
    // (an unchanged file), and its name the pictures the user chose: where the two meet, the
    // pictures named that it is. A name that names a picture of the file's size is the
    // user's choice; otherwise the picture the file is, else what its name names.
    std::vector<PackRow> Unlisted(const QString& file, const OwnContent& own) const
    {
        const std::vector<PackFileNames::Named> named = names_.Find(file);
        const std::vector<int> showing = ShowingOwn(own);
        std::vector<PackRow> rows;
        for (const PackFileNames::Named& n : named)
            if (std::binary_search(showing.begin(), showing.end(), n.picture))
                rows.push_back(Row(file, n.picture, FoundBy::Content));
        if (!rows.empty())
            return rows;
        const bool chosen = std::any_of(named.begin(), named.end(), [&](const PackFileNames::Named& n) {
            const PictureContent& c = index_.Of(n.picture);
            return c.width == own.width && c.height == own.height;
        });
        if (showing.empty() || (!named.empty() && chosen)) {
            rows = Rows(file, named);
            if (rows.empty())
                rows.push_back({file, -1, PackState::NotMatched, {}});
            return rows;
        }
        return Picked(file, index_.Pick(showing, {}));
    }

private:
    // A row for each picture the file's name names.
    static std::vector<PackRow> Rows(const QString& file, const std::vector<PackFileNames::Named>& named)
    {
        std::vector<PackRow> rows;
        rows.reserve(named.size());
        for (const PackFileNames::Named& n : named)
            rows.push_back(Row(file, n.picture, n.by));
        return rows;
    }

    static PackRow Row(const QString& file, int picture, FoundBy by)
    {
        return {file, picture, PackState::WillReplace, {}, by};
    }

    std::vector<PackRow> Picked(const QString& file, const ContentFind& find) const
    {
        if (find.Found())
            return {Row(file, find.picture, FoundBy::Content)};
        if (find.Gone())
            return {{file, -1, PackState::Gone, {}}};
        PackRow row{file, -1, PackState::Ambiguous, SomePicturesText(session_, find.candidates)};
        row.candidates = find.candidates;
        return {row};
    }

    // The pictures whose originals show what the file would show in their entries.
    std::vector<int> ShowingOwn(const OwnContent& own) const
    {
        std::vector<int> showing;
        const auto add = [&](const std::optional<PictureHash>& hash, bool png) {
            if (hash)
                for (const int i : index_.Showing(*hash))
                    if ((session_.OriginalImages()[static_cast<std::size_t>(i)].Kind == TImageKind::ikPng) == png)
                        showing.push_back(i);
        };
        add(own.inPng, true);
        add(own.inOther, false);
        std::sort(showing.begin(), showing.end());
        return showing;
    }

    EditSession& session_;
    const ContentIndex& index_;
    const PackFileNames names_;
};

// Of several files that would replace one entry, the first in the review's order wins, also
// when its picture is there already: a second run of the same folder then changes nothing.
void SkipLosers(const EditSession& session, std::vector<PackRow>& rows)
{
    QHash<std::int32_t, QString> winner; // original entry -> file
    for (PackRow& row : rows) {
        if (row.state != PackState::WillReplace && row.state != PackState::Unchanged)
            continue;
        const std::int32_t origin = session.OriginalImages()[static_cast<std::size_t>(row.picture)].OrigOffset;
        const auto it = winner.constFind(origin);
        if (it == winner.constEnd()) {
            winner.insert(origin, row.fileName);
        } else if (it.value() != row.fileName && row.state == PackState::WillReplace) {
            row.state = PackState::Superseded;
            row.detail = it.value();
        }
    }
}

bool IsPngName(const QString& name) { return name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive); }

} // namespace

PackReview MatchPack(EditSession& session, const QString& folder, const PackMatchChoices& choices)
{
    std::vector<FolderEntry> entries = ListFolder(folder);
    // A fixed order, the same on every system: letter case ignored, then letter case.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    const std::optional<PackManifest> manifest = ReadPackManifest(folder);
    const QHash<QString, const ManifestEntry*> listed = manifest ? manifest->ByFile() : decltype(listed){};

    PackReview review{folder, {}, manifest ? static_cast<int>(manifest->files.size()) : -1};
    // The entries in the review's order: a row already, or a PNG file whose pictures are to find.
    std::vector<std::pair<QString, std::optional<PackRow>>> slots;
    std::vector<QString> unlisted; // the PNG files the manifest does not list
    std::size_t files = 0;
    for (const FolderEntry& entry : entries) {
        if (entry.name.compare(QLatin1String(kPackManifestName), Qt::CaseInsensitive) == 0)
            continue; // the pack's own
        std::optional<PackRow> row = NotAFileRow(entry);
        if (!row && !IsPngName(entry.name))
            row = PackRow{entry.name, -1, PackState::NotMatched, {}};
        if (!row) {
            ++files;
            if (!listed.contains(entry.name))
                unlisted.push_back(entry.name);
        }
        slots.emplace_back(entry.name, std::move(row));
    }

    // What the originals show, and the files the manifest does not list, on worker threads.
    const bool fixColors = session.Options.FixColors;
    std::optional<ContentIndex> index;
    if (files > 0)
        index.emplace(session);
    const std::vector<OwnContent> own = RunOnWorkers<OwnContent>(session.host(), unlisted.size(), [&](std::size_t k) {
        return OwnContentOf(QDir(folder).filePath(unlisted[k]), fixColors);
    });
    QHash<QString, const OwnContent*> ownOf;
    for (std::size_t k = 0; k < unlisted.size(); ++k)
        ownOf.insert(unlisted[k], &own[k]);

    std::optional<FileFinder> finder;
    if (index)
        finder.emplace(session, *index);
    std::vector<FileCheck> checks;
    for (auto& [file, ready] : slots) {
        if (ready) {
            review.rows.push_back(std::move(*ready));
            continue;
        }
        const std::vector<PackRow> found = listed.contains(file)
                                               ? finder->Listed(file, *listed.value(file), choices.goneByName)
                                               : finder->Unlisted(file, *ownOf.value(file));
        FileCheck check{QDir(folder).filePath(file), {}};
        for (PackRow row : found) {
            if (row.state == PackState::WillReplace) {
                const int i = row.picture;
                const auto k = static_cast<std::size_t>(i);
                if (KindRefusal(session.OriginalImages()[k].Kind)) {
                    row.state = PackState::KindCannotBeReplaced;
                } else {
                    const bool changed = session.IsChanged(i);
                    const TImageKind kind = changed || session.WorkingImages().empty()
                                                ? session.OriginalImages()[k].Kind
                                                : session.WorkingImages()[k].Kind;
                    // A file of a deleted picture is compared with what the firmware holds: the
                    // picture as exported before it was deleted brings no deletion back.
                    const bool deleted = changed && session.WorkingImages()[k].Deleted();
                    const bool newEntry = changed && !deleted;
                    check.pictures.push_back({review.rows.size(), kind,
                                              newEntry ? session.WorkingImages()[k] : session.OriginalImages()[k],
                                              newEntry, deleted, session.OriginalImages()[k]});
                }
            }
            review.rows.push_back(std::move(row));
        }
        if (!check.pictures.empty())
            checks.push_back(std::move(check));
    }

    // Every file is read and compared at once, on as many threads as the machine runs.
    const Bytes firmware = session.Firmware();
    const std::int64_t picBase = session.TableInfo().PicBase;
    const std::vector<std::vector<CheckedRow>> checked
        = RunOnWorkers<std::vector<CheckedRow>>(session.host(), checks.size(), [&](std::size_t k) {
              return CheckFile(checks[k], firmware, picBase, fixColors);
          });
    for (const std::vector<CheckedRow>& rows : checked)
        for (const CheckedRow& row : rows) {
            review.rows[row.row].state = row.state;
            review.rows[row.row].detail = row.detail;
        }
    SkipLosers(session, review.rows);
    return review;
}

void LeaveToOwnEdits(PackReview& review, const EditSession& session, const QHash<std::int32_t, QString>& named)
{
    for (PackRow& row : review.rows) {
        // A file the review finds unchanged stays so: a deleted picture's own stays deleted.
        if (row.state != PackState::WillReplace)
            continue;
        const auto edit = named.constFind(session.OriginalImages()[static_cast<std::size_t>(row.picture)].OrigOffset);
        if (edit != named.constEnd()) {
            row.state = PackState::OwnEdit;
            row.detail = edit.value();
        }
    }
}


} // namespace glyphsmith
