#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStyledItemDelegate>

class QPainter;

#include "core/firmware/ImageTable.h"

namespace glyphsmith {
class PngPicture;
}

namespace glyphsmith::gui {

class TfmMain;

// Where a row's thumbnail goes: the picture fitted into the square at the row's left
// edge whose side is the row height, proportions kept, at the square's left edge and
// centred vertically. A picture without height counts as square.
QRect ThumbnailRect(int width, int height, const QRect& row);

// The contrast ratio of two colours by their relative luminance (as the web's accessibility
// guidelines define it): 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);
// `wanted` itself when it reaches `ratio` against `background`; otherwise the same hue,
// lighter on a dark background or darker on a light one, just far enough to reach it.
QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio = 4.5);

// How a list row is painted: its background, its text colour and weight.
struct RowColours {
    QColor background;
    QColor text;
    bool bold = false;
};
// The colours of a row of the list with `palette` for the edit state of its picture. The
// marks of selected rows (yellow for the current row, blue for replaced, red for deleted
// pictures) keep their hue, light on a dark selection and dark on a light one, and reach a
// contrast of 4.5 against it.
RowColours RowColoursFor(const QPalette& palette, bool selected, bool current, bool replaced, bool deleted);

// Draws `picture` fitted into the thumbnail square at the left edge of `square` (ThumbnailRect).
void DrawThumbnail(QPainter& painter, const QImage& picture, const QRect& square);

// A decoded picture as an image for painting; it shares the picture's pixels, so the
// picture must outlive it.
QImage PictureImage(const PngPicture& picture);

// Draws the rows of the picture list through the main window, at the thumbnail height.
class ImageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ImageRowDelegate(TfmMain& window, QObject* parent);

    void SetRowHeight(int height) { rowHeight_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TfmMain& window_;
    int rowHeight_ = 40;
};

} // namespace glyphsmith::gui
