// Writing pictures as a pack: one file for each, named so that the pack matches back.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "Export.h"
#include "IconPack.h"
#include "PackFileNames.h"

#include <QDir>

#include <algorithm>

namespace glyphsmith {

PackExportOutcome ExportPack(EditSession& session, const std::vector<int>& requested, const QString& folder,
                             bool fixColors, bool overwrite)
{
    Host& host = session.host();
    PackExportOutcome outcome;
    // A deleted picture's entry is the shared empty one: there is nothing of it to write.
    std::vector<int> pictures;
    for (const int i : requested)
        if (!session.IsChanged(i) || !session.WorkingImages.at(static_cast<std::size_t>(i)).Deleted)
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
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const int i = pictures[k];
        const QString& name = names[static_cast<qsizetype>(k)];
        // Pictures decoded only for this are let go again: one at a time in memory.
        const bool decoded = session.OriginalImages.at(static_cast<std::size_t>(i)).Picture != nullptr;
        try {
            SaveFileAtomically(dir.filePath(name), ExportedCurrentPng(session, i, fixColors));
            ++outcome.written;
        } catch (const GlyphError& e) {
            // The file is named; what is said of it is the system's reason where there is one.
            outcome.failures.append(name + QStringLiteral(": ") + (e.reason().isEmpty() ? e.message() : e.reason()));
        }
        if (!decoded)
            session.ForgetImagePicture(i);
        progress.Update(static_cast<qint64>(k) + 1, static_cast<qint64>(pictures.size()));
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
