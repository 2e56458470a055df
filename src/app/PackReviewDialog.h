#pragma once

#include "core/commands/IconPack.h"

#include <QDialog>
#include <QHash>
#include <QImage>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace glyphsmith {
class EditSession;
}

namespace glyphsmith::gui {

// What replacing from a folder would do, shown before anything changes: one row for each
// file and picture it names (the picture as it now stands beside the file's, the file,
// the picture's id, readable name and kind, and the state, marked where the budget's dry run
// finds that the file would not place given the others: the batch would leave it out), the
// totals, and Replace and Cancel. Replace is offered
// only when some picture will be replaced.
//
// The pictures are thumbnails at the list's size, read when their row is first drawn; a
// double click on a row shows both at full size.
class PackReviewDialog : public QDialog {
    Q_OBJECT
public:
    // The picture `index` as it now stands (an empty image when there is none to show).
    using CurrentPicture = std::function<QImage(int index)>;

    PackReviewDialog(const EditSession& session, const PackReview& review, const PackBudget& budget, int thumbnailSize,
                     CurrentPicture currentPicture, QWidget* parent);

    // The picture of a thumbnail column of `row`, read once: the picture as it stands
    // (column 0) or the file's (column 1); empty where there is none.
    const QImage& Picture(int row, int column);

private:
    // Gives the columns `room` pixels: the state keeps room for its text on up to two lines,
    // the file and the name give way first.
    void FitColumns(int room);
    // Both pictures of `row` at full size, beside each other.
    void ShowPictures(int row);

    const PackReview& review_;
    CurrentPicture currentPicture_;
    QHash<qint64, QImage> pictures_; // row * 2 + column -> the picture read
    QTableWidget* rows_;
    QLabel* totals_;
    QPushButton* replace_;
};

} // namespace glyphsmith::gui
