// Writing pictures as a pack: one file for each, named so that the pack matches back, and
// the manifest that names each file's original.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "Export.h"
#include "IconPack.h"
#include "PackFileNames.h"
#include "PackManifest.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace glyphsmith {

namespace {

// The manifest's entry of picture `index`, written as `file`: nothing where its original
// cannot be read.
std::optional<ManifestEntry> ManifestEntryOf(EditSession& session, int index, const QString& file)
{
    const TfnImage& original = session.OriginalImages().at(static_cast<std::size_t>(index));
    try {
        const PictureContent content
            = ContentOf(session.Firmware(), session.TableInfo().PicBase, original, *session.GetImagePicture(index));
        if (!content.hash)
            return std::nullopt;
        return ManifestEntry{file,           {index, original.Name, session.ReadableName(original.Name)},
                             original.Kind,  content.width,
                             content.height, *content.hash};
    } catch (const GlyphError&) {
        return std::nullopt; // the file is found by its name alone
    }
}

// The folder's manifest with the entries of the files written now in place of their old ones.
// One that cannot be read is written anew. Returns why it could not be written, or nothing.
QString WriteManifest(EditSession& session, const QString& folder, const std::vector<ManifestEntry>& written)
{
    PackManifest manifest;
    try {
        manifest = ReadPackManifest(folder).value_or(PackManifest{});
    } catch (const GlyphError& e) {
        session.host().Log(QStringLiteral("The old manifest is written anew: %1").arg(e.reason()));
    }
    manifest.firmware = QFileInfo(session.FirmwareFileName()).fileName();
    manifest.Update(written);
    try {
        SaveFileAtomically(QDir(folder).filePath(QLatin1String(kPackManifestName)), PackManifestBytes(manifest));
    } catch (const GlyphError& e) {
        return e.reason().isEmpty() ? e.message() : e.reason();
    }
    return {};
}

} // namespace

PackExportOutcome ExportPack(EditSession& session, const std::vector<int>& requested, const QString& folder,
                             bool fixColors, bool overwrite)
{
    Host& host = session.host();
    PackExportOutcome outcome;
    // A deleted picture's entry is the shared empty one: there is nothing of it to write.
    std::vector<int> pictures;
    for (const int i : requested)
        if (!session.IsChanged(i) || !session.WorkingImages().at(static_cast<std::size_t>(i)).Deleted())
            pictures.push_back(i);
    const PackFileNames packNames(session);
    QStringList names;
    for (const int i : pictures)
        names.append(packNames.FileName(i));
    const QDir dir(folder);
    const auto existing = std::count_if(names.begin(), names.end(),
                                        [&dir](const QString& name) { return FileExists(dir.filePath(name)); });
    if (existing > 0 && !overwrite) {
        outcome.Refuse({NoticeKind::FilesExist, Tr("Rewrite?"),
                        TrN("%1 of these files already exists in the folder. Rewrite it?",
                            "%1 of these files already exist in the folder. Rewrite them?", existing)
                            .arg(existing),
                        MessageIcon::Question});
        return outcome;
    }
    if (const QString reason = MakeFolders(folder); !reason.isEmpty())
        throw GlyphError(Tr("Cannot create the folder"), folder, reason);

    outcome.deletedLeftOut = static_cast<int>(requested.size() - pictures.size());
    host.SetStep(Tr("Saving images..."));
    ProgressSteps progress(host);
    std::vector<ManifestEntry> manifest;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const int i = pictures[k];
        const QString& name = names[static_cast<qsizetype>(k)];
        // Pictures decoded only for this are let go again: one at a time in memory.
        const bool decoded = session.OriginalImages().at(static_cast<std::size_t>(i)).Picture != nullptr;
        try {
            SaveFileAtomically(dir.filePath(name), ExportedCurrentPng(session, i, fixColors));
            ++outcome.written;
            if (std::optional<ManifestEntry> entry = ManifestEntryOf(session, i, name))
                manifest.push_back(std::move(*entry));
        } catch (const GlyphError& e) {
            // The file is named; what is said of it is the system's reason where there is one.
            outcome.failures.append(name + QStringLiteral(": ") + (e.reason().isEmpty() ? e.message() : e.reason()));
        }
        if (!decoded)
            session.ForgetImagePicture(i);
        progress.Update(static_cast<qint64>(k) + 1, static_cast<qint64>(pictures.size()));
    }
    outcome.manifestFailure = WriteManifest(session, folder, manifest);
    if (!outcome.manifestFailure.isEmpty()) {
        host.Log(QLatin1String(kPackManifestName) + QStringLiteral(": ") + outcome.manifestFailure);
        outcome.Tell({NoticeKind::ManifestNotSaved, Tr("Save all images"),
                      Tr("The pack's manifest %1 could not be written: %2. Without it, an edited file is found "
                         "in another firmware by its name alone.")
                          .arg(QLatin1String(kPackManifestName), outcome.manifestFailure),
                      MessageIcon::Warning});
    }
    if (!outcome.failures.isEmpty()) {
        constexpr qsizetype kListed = 10;
        const auto count = static_cast<qint64>(pictures.size());
        QStringList lines{TrN("%1 of %2 image could not be saved:", "%1 of %2 images could not be saved:", count)
                              .arg(outcome.failures.size())
                              .arg(count)};
        lines += outcome.failures.mid(0, kListed);
        if (outcome.failures.size() > kListed)
            lines.append(Tr("...and %1 more; the log lists them all.").arg(outcome.failures.size() - kListed));
        for (const QString& failure : outcome.failures)
            host.Log(failure);
        outcome.Tell({NoticeKind::PicturesNotSaved, Tr("Save all images"), lines.join(QStringLiteral("\n\r")),
                      MessageIcon::Warning});
    }
    return outcome;
}

} // namespace glyphsmith
