#include "ListRows.h"

#include "ListController.h"
#include "PicturePanes.h"
#include "core/base/Error.h"
#include "core/base/Host.h"
#include "core/codec/Fitting.h"
#include "core/codec/PngPicture.h"
#include "core/editing/EditSession.h"

#include <QAbstractItemView>
#include <QPainter>

#include <cmath>

namespace glyphsmith::gui {

QRect ThumbnailRect(int width, int height, const QRect& row)
{
    const int box = row.height();
    const double ratio = height == 0 ? 1.0 : double(width) / double(height);
    int w = box;
    int h = box;
    if (ratio > 1.0)
        h = qRound(box / ratio);
    else
        w = qRound(box * ratio);
    // The division truncates toward zero, as the row's own arithmetic does.
    return QRect(row.left(), row.top() + (box - h) / 2, w, h);
}

namespace {

double Luminance(const QColor& colour)
{
    const auto linear = [](float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio)
{
    if (ContrastRatio(wanted, background) >= ratio)
        return wanted;
    const bool lighter = ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background);
    const QColor hsl = wanted.toHsl();
    const float step = lighter ? 0.01f : -0.01f;
    for (float l = hsl.lightnessF() + step; l > 0.0f && l < 1.0f; l += step) {
        const QColor tried = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l).toRgb();
        if (ContrastRatio(tried, background) >= ratio)
            return tried;
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

RowColours RowColoursFor(const QPalette& palette, bool selected, bool current, bool replaced, bool deleted)
{
    RowColours row{palette.color(QPalette::Base), palette.color(QPalette::Text)};
    if (selected) {
        row.background = palette.color(QPalette::Highlight);
        row.text = palette.color(QPalette::HighlightedText);
        const bool marked = current || replaced || deleted;
        // Each mark in the form the selection needs, light on a dark one and dark on a light
        // one, so that it stays yellow, blue or red once made readable.
        const bool dark = ContrastRatio(Qt::white, row.background) >= ContrastRatio(Qt::black, row.background);
        if (current)
            row.text = dark ? QColor(0xFF, 0xEB, 0x3B) : QColor(0x80, 0x6A, 0x00);
        if (replaced)
            row.text = dark ? QColor(0x82, 0xAA, 0xFF) : QColor(0x10, 0x30, 0xC0);
        if (deleted)
            row.text = dark ? QColor(0xFF, 0x80, 0x80) : QColor(0xC0, 0x10, 0x10);
        row.bold = replaced || deleted;
        if (marked)
            row.text = ReadableOn(row.text, row.background);
    } else {
        if (replaced)
            row.background = Qt::yellow;
        if (deleted)
            row.background = QColor(0xC0, 0xC0, 0xC0);
        if (row.background == row.text)
            row.text = Qt::black;
    }
    return row;
}

QImage PictureImage(const PngPicture& picture)
{
    return QImage(picture.Rgba().data(), picture.Width(), picture.Height(), qsizetype(picture.Width()) * 4,
                  QImage::Format_RGBA8888);
}

ImageRowDelegate::ImageRowDelegate(ListController& list, QObject* parent)
    : QStyledItemDelegate(parent)
    , list_(list)
{
}

void ImageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool current = view && view->currentIndex() == index;
    // The row sets only its pen, font and scaling hint; they are put back here, which costs
    // far less than saving the painter's whole state for every row.
    const QPen pen = painter->pen();
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    list_.lbImagesDrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected, current);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QSize ImageRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return QSize(1, rowHeight_); }

void DrawThumbnail(QPainter& painter, const QImage& picture, const QRect& square)
{
    // Enlarged phone pictures keep sharp pixels; reduced ones are smoothed. The painter scales
    // premultiplied pixels by far the fastest: converted first, and then scaled, a picture
    // takes less time than scaled as it comes.
    const QRect fitted = ThumbnailRect(picture.width(), picture.height(), square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fitted.width() < picture.width());
    painter.drawImage(fitted, picture.format() == QImage::Format_ARGB32_Premultiplied
                                  ? picture
                                  : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}


ListPictures::ListPictures(EditSession& session)
    : session_(session)
    , deletedMark_(DeletedMarkPicture())
{
}

void ListPictures::Translate() { deletedMark_ = DeletedMarkPicture(); }

void ListPictures::ForgetFailures()
{
    decodeFailures_.clear();
    newDecodeFailures_.clear();
}

void ListPictures::DrawRow(QPainter& painter, const QRect& rect, int i, const RowLook& look)
{
    const QPalette& palette = look.palette;
    const QFont& font = look.font;
    const bool selected = look.selected;
    const bool current = look.current;
    const bool focused = look.focused;
    const bool theme = look.newPictures;
    const auto index = static_cast<std::size_t>(i);
    const TfnImage* working = session_.WorkingImages().size() == session_.OriginalImages().size()
                                  ? &session_.WorkingImages()[index]
                                  : nullptr;

    // Colours: the edit state of the picture.

    const RowColours colours
        = RowColoursFor(palette, selected, current, working && working->Changed(), working && working->Deleted());
    // The list has painted its base colour already.
    if (colours.background != palette.color(QPalette::Base))
        painter.fillRect(rect, colours.background);

    const QString label = RowLabel(i);

    // Thumbnail: the original picture; decoding it here is what decodes a picture the first
    // time its row is seen. With "Show new pictures" a changed picture shows what it becomes
    // (the deleted mark for a deleted one), the original small beside it; every row keeps
    // room for that, so that the texts stay aligned.
    const int box = rect.height();
    const int small = theme ? box / 2 : 0;
    const QRect square(rect.topLeft(), QSize(box, box));
    const auto original = DecodeOriginal(i);
    if (theme && working && working->Changed()) {
        if (working->Deleted())
            DrawThumbnail(painter, deletedMark_, square);
        else if (const QImage replacement = NewPictureImage(i); !replacement.isNull())
            DrawThumbnail(painter, replacement, square);
        if (original)
            DrawThumbnail(painter, PictureImage(*original),
                          QRect(rect.left() + box, rect.top() + (box - small) / 2, small, small));
    } else if (original) {
        DrawThumbnail(painter, PictureImage(*original), square);
    }

    // One line, vertically centred, cut with an ellipsis when it does not fit.
    if (colours.bold && boldRowFont_ != font) {
        boldRowFont_ = font;
        boldRowFont_.setBold(true);
    }
    painter.setPen(colours.text);
    const int text = box + small + 3;
    rowText_.Draw(painter, colours.bold ? boldRowFont_ : font, label,
                  QRectF(rect.left() + text, rect.top(), qMax(0, rect.width() - text), rect.height()));
    // The keys' place, in every skin: the current row framed in its text colour while the
    // list has the focus.
    if (current && focused)
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

QString ListPictures::RowLabel(int index) const
{
    // The picture's Name and the kind of the original, after the readable name.
    const auto i = static_cast<std::size_t>(index);
    const QString& name = session_.ImageNameList()[index];
    QString label = name + QStringLiteral(" (") + KindLabel(session_.OriginalImages().at(i).Kind);
    const QString readable = session_.ReadableName(name);
    if (!readable.isEmpty())
        label = readable + QStringLiteral(": ") + label;
    // A replacement reduced to fit says so after its kind.
    if (session_.IsChanged(index)) {
        const TfnImage& working = session_.WorkingImages()[i];
        if (working.HasNewEntry() && working.Fit)
            label += QStringLiteral(" \u2022 ") + FitDescription(*working.Fit);
    }
    return label;
}

QImage ListPictures::NewPictureImage(int index)
{
    // A changed picture's new entry, decoded once and kept in its record; a failure is
    // logged once, as the original's is.
    if (newDecodeFailures_.contains(index))
        return QImage();
    try {
        return PictureImage(*session_.GetNewImagePicture(index));
    } catch (const GlyphError& e) {
        newDecodeFailures_.insert(index);
        Log(QStringLiteral("Image %1: %2")
                .arg(session_.OriginalImages().at(static_cast<std::size_t>(index)).Name, e.message()));
    }
    return QImage();
}

std::shared_ptr<const PngPicture> ListPictures::DecodeOriginal(int index)
{
    if (decodeFailures_.contains(index))
        return nullptr;
    QString failure;
    try {
        return session_.GetImagePicture(index);
    } catch (const GlyphError& e) {
        failure = e.message();
    } catch (const std::bad_alloc&) {
        failure = OutOfMemoryText();
    }
    // Reported once: the row is painted again and again.
    decodeFailures_.insert(index);
    Log(QStringLiteral("Image %1: %2")
            .arg(session_.OriginalImages().at(static_cast<std::size_t>(index)).Name, failure));
    return nullptr;
}

QImage ListPictures::PictureAsItStands(int index)
{
    if (!session_.IsChanged(index)) {
        const auto original = DecodeOriginal(index);
        return original ? PictureImage(*original).copy() : QImage();
    }
    if (session_.WorkingImages().at(static_cast<std::size_t>(index)).Deleted())
        return QImage();
    try {
        return PictureImage(*session_.GetNewImagePicture(index)).copy();
    } catch (const GlyphError&) {
        return QImage(); // the panes log why when the picture is shown
    }
}

void ListPictures::Log(const QString& line) const { session_.host().Log(line); }

} // namespace glyphsmith::gui
