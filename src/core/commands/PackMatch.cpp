// Matching a folder of pictures against the picture table: what each entry of the folder
// is, the pictures each file names, and, read on worker threads, whether each file holds a
// picture and whether that picture is new.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"
#include "IconPack.h"
#include "PackFileNames.h"

#include <QDir>
#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <future>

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

// Of several files that would replace one entry, the first in the review's order wins, also
// when its picture is there already: a second run of the same folder then changes nothing.
void SkipLosers(const EditSession& session, std::vector<PackRow>& rows)
{
    QHash<std::int32_t, QString> winner; // original entry -> file
    for (PackRow& row : rows) {
        if (row.state != PackState::WillReplace && row.state != PackState::Unchanged)
            continue;
        const std::int32_t origin = session.OriginalImages[static_cast<std::size_t>(row.picture)].OrigOffset;
        const auto it = winner.constFind(origin);
        if (it == winner.constEnd())
            winner.insert(origin, row.fileName);
        else if (it.value() != row.fileName && row.state == PackState::WillReplace)
            row = PackRow{row.fileName, row.picture, PackState::Superseded, it.value()};
    }
}

} // namespace

PackReview MatchPack(EditSession& session, const QString& folder)
{
    std::vector<FolderEntry> entries = ListFolder(folder);
    // A fixed order, the same on every system: letter case ignored, then letter case.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });

    PackReview review{folder, {}};
    std::vector<FileCheck> checks;
    const PackFileNames names(session);
    for (const FolderEntry& entry : entries) {
        if (std::optional<PackRow> row = NotAFileRow(entry)) {
            review.rows.push_back(std::move(*row));
            continue;
        }
        const QString& file = entry.name;
        const std::vector<int> pictures = names.Pictures(file);
        if (pictures.empty()) {
            review.rows.push_back({file, -1, PackState::NotMatched, {}});
            continue;
        }
        FileCheck check{QDir(folder).filePath(file), {}};
        for (const int i : pictures) {
            const auto k = static_cast<std::size_t>(i);
            if (KindRefusal(session.OriginalImages[k].Kind)) {
                review.rows.push_back({file, i, PackState::KindCannotBeReplaced, {}});
                continue;
            }
            const bool changed = session.IsChanged(i);
            const TImageKind kind = changed || session.WorkingImages.empty() ? session.OriginalImages[k].Kind
                                                                             : session.WorkingImages[k].Kind;
            // A file of a deleted picture is compared with what the firmware holds: the
            // picture as exported before it was deleted brings no deletion back.
            const bool deleted = changed && session.WorkingImages[k].Deleted;
            const bool newEntry = changed && !deleted;
            check.pictures.push_back({review.rows.size(), kind,
                                      newEntry ? session.WorkingImages[k] : session.OriginalImages[k], newEntry,
                                      deleted, session.OriginalImages[k]});
            review.rows.push_back({file, i, PackState::WillReplace, {}});
        }
        if (!check.pictures.empty())
            checks.push_back(std::move(check));
    }

    // Every file is read and compared at once, on as many threads as the machine runs.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    std::vector<std::future<std::vector<CheckedRow>>> checked;
    const Bytes firmware = session.Firmware();
    const std::int64_t picBase = session.TableInfo.PicBase;
    const bool fixColors = session.Options.FixColors;
    for (FileCheck& check : checks) {
        auto promise = std::make_shared<std::promise<std::vector<CheckedRow>>>();
        checked.push_back(promise->get_future());
        pool.start([check = std::move(check), promise, firmware, picBase, fixColors]() mutable {
            try {
                promise->set_value(CheckFile(std::move(check), firmware, picBase, fixColors));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }
    for (auto& result : checked) {
        while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            session.host().ProcessEvents();
        for (const CheckedRow& row : result.get()) {
            review.rows[row.row].state = row.state;
            review.rows[row.row].detail = row.detail;
        }
    }
    SkipLosers(session, review.rows);
    return review;
}

} // namespace glyphsmith
