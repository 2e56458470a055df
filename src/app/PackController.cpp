// Packs: every picture the filter shows written into a folder, and a folder's pictures
// replaced after a review of what it would do.
#include "PackController.h"

#include "CommandDialogs.h"
#include "CommandGate.h"
#include "FileDialogMemory.h"
#include "ListController.h"
#include "PackReviewDialog.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"
#include "core/commands/IconPack.h"
#include "core/editing/EditSession.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>

namespace glyphsmith::gui {

// The window is the QObject parent and deletes this controller. The session and the list are held
// by reference, so both have to outlive it.
PackController::PackController(const MainParts& parts, ListController& list)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
    , list_(list)
{
    acSaveAllImages
        = parts_.gate.NewAction("acSaveAllImages", TrNoop("Save all images..."), QString(),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { acSaveAllImagesExecute(); });
    acReplaceFromFolder = parts_.gate.NewAction("acReplaceFromFolder", TrNoop("Replace from folder..."), QString(),
                                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                                                [this] { acReplaceFromFolderExecute(); });
}

// One flag from the caller drives both commands, since neither has anything to work on without a
// firmware's pictures.
void PackController::UpdateCommandAvailability(bool pictures)
{
    for (QAction* action : {acSaveAllImages, acReplaceFromFolder})
        action->setEnabled(pictures);
}

// Exports in up to two passes: the first may not write over files, and a FilesExist refusal leads
// to a question and, on a yes, to a second pass that may.
void PackController::acSaveAllImagesExecute()
{
    // Taken before the folder is asked for, so a filter that shows nothing ends the command
    // without a dialog.
    const std::vector<int> pictures = list_.FilteredPictures();
    if (pictures.empty())
        return;
    const std::optional<QString> folder = parts_.files.ChoosePackFolder(Tr("Save all images"));
    if (!folder)
        return;
    BusyScope busy(parts_.busy);
    PackExportOutcome saved = ExportPack(session_, pictures, *folder, session_.Options.FixColors, false);
    // Files of those names in the folder are written over only when the user says so.
    if (saved.Refused(NoticeKind::FilesExist)) {
        if (!parts_.Ask(*saved.refusal, true))
            return;
        saved = ExportPack(session_, pictures, *folder, session_.Options.FixColors, true);
    }
    // Ended before the outcome is shown, so that the wait window is gone by then and the time
    // reported leaves out the reading of messages.
    busy.End();
    // A refusal of another kind than FilesExist does not return early: it reaches this line too,
    // as does whatever the second pass gave.
    parts_.Show(saved);
    // The count is passed twice: as a number it picks the singular or plural text, as a string it
    // fills %1.
    SetText(parts_.step, TrNNoop("%1 image saved in %2", "%1 images saved in %2"), saved.written,
            {QString::number(saved.written), QDir::toNativeSeparators(*folder)});
    if (saved.deletedLeftOut > 0)
        parts_.dialogs.ShowMessage(Tr("Save all images"),
                                   TrN("%1 deleted picture was left out: it holds no picture of its own.",
                                       "%1 deleted pictures were left out: they hold no pictures of their own.",
                                       saved.deletedLeftOut)
                                       .arg(saved.deletedLeftOut),
                                   MessageIcon::Information);
}

// Matches the folder's files to pictures, has the user review the result, then hands that same
// review to ReplaceFromPack, so what is carried out is what was shown.
void PackController::acReplaceFromFolderExecute()
{
    const std::optional<QString> folder = parts_.files.ChoosePackFolder(Tr("Replace from folder"));
    if (!folder)
        return;
    // Matching runs at most twice. With 3 files Gone the question comes once, and a yes drops this
    // review for a new one made with {true}; with none Gone the question is skipped.
    PackReview review = MatchPack(session_, *folder);
    // Files made for pictures this firmware does not show replace nothing, unless the user
    // lets their names choose.
    if (const int gone = review.Count(PackState::Gone);
        gone > 0
        && parts_.dialogs.AskYesNo(
            Tr("Originals not found"),
            TrN("%1 file was made for a picture that no picture of this firmware shows: it replaces "
                "nothing. Let it replace the pictures its name names instead?",
                "%1 files were made for pictures that no picture of this firmware shows: they replace "
                "nothing. Let them replace the pictures their names name instead?",
                gone)
                .arg(gone),
            MessageIcon::Question, false))
        review = MatchPack(session_, *folder, {true});
    // The budget is a temporary that ends with this statement; the dialog reads it in its
    // constructor and keeps no reference to it.
    PackReviewDialog dialog(
        session_, review, EstimatePackBudget(session_, review), list_.ThumbnailSize(),
        [this](int index) { return list_.Pictures().PictureAsItStands(index); }, parts_.window);
    if (!parts_.dialogs.Exec(dialog))
        return;
    // A batch: its progress and Stop button in the status bar, the list drawn as it goes.
    parts_.gate.BeginBatch();
    // Runs on each way out from here, and last: locals are destroyed in reverse order, so the
    // batch is still open while the changes and the message below are shown.
    const auto endBatch = qScopeGuard([this] { parts_.gate.EndBatch(); });
    BusyScope busy(parts_.busy);
    const PackReplaceSummary summary = ReplaceFromPack(session_, review);
    busy.End();
    parts_.showChanges();
    parts_.dialogs.ShowMessage(summary.said->caption, summary.said->text, summary.said->icon);
}

} // namespace glyphsmith::gui
