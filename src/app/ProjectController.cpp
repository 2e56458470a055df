// The files of work: a firmware opened, a project saved and loaded, the recent files of
// each, and the question before unsaved edits are lost.
#include "ProjectController.h"

#include "CommandDialogs.h"
#include "CommandGate.h"
#include "FileDialogMemory.h"
#include "FileFilters.h"
#include "ListController.h"
#include "NamesController.h"
#include "RecentFilesMenu.h"
#include "WindowTexts.h"
#include "core/base/FileTypes.h"
#include "core/base/Translation.h"
#include "core/commands/ProjectCommands.h"
#include "core/editing/EditSession.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>

namespace glyphsmith::gui {

namespace {

constexpr const char* kOpenHint = TrNoop("Open RAW file");

} // namespace

ProjectController::ProjectController(const MainParts& parts, ListController& list, NamesController& names)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
    , list_(list)
    , names_(names)
{
    acOpen = parts_.gate.NewAction("acOpen", kOpenHint, QStringLiteral("open"), QKeySequence(Qt::CTRL | Qt::Key_O),
                                   [this] { acOpenExecute(); });
    acLoadProject = parts_.gate.NewAction("acLoadProject", TrNoop("Load project"), QStringLiteral("load-project"),
                                          QKeySequence(Qt::CTRL | Qt::Key_L), [this] { acLoadProjectExecute(); });
    acSaveProject = parts_.gate.NewAction("acSaveProject", TrNoop("Save project"), QStringLiteral("save-project"),
                                          QKeySequence(Qt::CTRL | Qt::Key_J), [this] { acSaveProjectExecute(); });
    // While a command runs, the open button stops it where it can stop.
    parts_.gate.SetStopAction(acOpen, kOpenHint);
}

void ProjectController::CreateRecentMenus(QToolButton* openButton, QToolButton* loadButton)
{
    recentFirmware_ = new RecentFilesMenu(openButton, "pmRecentFirmware", QStringLiteral("RecentFirmware"), parts_.gate,
                                          parts_.dialogs, [this](const QString& file) { OpenFirmwareFile(file); });
    recentProjects_ = new RecentFilesMenu(loadButton, "pmRecentProjects", QStringLiteral("RecentProjects"), parts_.gate,
                                          parts_.dialogs, [this](const QString& file) { LoadProjectFile(file); });
}

const QStringList& ProjectController::RecentFirmware() const { return recentFirmware_->Files(); }

void ProjectController::ReadSettings(const QSettings& settings)
{
    recentFirmware_->Read(settings);
    recentProjects_->Read(settings);
}

void ProjectController::UpdateCommandAvailability(bool pictures) { acSaveProject->setEnabled(pictures); }

void ProjectController::acOpenExecute()
{
    const std::optional<QString> file = parts_.files.ChooseFile(FileDialog::OpenFile, Tr(kFirmwareFilter));
    if (!file)
        return;
    OpenFirmwareFile(*file);
}

void ProjectController::OpenFirmwareFile(const QString& fileName)
{
    // A file that is not taken, refused or failed, says so once the busy state is over.
    bool adopted = false;
    const auto sayNotOpened = qScopeGuard([&] {
        if (!adopted)
            SetText(parts_.step, TrNoop("Not opened: %1"), {QFileInfo(fileName).fileName()});
        else
            names_.SayWhenNotFound();
    });
    // Reading, the question and taking it in are one piece of work.
    BusyScope busy(parts_.busy);
    FirmwareRead read = session_.ReadFirmware(fileName);
    if (read.refusal) {
        busy.End();
        parts_.Show(Outcome{false, std::move(read.refusal), {}});
        return;
    }
    if (!MayDiscardEdits())
        return;
    parts_.files.Remember(FileDialog::OpenFile, fileName);
    // Taken in, even when its names then cannot be read.
    adopted = true;
    session_.AdoptFirmware(std::move(*read.firmware));
    parts_.showChanges();
    parts_.files.FollowFirmwareFolder();
    if (session_.ImageCount() > 0)
        recentFirmware_->Add(fileName);
    if (list_.RowCount() > 0) {
        list_.SetCurrentRow(0);
        list_.lbImagesClick();
    }
    // A filter of the firmware before (a text, a state no picture of a new one has yet) would
    // hide its pictures.
    list_.ClearFilter();
    list_.AskForWidth();
}

void ProjectController::acSaveProjectExecute()
{
    const std::optional<QString> chosen
        = parts_.ChooseFileSaying(TrNoop("Saving project..."), FileDialog::SaveFile, Tr(kProjectFilter));
    if (!chosen)
        return;
    const QString target = NamedAs(*chosen, FileType::Project);
    if (!parts_.dialogs.MayOverwrite(target))
        return;
    BusyScope busy(parts_.busy);
    SaveProject(session_, target);
    recentProjects_->Add(target);
}

void ProjectController::acLoadProjectExecute()
{
    const std::optional<QString> file
        = parts_.ChooseFileSaying(TrNoop("Loading project..."), FileDialog::OpenFile, Tr(kProjectFilter));
    if (!file)
        return;
    LoadProjectFile(*file);
}

void ProjectController::LoadProjectFile(const QString& fileName)
{
    if (!MayDiscardEdits())
        return;
    BusyScope busy(parts_.busy);
    // A project of the buggy version, or one for another firmware, is loaded when the user
    // says so.
    ProjectLoading answers;
    ProjectLoadOutcome loaded = LoadProject(session_, fileName, answers);
    while (loaded.Refused(NoticeKind::ProjectOldVersion) || loaded.Refused(NoticeKind::ProjectOtherFirmware)) {
        if (!parts_.Ask(*loaded.refusal, false))
            return;
        (loaded.Refused(NoticeKind::ProjectOldVersion) ? answers.oldVersion : answers.otherFirmware) = true;
        loaded = LoadProject(session_, fileName, answers);
    }
    parts_.showChanges();
    parts_.files.FollowFirmwareFolder(); // it opens its firmware when none is open
    busy.End();
    if (!parts_.Show(loaded))
        return;
    recentProjects_->Add(fileName);
    if (list_.RowCount() > 0)
        list_.SetCurrentRow(0);
    list_.lbImagesClick();
    list_.Repaint();
    list_.AskForWidth();
}

bool ProjectController::MayDiscardEdits()
{
    if (!session_.HasUnsavedEdits())
        return true;
    switch (parts_.dialogs.AskYesNoCancel(Tr("Unsaved changes"),
                                          Tr("The changes to the pictures are not saved. Save a project first?"),
                                          MessageIcon::Question)) {
    case Answer::Yes:
        acSaveProjectExecute();
        return !session_.HasUnsavedEdits(); // the save was cancelled or refused: stay
    case Answer::No: return true;
    case Answer::Cancel: break;
    }
    return false;
}

} // namespace glyphsmith::gui
