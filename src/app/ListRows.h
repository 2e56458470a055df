#pragma once

// How the rows of the picture list are drawn: the pictures they show, a row's thumbnail and
// its colours for the edit state of its picture, and the delegate that draws each row
// through the list.

#include "RowText.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>

#include <memory>

class QPainter;

namespace glyphsmith {
class EditSession;
class PngPicture;
} // namespace glyphsmith

namespace glyphsmith::gui {

class ListController;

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

// The pictures the rows of the list show: originals and new entries decoded on demand, a
// failure logged once (rows are painted again and again), and each row drawn from them.
class ListPictures {
public:
    explicit ListPictures(EditSession& session);

    // Picture i's decoded original, or nothing when it cannot be decoded.
    std::shared_ptr<const PngPicture> DecodeOriginal(int index);
    // The decoded new entry of changed picture i, sharing the record's pixels; null when it
    // cannot be decoded.
    QImage NewPictureImage(int index);
    // Picture i as it now stands: its replacement, or the original; empty when deleted or
    // when it cannot be decoded.
    QImage PictureAsItStands(int index);
    // The mark drawn for deleted pictures, in the language shown.
    const QImage& DeletedMark() const { return deletedMark_; }
    void Translate();
    // A new table: the failures of its pictures are told again; new entries: theirs.
    void ForgetFailures();
    void ForgetNewFailures() { newDecodeFailures_.clear(); }

    // The text of picture i's row: its readable name, id and kind, and how it was fitted.
    QString RowLabel(int index) const;
    // How a row is drawn: the list's colours and font, its state, and whether changed
    // pictures show what they become.
    struct RowLook {
        const QPalette& palette;
        const QFont& font;
        bool selected;
        bool current;
        bool focused; // the list has the keys
        bool newPictures;
    };
    // Draws the row of picture i in `rect`.
    void DrawRow(QPainter& painter, const QRect& rect, int i, const RowLook& look);

private:
    void Log(const QString& line) const;

    EditSession& session_;
    QSet<int> decodeFailures_;    // pictures whose failure to decode is already logged
    QSet<int> newDecodeFailures_; // and of their new entries
    QImage deletedMark_;          // drawn for deleted pictures where the list shows new ones
    RowText rowText_;
    QFont boldRowFont_; // the list's font in bold, for changed pictures
};

// Draws the rows of the picture list through the list's controller, at the thumbnail height.
class ImageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ImageRowDelegate(ListController& list, QObject* parent);

    void SetRowHeight(int height) { rowHeight_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ListController& list_;
    int rowHeight_ = 40;
};

} // namespace glyphsmith::gui
