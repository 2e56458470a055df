// Patches: the VKP patch of the edits made and shown, the restore patch, a patch opened as
// edits, and a patch of another firmware ported.
#include "PatchController.h"

#include "CommandDialogs.h"
#include "CommandGate.h"
#include "FileDialogMemory.h"
#include "FileFilters.h"
#include "FirmwareChoiceDialog.h"
#include "ListController.h"
#include "PatchMadeDialog.h"
#include "ProjectController.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/FileBytes.h"
#include "core/base/FileTypes.h"
#include "core/base/NullHost.h"
#include "core/base/Translation.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/PatchPreview.h"
#include "core/commands/PortPatch.h"
#include "core/editing/EditSession.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QToolBar>

namespace glyphsmith::gui {

namespace {

// Why a patch was not ported, as its box says it; empty when it was.
QString NotPortedText(const PortOutcome& outcome)
{
    // DoesNotMatch shares the empty answer with Ported because acPortPatchExecute has already put
    // that case to the user before it asks for a text here.
    switch (outcome.verdict) {
    case PortVerdict::NoDataLines: return Tr("The patch holds no data lines.");
    case PortVerdict::AlreadyHeld:
        return Tr("The firmware chosen already holds the patch: choose the firmware it was made for.");
    case PortVerdict::NoPictureChanged: return Tr("The patch changes no picture of the firmware chosen.");
    case PortVerdict::DoesNotMatch:
    case PortVerdict::Ported: break;
    }
    return {};
}

} // namespace

// The window is the QObject parent and so deletes this controller. The session, list and project
// are held by reference and must outlive it.
PatchController::PatchController(const MainParts& parts, ListController& list, ProjectController& project)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
    , list_(list)
    , project_(project)
{
    // The actions call back through a captured this, so they must not be triggered once the
    // controller is gone.
    acOpenPatch = parts_.gate.NewAction("acOpenPatch", TrNoop("Open patch..."), QStringLiteral("open-patch"),
                                        QKeySequence(), [this] { acOpenPatchExecute(); });
    acPortPatch = parts_.gate.NewAction("acPortPatch", TrNoop("Port a patch from another firmware..."), QString(),
                                        QKeySequence(), [this] { acPortPatchExecute(); });
    acMakeVKP = parts_.gate.NewAction("acMakeVKP", TrNoop("Make .vkp patch"), QStringLiteral("make-vkp"),
                                      QKeySequence(Qt::CTRL | Qt::Key_P), [this] { acMakeVKPExecute(); });
    // Only a toggle is connected, so the state the box starts with reaches the session when
    // SyncOptions is called directly.
    cbAllGraphicsInVKP = NewCheckBox("cbAllGraphicsInVKP", TrNoop("Include all graphics in VKP"), false, parts_.window);
    connect(cbAllGraphicsInVKP, &QCheckBox::toggled, this, &PatchController::SyncOptions);
}

// The restore button is not among the actions that UpdateCommandAvailability switches. Its click
// handler checks for original pictures instead.
void PatchController::AddDeveloperTools(QToolBar* bar)
{
    AddToolButton(bar, "btRestoreGraphicsVKP", TrNoop("Restore graphics patch"), parts_.gate,
                  [this] { btRestoreGraphicsVKPClick(); });
}

// The value goes one way, from the box to the session: an option set elsewhere is overwritten at
// the next toggle.
void PatchController::SyncOptions() { session_.Options.AllGraphicsInVkp = cbAllGraphicsInVKP->isChecked(); }

// This governs the commands alone. A patch that reaches OpenPatchFile by another route is still
// taken with no firmware open, and its firmware is asked for there.
void PatchController::UpdateCommandAvailability(bool pictures)
{
    for (QAction* action : {acMakeVKP, acOpenPatch, acPortPatch})
        action->setEnabled(pictures);
}

// The patch lines are prepared before any question, so nobody picks a version and a file for a
// patch that cannot be made. Each later step can still end the command, and WriteVkpPatch comes
// last, when all the answers are in.
void PatchController::acMakeVKPExecute()
{
    BusyScope busy(parts_.busy);
    const PreparedPatch prepared = PreparePatch(session_);
    // Without lines, prepared carries what there is to tell the user. This test also guards the
    // dereference of prepared.lines further down.
    if (!prepared.lines) {
        busy.End();
        parts_.Show(prepared);
        return;
    }
    const std::optional<QString> version = FirmwareVersion();
    if (!version)
        return;
    // The patch is named after the firmware it is made for.
    parts_.files.Propose(FileDialog::SaveFile,
                         QFileInfo(session_.FirmwareFileName()).completeBaseName() + ExtensionOf(FileType::Patch));
    // The name has to be proposed before this call, which opens the save dialog it is meant for.
    // completeBaseName drops only the last suffix, so firmware main_2.5.bin proposes main_2.5 plus
    // the patch extension.
    const std::optional<QString> target = PatchTarget();
    if (!target)
        return;
    // A very large preview is made only when the user says so.
    bool largePreview = true;
    // No question means the preview is not too large, and largePreview stays true. Answering no
    // does not cancel the patch: it only passes false on to WriteVkpPatch.
    if (const std::optional<QString> question = LargePreviewQuestion(session_))
        largePreview = parts_.dialogs.AskYesNo(Tr("Too big preview"), *question, MessageIcon::Warning, true);
    const PatchMade made = WriteVkpPatch(session_, *prepared.lines, {*version, *target, largePreview});
    busy.End();
    // Stopping here keeps the status bar from announcing a patch that was not written.
    if (!parts_.Show(made))
        return;
    // The log has the details; the status bar keeps what was made in sight, and the preview
    // written beside it is shown at once.
    SetText(parts_.step, TrNoop("Patch written and verified: %1"), {QFileInfo(made.vkpFile).fileName()});
    ShowPatchMade(made.vkpFile, made.previewFile);
}

// The dialog lives on the stack, so Exec must not return before the user has closed it.
void PatchController::ShowPatchMade(const QString& vkpFile, const QString& previewFile)
{
    TfmPatchMade made(vkpFile, previewFile, parts_.window);
    parts_.dialogs.Exec(made);
}

// A guess is used at once without being shown. No value means that no version was given, and both
// callers then stop without writing.
std::optional<QString> PatchController::FirmwareVersion()
{
    // Guessed from the file name, else asked.
    if (std::optional<QString> guessed = GuessFirmwareVersion(session_.FirmwareFileName()))
        return guessed;
    return parts_.dialogs.InputText(Tr("Enter version"), Tr("Unable to guess firmware version\n\rPlease enter it"),
                                    QFileInfo(session_.FirmwareFileName()).fileName());
}

std::optional<QString> PatchController::PatchTarget()
{
    const std::optional<QString> chosen = parts_.files.ChooseFile(FileDialog::SaveFile, Tr(kVkpFilter));
    if (!chosen)
        return std::nullopt;
    // The name is completed before the overwrite question, so the question concerns the very file
    // that will be written, not the name as typed.
    const QString target = NamedAs(*chosen, FileType::Patch);
    if (!parts_.dialogs.MayOverwrite(target))
        return std::nullopt;
    return target;
}

void PatchController::btRestoreGraphicsVKPClick()
{
    // The restore patch is built from the original pictures, so with none there is nothing to
    // write and the click does nothing.
    if (session_.OriginalImages().empty())
        return;
    BusyScope busy(parts_.busy);
    const std::optional<QString> version = FirmwareVersion();
    if (!version)
        return;
    // Version 2.5 proposes restore_2.5, and PatchTarget then passes the name chosen through
    // NamedAs.
    parts_.files.Propose(FileDialog::SaveFile, QStringLiteral("restore_") + *version);
    if (const std::optional<QString> target = PatchTarget())
        MakeRestorePatch(session_, *version, *target);
}

void PatchController::acOpenPatchExecute()
{
    const std::optional<QString> file = parts_.files.ChooseFile(FileDialog::OpenFile, Tr(kPatchFilter));
    if (!file)
        return;
    OpenPatchFile(*file);
}

// Recent firmware is offered first, and the file dialog opens when there is none or when the
// choice comes back empty. Cancelling either dialog returns false and leaves the session as it
// was.
bool PatchController::OpenFirmwareForPatch(const QString& patch)
{
    QStringList recent;
    // Recent files that have since been moved or deleted are left out, so each one offered existed
    // a moment ago.
    for (const QString& file : project_.RecentFirmware())
        if (QFileInfo(file).isFile())
            recent.append(file);
    QString firmware;
    if (!recent.isEmpty()) {
        FirmwareChoiceDialog choice(patch, recent, parts_.window);
        if (!parts_.dialogs.Exec(choice))
            return false;
        firmware = choice.Chosen();
    }
    if (firmware.isEmpty()) {
        const std::optional<QString> chosen = parts_.ChooseFileSaying(TrNoop("Choose the firmware of the patch"),
                                                                      FileDialog::OpenFile, Tr(kFirmwareFilter));
        if (!chosen)
            return false;
        firmware = *chosen;
    }
    project_.OpenFirmwareFile(firmware);
    // OpenFirmwareFile's own result is not used: the session's size tells whether a firmware is
    // now open, which is the same test OpenPatchFile makes.
    return session_.FirmwareSize() > 0;
}

void PatchController::OpenPatchFile(const QString& fileName)
{
    // A patch opened from the file manager: the firmware it is for is asked first.
    if (session_.FirmwareSize() == 0 && !OpenFirmwareForPatch(fileName))
        return;
    // Asked before OpenPatch, because the patch's pictures take the place of the current edits.
    if (!project_.MayDiscardEdits())
        return;
    BusyScope busy(parts_.busy);
    // The first try runs without the flag that accepts differing lines. Only a PatchMismatch
    // refusal leads to a question and a second try with the flag set. Any other refusal goes
    // straight to Show.
    Outcome opened = OpenPatch(session_, fileName);
    // Lines whose old bytes differ: opened only when the user says so.
    if (opened.Refused(NoticeKind::PatchMismatch)) {
        if (!parts_.Ask(*opened.refusal, false))
            return;
        opened = OpenPatch(session_, fileName, true);
    }
    busy.End();
    if (!parts_.Show(opened))
        return;
    SetText(parts_.step, TrNoop("Patch opened: %1"), {QFileInfo(fileName).fileName()});
    // As after an edit of one picture, the panels show a changed one.
    list_.ShowAChangedPicture();
}

// Two sessions take part: the patch is read against the firmware it was made for, held in a
// temporary session, and its edits are carried into the session the window shows. Both files are
// chosen and that firmware is opened before the shown session is touched.
void PatchController::acPortPatchExecute()
{
    if (session_.ImageCount() == 0 || !project_.MayDiscardEdits())
        return;
    const std::optional<QString> firmware = parts_.ChooseFileSaying(
        TrNoop("Choose the firmware the patch was made for"), FileDialog::OpenFile, Tr(kFirmwareFilter));
    if (!firmware)
        return;
    const std::optional<QString> patch
        = parts_.ChooseFileSaying(TrNoop("Choose the patch to port"), FileDialog::OpenFile, Tr(kPatchFilter));
    if (!patch)
        return;

    // The patch's firmware in an editing state of its own, which the window does not show.
    NullHost fromHost;
    // Declared after its host, so it is destroyed before it. Both last until the report is made,
    // since ReportLines and SummaryText still read from this session.
    EditSession from(fromHost);
    // The naming options are set before OpenFirmware so that both firmwares are opened under the
    // same naming settings.
    from.Options.UseNames = session_.Options.UseNames;
    from.Options.NamesFile = session_.Options.NamesFile;
    {
        // The inner block limits the busy state to opening the firmware. The batch begun below has
        // its own way of showing progress.
        BusyScope busy(parts_.busy);
        const Outcome opened = from.OpenFirmware(*firmware);
        busy.End();
        if (!parts_.Show(opened))
            return;
    }
    const QByteArray bytes = ReadFileBytes(*patch, InputKind::VkpPatch, session_.host());
    // A batch: its progress and Stop button in the status bar, the list drawn as it goes.
    parts_.gate.BeginBatch();
    // The guard ends the batch on each way out, including a refused mismatch and a patch with
    // nothing to port. A return added below needs no EndBatch of its own.
    const auto endBatch = qScopeGuard([this] { parts_.gate.EndBatch(); });
    PortOutcome outcome = PortPatch(from, bytes, session_);
    // The first run does not force the port. On a mismatch the same bytes are run again with the
    // flag set, but only after the user agrees, and that second outcome replaces the first for
    // everything below.
    if (outcome.verdict == PortVerdict::DoesNotMatch) {
        // The count is given twice: TrN picks the singular or plural sentence with it, and arg
        // puts it in place of %1.
        QString text
            = TrN("The patch does not match the firmware it was made for: %1 line differs.",
                  "The patch does not match the firmware it was made for: %1 lines differ.", outcome.mismatchedLines)
                  .arg(outcome.mismatchedLines);
        text += QStringLiteral("\n\r") + Tr("Port it anyway?");
        if (!parts_.dialogs.AskYesNo(Tr("Patch does not match"), text, MessageIcon::Warning, false))
            return;
        outcome = PortPatch(from, bytes, session_, {true});
    }
    if (const QString notPorted = NotPortedText(outcome); !notPorted.isEmpty()) {
        parts_.dialogs.ShowMessage(Tr("Nothing to port"), notPorted, MessageIcon::Information);
        return;
    }
    // Both names go into one arg call, which replaces them in a single pass, so a file name that
    // itself contains %2 is not altered. The log gets the full report, while the box below is
    // given kListedProblems as its limit.
    session_.host().Log(QStringLiteral("Port of %1 from %2:").arg(*patch, *firmware));
    for (const QString& line : outcome.ReportLines(from, session_))
        session_.host().Log(line);
    parts_.dialogs.ShowMessage(Tr("Port a patch"), outcome.SummaryText(from, session_, kListedProblems),
                               outcome.DoneInPart() ? MessageIcon::Warning : MessageIcon::Information);
    // The plural follows the total, not the number carried: 1 carried of 3 reads "1 of 3 edits".
    SetText(parts_.step, TrNNoop("Patch ported: %1 of %2 edit carried", "Patch ported: %1 of %2 edits carried"),
            static_cast<qint64>(outcome.edits.size()),
            {QString::number(outcome.Carried()), QString::number(outcome.edits.size())});
}

} // namespace glyphsmith::gui
