#pragma once

#include "ListFilter.h"
#include "ListRows.h"
#include "MainParts.h"
#include "StoredSettings.h"

#include <QObject>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPainter;
class QSpinBox;
class QStringListModel;
class QToolButton;

namespace glyphsmith::gui {

class PicturePanes;

// Browsing the pictures: the list with its filter over it (ListFilter), how its rows are
// drawn (ListRows.h), their hints, keys and menu, and the panes that show the current picture beside its replacement.
// Copying a picture's id or readable name is its too.
class ListController : public QObject {
    Q_OBJECT
public:
    explicit ListController(const MainParts& parts);

    // The left column: the filter panel, its toggle, the rows and how many the filter shows.
    QWidget* CreateColumn(QWidget* parent);
    // The panes of the current picture, the restore command over the arrow between them.
    PicturePanes* CreatePanes(QAction* restoreOriginal, QWidget* parent);
    // The rows' menu: each entry runs a command of the window (shown with its shortcut).
    struct MenuEntry {
        const char* name;
        const char* caption;
        QAction* command;
    };
    void CreateRowMenu(const std::vector<MenuEntry>& entries);

    // The picture of a list row: the first picture whose Name is the row's text; -2 is the
    // current row. -1 when the row does not exist.
    int RowToImageIndex(int row) const;
    // The selected rows with the pictures they lead to, in row order, and how many rows there are.
    std::vector<std::pair<int, int>> SelectedRows() const;
    int RowCount() const;
    // Makes `row` the current row (and the only selected one) without the click handling.
    void SetCurrentRow(int row);
    // Makes the first row that shows a changed picture current and shows it, unless the
    // current one is changed; scrolled into view.
    void ShowAChangedPicture();
    // Refills the list through the filter check boxes and the filter text.
    void ApplyFilter();
    // Every picture shown again: the filter text emptied, the check boxes ticked.
    void ClearFilter();
    // The pictures the filter shows, in table order.
    std::vector<int> FilteredPictures() const { return filter_->Pictures(); }
    // Fills the information panels for the current row.
    void lbImagesClick();
    // A new image table: every picture listed, none current.
    void ShowNewTable();
    // The pictures changed: the rows follow once the command is over, the panels at once.
    void PicturesChanged();
    // After a command: the rows follow the edits it made where the filter shows by edit
    // state, and the panels a current row that changed meanwhile.
    void CommandEnded();
    // "Images shown: %1"; the notice over the list when the filter hides every picture.
    void ShowFilteredCount();
    // Paints one list row; the list's delegate calls it.
    void lbImagesDrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool current);
    // The width the list's column needs for its longest row at the thumbnail size.
    int WidthForNames() const;
    // The rows are painted again, and the list takes the keys.
    void Repaint();
    void TakeFocus();
    // While the window is busy the rows take no input.
    void SetEnabled(bool enabled);

    // The pictures the rows show, decoded on demand.
    ListPictures& Pictures() { return pictures_; }

    // The list in the language now selected.
    void Translate();
    // Without a skin the panes' information is written in the system's text colour.
    void SetSkinned(bool skinned);
    // The smallest thumbnail size at which rows still show their text whole.
    void BoundThumbnailSize();
    void ShowFilterToggleCaption();
    // Enables the copy commands for the current picture.
    void UpdateCommandAvailability(int current);
    // The choices of the list the window keeps between runs.
    std::vector<StoredSetting> StoredSettings();

    // The panes of the current picture.
    PicturePanes* Panes() const { return panes_; }
    // The rows' height, which their thumbnails take.
    int ThumbnailSize() const;
    // The list's column should fit its names again (WidthWanted).
    void AskForWidth() { Q_EMIT WidthWanted(); }

    QSpinBox* seThumbHeight = nullptr;
    QCheckBox* cbStretchPreview = nullptr;
    QListView* lbImages = nullptr;
    QAction* acCopyId = nullptr;
    QAction* acCopyReadableName = nullptr;

Q_SIGNALS:
    // The current picture changed (or was shown again): the commands follow it.
    void CurrentPictureShown();
    // The list's column wants another width: the thumbnails or the rows' texts changed.
    void WidthWanted();
    // Delete pressed in the list.
    void DeleteKeyPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateNoRowsNotice();
    void seThumbHeightChange(int value);
    void lbImagesKeyDown();
    void lbImagesMouseMove(const QPoint& position);
    // The menu of the row under `position` (in the list's viewport).
    void lbImagesContextPopup(const QPoint& position);
    void acCopyIdExecute();
    void acCopyReadableNameExecute();
    void SetListRows(const QStringList& rows);

    MainParts parts_;
    EditSession& session_;
    PicturePanes* panes_ = nullptr;

    ListPictures pictures_;
    ListFilter* filter_;
    bool suppressClick_ = false;
    bool panesStale_ = false;  // the current row changed while a command ran
    bool filterStale_ = false; // pictures changed while a command ran
    QString currentHint_;
    std::vector<int> rowPictures_; // the picture each row of the list leads to

    QMenu* pmImages = nullptr; // the rows' menu
    QStringListModel* imageRows_ = nullptr;
    QLabel* lbFilteredImages = nullptr;
    QWidget* pnNoRows = nullptr; // over the list while the filter hides every picture
};

} // namespace glyphsmith::gui
