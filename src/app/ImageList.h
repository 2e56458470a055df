#pragma once

#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>

namespace glyphsmith {
class PngPicture;
}

namespace glyphsmith::gui {

class TfmMain;

// Where a row's thumbnail goes: the picture fitted into the square at the row's left
// edge whose side is the row height, proportions kept, at the square's left edge and
// centred vertically. A picture without height counts as square.
QRect ThumbnailRect(int width, int height, const QRect& row);

// A decoded picture as an image for painting; it shares the picture's pixels, so the
// picture must outlive it.
QImage PictureImage(const PngPicture& picture);

// Draws the rows of the picture list through the main window, at the thumbnail height.
class ImageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ImageRowDelegate(TfmMain& window, QObject* parent);

    void SetRowHeight(int height) { rowHeight_ = height; }
    int RowHeight() const { return rowHeight_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TfmMain& window_;
    int rowHeight_ = 40;
};

} // namespace glyphsmith::gui
