// What a desktop user expects of the main window beyond its buttons: files opened by their
// type (dropped, named on the command line, or chosen from the recent-file menus), patches
// opened as edits, the question before unsaved edits are lost, pictures dropped on rows,
// and the rows' menu.
#include "MainWindow.h"

#include "Application.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/ReplaceCommand.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStringListModel>
#include <QToolButton>
#include <QUrl>

namespace glyphsmith::gui {

namespace {

// The suffix is what follows the last dot, in either case of letters: "a.b.PNG" matches "png". It
// is passed without its dot.
bool HasSuffix(const QString& fileName, const char* suffix)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

} // namespace

// The entry point for callers outside a command. Code already running inside one calls
// OpenFileByType directly, as OpenFiles does.
void TfmMain::OpenFile(const QString& fileName)
{
    RunCommand([this, fileName] { OpenFileByType(fileName); });
}

// Whatever is neither a project nor a patch is taken for firmware, a name without a suffix
// included.
void TfmMain::OpenFileByType(const QString& fileName)
{
    if (HasSuffix(fileName, "imt"))
        LoadProjectFile(fileName);
    else if (HasSuffix(fileName, "vkp"))
        OpenPatchFile(fileName);
    else
        OpenFirmwareFile(fileName);
}

// The whole list runs as one command, in the order given, so firmware named before a patch is
// opened before it.
void TfmMain::OpenFiles(const QStringList& fileNames)
{
    RunCommand([this, fileNames] {
        for (const QString& fileName : fileNames)
            OpenFileByType(fileName);
    });
}

void TfmMain::OpenPatchFile(const QString& fileName)
{
    // The question comes before the patch is read; a refusal leaves the session and the panels as
    // they are.
    if (!MayDiscardEdits())
        return;
    if (OpenPatch(session_, fileName) != OpenPatchOutcome::Opened)
        return;
    SetText(sbStatusPanel0, TrNoop("Patch opened: %1"), {QFileInfo(fileName).fileName()});
    // As after an edit of one picture, the panels show a changed one: the current picture
    // when the patch changed it, else the first changed picture the list shows.
    const auto changed = [this](int row) {
        const int picture = RowToImageIndex(row);
        // The sign is tested first, so a row without a picture never reaches IsChanged.
        return picture >= 0 && session_.IsChanged(picture);
    };
    if (changed(-2))
        return;
    // If the filter hides every changed picture, the loop finds nothing and the current row stays.
    for (int row = 0; row < imageRows_->rowCount(); ++row)
        if (changed(row)) {
            SetCurrentRow(row);
            lbImages->scrollTo(imageRows_->index(row));
            // The click handler takes no row, so the row must be made current before it is called.
            lbImagesClick();
            return;
        }
}

// True tells the caller to go on. Answering No also gives true but leaves the edits in place; it
// is the caller's next step that drops them.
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
    // The window closes only if the command ran and its answer was yes. Since mayClose starts as
    // false, a command that could not run keeps the window open, and the settings are written only
    // once closing is decided.
    if (!RunCommand([this, &mayClose] { mayClose = MayDiscardEdits(); }) || !mayClose) {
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
    // Exactly one local file counts; several files at once, or a web address, give nothing.
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    return urls.constFirst().toLocalFile();
}

// Takes a position in the window's coordinates and gives the list row a picture would go to, or -1
// for none.
int TfmMain::PictureDropRow(const QPoint& position) const
{
    const QWidget* rows = lbImages->viewport();
    // Inside the list the row under the mouse decides alone: the empty space below the last row
    // gives -1, even if there is a current row.
    if (const QPoint inList = rows->mapFrom(this, position); rows->rect().contains(inList)) {
        const QModelIndex index = lbImages->indexAt(inList);
        return index.isValid() ? index.row() : -1;
    }
    // The preview stands for the current row, so a drop there needs one.
    if (gbPreview->rect().contains(gbPreview->mapFrom(this, position)) && lbImages->currentIndex().isValid())
        return lbImages->currentIndex().row();
    return -1;
}

bool TfmMain::AcceptsDrop(const QMimeData* dragged, const QPoint& position) const
{
    const std::optional<QString> file = DraggedFile(dragged);
    if (!file || busy_ || commandRunning_)
        return false;
    // A PNG needs a row to go to; files of other types are welcome anywhere in the window.
    return !HasSuffix(*file, "png") || PictureDropRow(position) >= 0;
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Where a picture may go is decided as the drag moves.
    if (DraggedFile(event->mimeData()) && !busy_ && !commandRunning_)
        event->acceptProposedAction();
}

void TfmMain::dragMoveEvent(QDragMoveEvent* event)
{
    // Judged afresh at each move: a PNG refused over empty space is accepted again once it is over
    // a row.
    if (AcceptsDrop(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfmMain::dropEvent(QDropEvent* event)
{
    const QPoint position = event->position().toPoint();
    // Asked once more at the drop, as the window may have become busy since the last move.
    if (!AcceptsDrop(event->mimeData(), position)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // AcceptsDrop has just established that there is a file. Its name and row are copied, because
    // the event and its data do not outlive this handler.
    const QString file = *DraggedFile(event->mimeData());
    // From here on -1 means "open by type". A PNG cannot have it, since AcceptsDrop demanded a
    // row.
    const int row = HasSuffix(file, "png") ? PictureDropRow(position) : -1;
    // The command runs once the drop is over: the program that dragged the file is not
    // kept waiting through its questions.
    QMetaObject::invokeMethod(
        this,
        [this, file, row] {
            if (row < 0) {
                // OpenFile starts a command of its own, which is why this branch stays outside the
                // RunCommand below.
                OpenFile(file);
                return;
            }
            RunCommand([this, file, row] {
                // The list may have become shorter between the drop and this queued call.
                if (row >= imageRows_->rowCount())
                    return;
                // The row is made current first, so that -2 below resolves to the picture it
                // holds.
                SetCurrentRow(row);
                lbImagesClick();
                ReplaceImage(session_, RowToImageIndex(-2), file);
            });
        },
        Qt::QueuedConnection);
}

// Recent files

void TfmMain::CreateRecentMenus()
{
    // Each tuple ties a button to its menu's name, its list of files and the method that opens an
    // entry.
    for (const auto& [button, name, recent, open] :
         {std::tuple{btOpenFw, "pmRecentFirmware", &recentFirmware_, &TfmMain::OpenFirmwareFile},
          std::tuple{btLoadProject, "pmRecentProjects", &recentProjects_, &TfmMain::LoadProjectFile}}) {
        auto* menu = new QMenu(button);
        menu->setObjectName(QLatin1String(name));
        menu->setToolTipsVisible(true);
        // Filled each time it is about to show, so the menu follows the list without being told of
        // changes. The captures copy the two pointers, as the tuples are gone once the loop ends.
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu, recent = recent, open = open] { FillRecentMenu(menu, *recent, open); });
        button->setMenu(menu);
        // The button's main part keeps its own click; only the arrow beside it opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TfmMain::FillRecentMenu(QMenu* menu, RecentFiles& recent, void (TfmMain::*open)(const QString&))
{
    menu->clear();
    if (recent.Files().isEmpty()) {
        // A disabled entry says why the menu is empty.
        menu->addAction(Tr("No recent files"))->setEnabled(false);
        return;
    }
    for (const QString& file : recent.Files()) {
        QString shown = QDir::toNativeSeparators(file);
        // A single ampersand would mark a shortcut key, so it is doubled: "R&D.bin" is set as
        // "R&&D.bin" and shows as "R&D.bin". The path to open comes from the unchanged file name,
        // not from this text.
        QAction* entry = menu->addAction(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setData(file);
        // The file name is captured by value, since the loop's reference ends with this call. The
        // list is captured by reference and must live as long as the entry.
        connect(entry, &QAction::triggered, this, [this, file, &recent, open] {
            RunCommand([this, file, &recent, open] { OpenRecent(file, recent, open); });
        });
    }
}

void TfmMain::OpenRecent(const QString& fileName, RecentFiles& recent, void (TfmMain::*open)(const QString&))
{
    if (!QFileInfo::exists(fileName)) {
        // The shortened list is stored before the message appears, so the entry is gone however
        // long the message stays open.
        recent.Remove(fileName);
        StoreRecentFiles();
        ShowMessage(
            Tr("File not found"),
            Tr("The file is no longer there and leaves the list:\n\r%1").arg(QDir::toNativeSeparators(fileName)),
            MessageIcon::Warning);
        return;
    }
    (this->*open)(fileName);
}

// The folder commands

void TfmMain::CreateFolderMenus()
{
    for (const auto& [button, name, single, folder] :
         {std::tuple{btSaveImg, "pmSaveImage", acSaveImg, acSaveAllImages},
          std::tuple{btReplaceImg, "pmReplaceImage", acReplaceImg, acReplaceFromFolder}}) {
        auto* menu = new QMenu(button);
        menu->setObjectName(QLatin1String(name));
        // The menu holds the window's own actions rather than copies, so their captions and
        // enabled states need no syncing.
        menu->addAction(single);
        menu->addAction(folder);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// The rows' menu

void TfmMain::CreateRowMenu()
{
    pmImages = new QMenu(this);
    pmImages->setObjectName(QStringLiteral("pmImages"));
    // The entries belong to the window, which shows their captions in the language chosen.
    const auto entry = [this](const char* name, const char* caption, QAction* command) {
        auto* item = new QAction(this);
        item->setObjectName(QLatin1String(name));
        SetText(item, caption);
        // The signal reports later changes only, so the state at creation is copied here.
        item->setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, item, &QAction::setEnabled);
        // The entry only passes its trigger on, so the work stays with the command's own action.
        connect(item, &QAction::triggered, command, &QAction::trigger);
        pmImages->addAction(item);
    };
    entry("miSaveImage", TrNoop("Save image..."), acSaveImg);
    entry("miReplaceImage", TrNoop("Replace..."), acReplaceImg);
    entry("miDeleteImage", TrNoop("Delete"), acDeleteImg);
    entry("miRestoreOriginal", TrNoop("Restore original"), acRestoreOriginal);
    pmImages->addSeparator();
    entry("miCopyId", TrNoop("Copy id"), acCopyId);
    entry("miCopyReadableName", TrNoop("Copy readable name"), acCopyReadableName);
    pmImages->addSeparator();
    entry("miSaveAllImages", TrNoop("Save all images..."), acSaveAllImages);
    entry("miReplaceFromFolder", TrNoop("Replace from folder..."), acReplaceFromFolder);

    lbImages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbImages, &QWidget::customContextMenuRequested, this, &TfmMain::lbImagesContextPopup);
}

// The position is in the coordinates of the list's viewport, which is also what indexAt and
// visualRect use.
void TfmMain::lbImagesContextPopup(const QPoint& position)
{
    if (busy_ || commandRunning_)
        return;
    QModelIndex index = lbImages->indexAt(position);
    if (!index.isValid())
        index = lbImages->currentIndex(); // the menu key
    if (!index.isValid())
        return;
    // The row under the mouse is the one the commands act on; a selection it belongs to stays.
    const bool selected = lbImages->selectionModel()->isSelected(index);
    // With rows 2 to 4 selected, a right click on row 3 keeps all three and makes 3 current, so
    // Delete takes all three. A click on row 7 selects that row alone.
    lbImages->selectionModel()->setCurrentIndex(index, selected ? QItemSelectionModel::NoUpdate
                                                                : QItemSelectionModel::ClearAndSelect);
    // The menu opens at the mouse when that lies on the row, otherwise at the row's centre, as
    // when the current row stood in.
    pmImages->popup(lbImages->viewport()->mapToGlobal(
        lbImages->visualRect(index).contains(position) ? position : lbImages->visualRect(index).center()));
}

// Title and folders

void TfmMain::UpdateTitle()
{
    QString title = ProgramTitle();
    if (session_.FirmwareSize() > 0)
        title += QStringLiteral(" - ") + QFileInfo(session_.FirmwareFileName).fileName();
    setWindowTitle(title);
}

// Points the save dialog at the firmware's folder until a save folder has been chosen; without
// firmware nothing changes.
void TfmMain::FollowFirmwareFolder()
{
    if (saveFolderChosen_ || session_.FirmwareSize() <= 0)
        return;
    const int save = int(FileDialog::SaveFile);
    fileDialogFolders_[save] = QFileInfo(session_.FirmwareFileName).absolutePath();
    // The remembered name loses its folder, which could otherwise still lead to the old place:
    // "old/patch.vkp" becomes "patch.vkp".
    fileDialogNames_[save] = QFileInfo(fileDialogNames_[save]).fileName();
}

} // namespace glyphsmith::gui
