// The commands on whole files of work: a firmware, a project or a patch opened by every
// route (the buttons, the recent-files menus, files dropped on the window or named on the
// command line), a project saved, the question before unsaved edits are lost, and the
// title that names the firmware open.
#include "MainWindow.h"

#include "CommandGate.h"
#include "FileFilters.h"
#include "FirmwareChoiceDialog.h"
#include "PicturePanes.h"
#include "RecentFilesMenu.h"
#include "WindowTexts.h"
#include "core/base/FileBytes.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/codec/Replacement.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QScopeGuard>
#include <QStringListModel>
#include <QUrl>

namespace glyphsmith::gui {

namespace {

bool HasSuffix(const QString& fileName, const char* suffix)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

} // namespace

void TfmMain::OpenFile(const QString& fileName)
{
    gate_->Run([this, fileName] { OpenFileByType(fileName); });
}

void TfmMain::OpenFileByType(const QString& fileName)
{
    if (HasSuffix(fileName, "imt"))
        LoadProjectFile(fileName);
    else if (HasSuffix(fileName, "vkp"))
        OpenPatchFile(fileName);
    else
        OpenFirmwareFile(fileName);
}

void TfmMain::OpenFiles(const QStringList& fileNames)
{
    gate_->Run([this, fileNames] {
        for (const QString& fileName : fileNames)
            OpenFileByType(fileName);
    });
}

void TfmMain::acOpenExecute()
{
    const std::optional<QString> file = fileDialogs_.ChooseFile(FileDialog::OpenFile, Tr(kFirmwareFilter));
    if (!file)
        return;
    OpenFirmwareFile(*file);
}

void TfmMain::OpenFirmwareFile(const QString& fileName)
{
    // A file that is not taken, refused or failed, says so once the busy state is over.
    bool adopted = false;
    const auto sayNotOpened = qScopeGuard([&] {
        if (!adopted)
            SetText(sbStatusPanel0, TrNoop("Not opened: %1"), {QFileInfo(fileName).fileName()});
        else if (session_.Options.UseNames && !session_.NamesMap && session_.NamesTableStart < 0
                 && QFileInfo::exists(NamesFileShown()))
            SayNamesNotFound();
    });
    // Reading, the question and taking it in are one piece of work.
    BusyScope busy(*this);
    std::optional<CheckedFirmware> firmware = session_.ReadFirmware(fileName);
    if (!firmware || !MayDiscardEdits())
        return;
    fileDialogs_.Remember(FileDialog::OpenFile, fileName);
    decodeFailures_.clear();
    // Taken in, even when its names then cannot be read.
    adopted = true;
    session_.AdoptFirmware(std::move(*firmware));
    fileDialogs_.FollowFirmwareFolder();
    if (session_.ImageCount() > 0)
        recentFirmware_->Add(fileName);
    if (imageRows_->rowCount() > 0) {
        SetCurrentRow(0);
        lbImagesClick();
    }
    // A filter of the firmware before (a text, a state no picture of a new one has yet) would
    // hide its pictures.
    ClearFilter();
    FitListToNames();
}

std::optional<QString> TfmMain::ChooseFileSaying(const char* text, FileDialog dialog, const QString& filter)
{
    const QString before = sbStatusPanel0->text();
    SetStatusText(0, Tr(text));
    std::optional<QString> chosen = fileDialogs_.ChooseFile(dialog, filter);
    if (!chosen)
        SetStatusText(0, before);
    return chosen;
}

void TfmMain::acSaveProjectExecute()
{
    const std::optional<QString> chosen
        = ChooseFileSaying(TrNoop("Saving project..."), FileDialog::SaveFile, Tr(kProjectFilter));
    if (!chosen)
        return;
    const QString target = WithExtension(*chosen, QStringLiteral(".imt"));
    if (!MayWrite(target))
        return;
    SaveProject(session_, target);
    recentProjects_->Add(target);
}

void TfmMain::acLoadProjectExecute()
{
    const std::optional<QString> file
        = ChooseFileSaying(TrNoop("Loading project..."), FileDialog::OpenFile, Tr(kProjectFilter));
    if (!file)
        return;
    LoadProjectFile(*file);
}

void TfmMain::LoadProjectFile(const QString& fileName)
{
    if (!MayDiscardEdits())
        return;
    const bool loaded = LoadProject(session_, fileName);
    fileDialogs_.FollowFirmwareFolder(); // it opens its firmware when none is open
    if (!loaded)
        return;
    recentProjects_->Add(fileName);
    if (imageRows_->rowCount() > 0)
        SetCurrentRow(0);
    lbImagesClick();
    lbImages->viewport()->update();
    FitListToNames();
}

void TfmMain::acOpenPatchExecute()
{
    const std::optional<QString> file = fileDialogs_.ChooseFile(FileDialog::OpenFile, Tr(kPatchFilter));
    if (!file)
        return;
    OpenPatchFile(*file);
}

bool TfmMain::OpenFirmwareForPatch(const QString& patch)
{
    QStringList recent;
    for (const QString& file : recentFirmware_->Files())
        if (QFileInfo(file).isFile())
            recent.append(file);
    QString firmware;
    if (!recent.isEmpty()) {
        FirmwareChoiceDialog choice(patch, recent, this);
        if (!dialogs_->Exec(choice))
            return false;
        firmware = choice.Chosen();
    }
    if (firmware.isEmpty()) {
        const std::optional<QString> chosen
            = ChooseFileSaying(TrNoop("Choose the firmware of the patch"), FileDialog::OpenFile, Tr(kFirmwareFilter));
        if (!chosen)
            return false;
        firmware = *chosen;
    }
    OpenFirmwareFile(firmware);
    return session_.FirmwareSize() > 0;
}

void TfmMain::OpenPatchFile(const QString& fileName)
{
    // A patch opened from the file manager: the firmware it is for is asked first.
    if (session_.FirmwareSize() == 0 && !OpenFirmwareForPatch(fileName))
        return;
    if (!MayDiscardEdits())
        return;
    if (OpenPatch(session_, fileName) != OpenPatchOutcome::Opened)
        return;
    SetText(sbStatusPanel0, TrNoop("Patch opened: %1"), {QFileInfo(fileName).fileName()});
    // As after an edit of one picture, the panels show a changed one: the current picture
    // when the patch changed it, else the first changed picture the list shows.
    const auto changed = [this](int row) {
        const int picture = RowToImageIndex(row);
        return picture >= 0 && session_.IsChanged(picture);
    };
    if (changed(-2))
        return;
    for (int row = 0; row < imageRows_->rowCount(); ++row)
        if (changed(row)) {
            SetCurrentRow(row);
            lbImages->scrollTo(imageRows_->index(row));
            lbImagesClick();
            return;
        }
}

bool TfmMain::MayDiscardEdits()
{
    if (!session_.HasUnsavedEdits())
        return true;
    switch (dialogs_->AskYesNoCancel(Tr("Unsaved changes"),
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

void TfmMain::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    if (!gate_->Run([this, &mayClose] { mayClose = MayDiscardEdits(); }) || !mayClose) {
        event->ignore();
        return;
    }
    WriteSettings();
    QMainWindow::closeEvent(event);
}

// Drops

std::optional<QString> TfmMain::DraggedFile(const QMimeData* dragged)
{
    if (!dragged || !dragged->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = dragged->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    return urls.constFirst().toLocalFile();
}

int TfmMain::PictureDropRow(const QPoint& position) const
{
    const QWidget* rows = lbImages->viewport();
    if (const QPoint inList = rows->mapFrom(this, position); rows->rect().contains(inList)) {
        const QModelIndex index = lbImages->indexAt(inList);
        return index.isValid() ? index.row() : -1;
    }
    if (panes_->OnReplacement(this, position) && lbImages->currentIndex().isValid())
        return lbImages->currentIndex().row();
    return -1;
}

std::optional<QString> TfmMain::DragRefusal(const QDropEvent* drag) const
{
    if (!DraggedFile(drag->mimeData()))
        return Tr("Drop one file at a time");
    if (!gate_->Idle())
        return Tr("A command is running: drop the file once it is over");
    // A file is copied from where it lies: a drag that could only move it is refused.
    if (!(drag->possibleActions() & Qt::CopyAction))
        return Tr("The file can only be moved from where it is dragged; Glyphsmith takes a copy");
    return std::nullopt;
}

std::optional<QString> TfmMain::DropRefusal(const QDropEvent* drop) const
{
    if (std::optional<QString> refusal = DragRefusal(drop))
        return refusal;
    if (!HasSuffix(*DraggedFile(drop->mimeData()), "png"))
        return std::nullopt;
    // A picture only where it can replace one.
    const int picture = RowToImageIndex(PictureDropRow(drop->position().toPoint()));
    if (picture < 0)
        return Tr("Drop a picture on a row of the list, or on the new image of the current picture, to replace it");
    if (const std::optional<Refusal> refusal
        = KindRefusal(session_.OriginalImages.at(static_cast<std::size_t>(picture)).Kind))
        return refusal->text;
    return std::nullopt;
}

void TfmMain::SayDropRefusal(const std::optional<QString>& refusal)
{
    // The status bar says why a drop would not be taken where the file is; over a place
    // that takes it, it shows again what it showed before the drag.
    if (refusal) {
        if (!dropRefusalShown_)
            statusBeforeDrag_ = sbStatusPanel0->text();
        dropRefusalShown_ = true;
        SetStatusText(0, *refusal);
    } else if (dropRefusalShown_) {
        dropRefusalShown_ = false;
        SetStatusText(0, statusBeforeDrag_);
    }
}

bool TfmMain::TakeDrag(QDropEvent* event, const std::optional<QString>& refusal)
{
    SayDropRefusal(refusal);
    if (refusal) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Any one local file is taken in, wherever the drag enters the window (at its edge, from
    // a file manager): where it may be dropped is decided as it moves.
    dropRefusalShown_ = false;
    TakeDrag(event, DragRefusal(event));
}

void TfmMain::dragMoveEvent(QDragMoveEvent* event) { TakeDrag(event, DropRefusal(event)); }

void TfmMain::dropEvent(QDropEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (!TakeDrag(event, DropRefusal(event)))
        return;
    dropRefusalShown_ = false;
    const QString file = *DraggedFile(event->mimeData());
    const int row = HasSuffix(file, "png") ? PictureDropRow(position) : -1;
    // The command runs once the drop is over: the program that dragged the file is not
    // kept waiting through its questions.
    QMetaObject::invokeMethod(
        this,
        [this, file, row] {
            if (row < 0) {
                OpenFile(file);
                return;
            }
            gate_->Run([this, file, row] {
                if (row >= imageRows_->rowCount())
                    return;
                SetCurrentRow(row);
                lbImagesClick();
                ReplaceImage(session_, RowToImageIndex(-2), file);
            });
        },
        Qt::QueuedConnection);
}

void TfmMain::UpdateTitle()
{
    QString title = ProgramTitle();
    if (session_.FirmwareSize() > 0)
        title += QStringLiteral(" - ") + QFileInfo(session_.FirmwareFileName).fileName();
    setWindowTitle(title);
}

} // namespace glyphsmith::gui
