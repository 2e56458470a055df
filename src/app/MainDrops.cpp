// Files dropped on the main window: a picture replaces the picture of the row (or of the new
// image) it is dropped on, any other file is opened by its type. What is refused, and why,
// is said in the status bar while the drag moves.
#include "MainWindow.h"

#include "CommandGate.h"
#include "EditController.h"
#include "ListController.h"
#include "PicturePanes.h"
#include "core/base/FileTypes.h"
#include "core/base/Translation.h"
#include "core/codec/Replacement.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QUrl>

namespace glyphsmith::gui {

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
    const QListView* list = list_->lbImages;
    const QWidget* rows = list->viewport();
    if (const QPoint inList = rows->mapFrom(this, position); rows->rect().contains(inList)) {
        const QModelIndex index = list->indexAt(inList);
        return index.isValid() ? index.row() : -1;
    }
    if (list_->Panes()->OnReplacement(this, position) && list->currentIndex().isValid())
        return list->currentIndex().row();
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
    if (!IsNamedAs(*DraggedFile(drop->mimeData()), FileType::Picture))
        return std::nullopt;
    // A picture only where it can replace one.
    const int picture = list_->RowToImageIndex(PictureDropRow(drop->position().toPoint()));
    if (picture < 0)
        return Tr("Drop a picture on a row of the list, or on the new image of the current picture, to replace it");
    if (const std::optional<Notice> refusal
        = KindRefusal(session_.OriginalImages().at(static_cast<std::size_t>(picture)).Kind))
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
    const int row = IsNamedAs(file, FileType::Picture) ? PictureDropRow(position) : -1;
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
                if (row >= list_->RowCount())
                    return;
                list_->SetCurrentRow(row);
                list_->lbImagesClick();
                edit_->ReplacePicture(list_->RowToImageIndex(-2), file);
            });
        },
        Qt::QueuedConnection);
}

} // namespace glyphsmith::gui
