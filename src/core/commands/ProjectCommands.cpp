// Saving the edits as a project file and loading them again.
#include "ProjectCommands.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "../formats/ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace glyphsmith {

namespace {

// The name of a stored path without folder and extension; the path may come from a
// Windows machine, so both separators count.
QString BareName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QString VersionText(std::int32_t version) { return QLocale().toString(version / 100.0, 'f', 2); }

// The entries whose pictures hold different edits: a record for each picture, in table
// order, and not all of them the same edit. (A file of this program holds a record for every
// picture of a changed entry.)
QHash<std::int32_t, bool> PartedEntries(const std::vector<TfnImage>& records,
                                        const QHash<std::int32_t, std::vector<std::size_t>>& byOrigin)
{
    QHash<std::int32_t, std::vector<const TfnImage*>> recordsOf;
    for (const TfnImage& r : records)
        recordsOf[r.OrigOffset].push_back(&r);
    QHash<std::int32_t, bool> parted;
    for (auto it = recordsOf.cbegin(); it != recordsOf.cend(); ++it) {
        const std::vector<const TfnImage*>& of = it.value();
        const auto differs = [first = of.front()](const TfnImage* r) {
            return r->Deleted() != first->Deleted() || r->NewData != first->NewData;
        };
        parted.insert(it.key(),
                      of.size() == byOrigin.value(it.key()).size() && std::any_of(of.begin(), of.end(), differs));
    }
    return parted;
}

// What a project loaded into a firmware: how many of its pictures, and which it could not
// place because no picture of the firmware has their entry.
QString ProjectLoadText(qint64 loaded, qint64 total, const QStringList& notLoaded)
{
    QString text = TrN("Loaded %1 of the project's %2 picture.", "Loaded %1 of the project's %2 pictures.", total)
                       .arg(loaded)
                       .arg(total);
    if (notLoaded.isEmpty())
        return text;
    constexpr qsizetype kListed = 10;
    QString names = notLoaded.mid(0, kListed).join(QStringLiteral(", "));
    if (notLoaded.size() > kListed)
        names += QStringLiteral(", ...");
    return text + QStringLiteral("\n\r")
           + TrN("%1 picture was not loaded: this firmware has no picture at its place (%2).",
                 "%1 pictures were not loaded: this firmware has no pictures at their places (%2).", notLoaded.size())
                 .arg(notLoaded.size())
                 .arg(names);
}

} // namespace

void SaveProject(EditSession& session, const QString& fileName)
{
    // The full path, so the project finds its firmware from any folder.
    const QString firmware = QFileInfo(session.FirmwareFileName()).absoluteFilePath();
    SaveFileAtomically(fileName, BuildProjectFile(firmware, session.WorkingImages(), session.GlobalDeletedOffset(),
                                                  session.GlobalDeletedIndex()));
    session.MarkEditsSaved();
}

ProjectLoadOutcome LoadProject(EditSession& session, const QString& fileName, ProjectLoading answers)
{
    const QByteArray file = ReadFileBytes(fileName, InputKind::ProjectFile, Tr("Cannot open the project"));
    // A project that cannot be loaded is named in what is said of it.
    try {
        return LoadProjectData(session, file, answers);
    } catch (const GlyphError& e) {
        throw GlyphError(e.message() + QStringLiteral("\n\r") + QDir::toNativeSeparators(fileName));
    }
}

ProjectLoadOutcome LoadProjectData(EditSession& session, const QByteArray& file, ProjectLoading answers)
{
    Host& host = session.host();
    // What a project replaces, so that a load which fails or is declined can put it back.
    const auto step = session.RecordStep([] { return Tr("load project"); });
    const EditState before = session.CurrentEdits();
    const QString firmwareBefore = session.FirmwareFileName();
    ProjectLoadOutcome outcome;
    const auto restore = [&] {
        if (outcome.openedFirmware) {
            session.CloseOpenedFirmware(firmwareBefore);
            outcome.openedFirmware = false;
        }
        session.PutBackState(before);
    };
    const auto refuse = [&](Notice refusal) {
        restore();
        outcome.Refuse(std::move(refusal));
        return outcome;
    };

    try {
        ProjectItemReader reader(InflateProjectFile(file));

        const std::int32_t version = reader.ReadVersion();
        if (version == 200 && !answers.oldVersion)
            return refuse({NoticeKind::ProjectOldVersion, Tr("Error"),
                           Tr("This project was created with version %1 of software which has bugs that prevent it's "
                              "normal usage. Load anyway?")
                               .arg(VersionText(version)),
                           MessageIcon::Question});
        if (version > kProjectFormatVersion)
            return refuse({NoticeKind::ProjectTooNew, Tr("Error"),
                           Tr("This project was created with version %1 of software which is newer than current "
                              "software and thus cannot be loaded.\n\rPlease download new version from ")
                                   .arg(VersionText(version))
                               + session.Options.DownloadPage,
                           MessageIcon::Question});

        // The whole file is read before anything of the editing state changes.
        const QString storedFirmware = FileNameFromSystem(reader.ReadProjectItem());
        const std::int32_t count = reader.ReadInt();
        if (count < 0)
            throw GlyphError(DamagedProjectText(Tr("it holds a negative number of images")));
        std::vector<TfnImage> records;
        TfnImage r; // one record reused from pair to pair, as the format was always read
        r.Kind = TImageKind::ikPng;
        for (std::int32_t k = 0; k < count; ++k) {
            ParseImageRecordText(reader.ReadProjectItem(), r);
            const QByteArray data = reader.ReadProjectItem();
            r.NewData = data == "0" ? QByteArray() : data;
            records.push_back(r);
            host.ProcessEvents();
        }
        const std::int32_t globalDeletedOffset = reader.ReadInt();
        const std::int32_t globalDeletedIndex = reader.ReadInt();

        bool otherFirmware = false;
        if (!session.Firmware().empty()) {
            otherFirmware
                = BareName(storedFirmware).compare(BareName(session.FirmwareFileName()), Qt::CaseInsensitive) != 0;
            if (otherFirmware && !answers.otherFirmware)
                return refuse({NoticeKind::ProjectOtherFirmware, Tr("Different firmware file"),
                               Tr("Loaded firmware file is not the same the project was created\n\rLoading rhis "
                                  "project with incorrect firmware can crash program. Load anyway?"),
                               MessageIcon::Question});
        } else {
            if (!FileExists(storedFirmware)) {
                restore();
                throw GlyphError(
                    Tr("Cannot load firmware file: %1\n\rOpen it manually and then load project").arg(storedFirmware));
            }
            FirmwareRead read = session.ReadFirmware(storedFirmware);
            if (read.refusal)
                return refuse(std::move(*read.refusal));
            outcome.openedFirmware = true;
            session.AdoptFirmware(std::move(*read.firmware));
        }
        if (globalDeletedIndex < -1 || globalDeletedIndex >= session.ImageCount() || globalDeletedOffset < -1)
            throw GlyphError(DamagedProjectText(Tr("its deleted picture is not a picture of this firmware")));

        session.BeginLoadedEdits();
        QHash<std::int32_t, std::vector<std::size_t>> byOrigin;
        for (std::size_t i = 0; i < session.WorkingImages().size(); ++i)
            byOrigin[session.WorkingImages()[i].OrigOffset].push_back(i);
        const QHash<std::int32_t, bool> parted = PartedEntries(records, byOrigin);
        QHash<std::int32_t, std::size_t> recordsOfEntry;
        QStringList notLoaded; // the records no picture of this firmware has an entry for
        for (const TfnImage& record : records) {
            if (!byOrigin.contains(record.OrigOffset)) {
                notLoaded.append(record.Name);
                continue;
            }
            const std::vector<std::size_t> pictures = byOrigin.value(record.OrigOffset);
            const std::size_t nth = recordsOfEntry[record.OrigOffset]++;
            for (std::size_t k = 0; k < pictures.size(); ++k) {
                // A record reaches every picture of its entry, unless the entry's pictures
                // hold edits of their own: then the n-th record is the n-th picture's.
                if (parted.value(record.OrigOffset) && k != nth)
                    continue;
                const std::size_t i = pictures[k];
                session.TakeRecord(static_cast<int>(i), record);
                session.SetEditSource(static_cast<int>(i), static_cast<std::int32_t>(
                                                               parted.value(record.OrigOffset) ? i : pictures.front()));
            }
        }
        const auto total = static_cast<qint64>(records.size());
        const qint64 loaded = total - notLoaded.size();
        // Nothing of it fits this firmware: nothing changes, and no step is left to undo.
        if (loaded == 0 && total > 0)
            return refuse({NoticeKind::ProjectNothingFits, Tr("Load project"), ProjectLoadText(0, total, notLoaded),
                           MessageIcon::Warning});
        session.SetSharedDeleted(globalDeletedOffset, globalDeletedIndex);
        // The edits are those of the file.
        session.MarkEditsChanged();
        session.MarkEditsSaved();
        // Into another firmware, what was taken and what not is said.
        if (otherFirmware || !notLoaded.isEmpty())
            outcome.Tell({NoticeKind::ProjectLoaded, Tr("Load project"), ProjectLoadText(loaded, total, notLoaded),
                          notLoaded.isEmpty() ? MessageIcon::Information : MessageIcon::Warning});
    } catch (...) {
        restore();
        throw;
    }

    session.RebuildFreeBlocks();
    outcome.changed = true;
    return outcome;
}

} // namespace glyphsmith
