// The picture list: its rows, the filter over it, and the information panels of the
// current row.
#include "ImageList.h"

#include "MainWindow.h"
#include "PictureBox.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/Translation.h"
#include "core/codec/PngPicture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringListModel>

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
        if (current)
            row.text = Qt::yellow;
        if (replaced)
            row.text = Qt::blue;
        if (deleted)
            row.text = Qt::red;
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

ImageRowDelegate::ImageRowDelegate(TfmMain& window, QObject* parent)
    : QStyledItemDelegate(parent)
    , window_(window)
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
    window_.lbImagesDrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected, current);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QSize ImageRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return QSize(1, rowHeight_); }

int TfmMain::RowToImageIndex(int row) const
{
    if (row == -2)
        row = lbImages->currentIndex().isValid() ? lbImages->currentIndex().row() : -1;
    if (row < 0 || row >= static_cast<int>(rowPictures_.size()))
        return -1;
    return rowPictures_[static_cast<std::size_t>(row)];
}

void TfmMain::lbImagesDrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool current)
{
    if (busy_)
        return;
    const int i = RowToImageIndex(row);
    if (i < 0)
        return;
    const auto index = static_cast<std::size_t>(i);
    const TfnImage* working = session_.WorkingImages.empty() ? nullptr : &session_.WorkingImages.at(index);

    // Colours: the edit state of the picture.
    const QPalette& palette = lbImages->palette();
    const RowColours colours
        = RowColoursFor(palette, selected, current, working && working->Replaced, working && working->Deleted);
    // The list has painted its base colour already.
    if (colours.background != palette.color(QPalette::Base))
        painter.fillRect(rect, colours.background);

    // Text: the row's Name and the kind of the original, after the readable name.
    const QString name = imageRows_->index(row).data().toString();
    QString label = name + QStringLiteral(" (") + KindLabel(session_.OriginalImages.at(index).Kind);
    const QString readable = session_.ReadableName(name);
    if (!readable.isEmpty())
        label = readable + QStringLiteral(": ") + label;
    // A replacement reduced to fit says so after its kind.
    if (working && working->Replaced && !working->Deleted && working->Fit)
        label += QStringLiteral(" \u2022 ") + FitDescription(*working->Fit);

    // Thumbnail: always the original picture; decoding it here is what decodes a picture
    // the first time its row is seen. Enlarged phone pictures keep sharp pixels; reduced
    // ones are smoothed.
    const int box = rect.height();
    if (const auto picture = DecodeOriginal(i)) {
        const QRect fitted = ThumbnailRect(picture->Width(), picture->Height(), QRect(rect.topLeft(), QSize(box, box)));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, fitted.width() < picture->Width());
        painter.drawImage(fitted, PictureImage(*picture));
    }

    // One line, vertically centred, cut with an ellipsis when it does not fit.
    if (colours.bold && boldRowFont_ != lbImages->font()) {
        boldRowFont_ = lbImages->font();
        boldRowFont_.setBold(true);
    }
    painter.setPen(colours.text);
    rowText_.Draw(painter, colours.bold ? boldRowFont_ : lbImages->font(), label,
                  QRectF(rect.left() + box + 3, rect.top(), qMax(0, rect.width() - box - 3), rect.height()));
}

std::shared_ptr<const PngPicture> TfmMain::DecodeOriginal(int index)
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
    Log(QStringLiteral("Image %1: %2").arg(session_.OriginalImages.at(static_cast<std::size_t>(index)).Name, failure));
    return nullptr;
}

std::vector<int> TfmMain::FilteredPictures() const
{
    const QString filter = edFilterName->text().trimmed().toUpper();
    const TimArray& table = session_.ShownImages();
    std::vector<int> shownPictures;
    const qsizetype count = std::min<qsizetype>(session_.ImageNameList.size(), qsizetype(table.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const TfnImage& r = table[static_cast<std::size_t>(i)];
        const QString& name = session_.ImageNameList[i];
        bool shown = (cbDeleted->isChecked() && r.Deleted) || (cbReplaced->isChecked() && r.Replaced && !r.Deleted)
                     || (cbUnchanged->isChecked() && !r.Deleted && !r.Replaced);
        // A filter text alone decides.
        if (!filter.isEmpty()) {
            QString key = name;
            const QString readable = session_.ReadableName(name);
            if (!readable.isEmpty())
                key += QLatin1Char(' ') + readable;
            shown = key.toUpper().contains(filter);
        }
        if (shown)
            shownPictures.push_back(static_cast<int>(i));
    }
    return shownPictures;
}

void TfmMain::ApplyFilter()
{
    const int current = lbImages->currentIndex().isValid() ? lbImages->currentIndex().row() : -1;
    const QString remembered = current >= 0 ? imageRows_->index(current).data().toString() : QString();

    QStringList rows;
    for (const int i : FilteredPictures())
        rows.append(session_.ImageNameList[i]);
    SetListRows(rows);
    ShowFilteredCount();
    if (!remembered.isEmpty())
        if (const qsizetype row = rows.indexOf(remembered); row >= 0)
            SetCurrentRow(static_cast<int>(row));
    // The current row filtered away: its picture leaves the panels too.
    if (!lbImages->currentIndex().isValid())
        lbImagesClick();
}

namespace {

// The panel lines of a record; the address line only for the original.
QString ImageInfoText(const TfnImage& r, std::optional<std::int64_t> address)
{
    const QString next = QStringLiteral("\n\r  ");
    QString text = QStringLiteral("  ") + Tr("Image type: ") + KindWord(r.Kind) + next + Tr("Pixels size: ")
                   + QString::number(r.Width) + QStringLiteral("x") + QString::number(r.Height) + next
                   + Tr("Bytes size: ") + QString::number(r.NewSize) + next + Tr("Space for image: ")
                   + QString::number(r.Size);
    if (address)
        text += next + Tr("Image address: ") + Hex8(*address);
    return text;
}

} // namespace

void TfmMain::lbImagesClick()
{
    UpdateCommandAvailability();
    const int i = RowToImageIndex(-2);
    if (i < 0) {
        imOriginal->Clear();
        lbOrigImageInfo->clear();
        imPreview->Clear();
        lbImageInfo->clear();
        return;
    }
    const auto index = static_cast<std::size_t>(i);

    const auto original = DecodeOriginal(i);
    imOriginal->SetPicture(original ? PictureImage(*original).copy() : QImage());
    const TfnImage& o = session_.OriginalImages.at(index);
    lbOrigImageInfo->setText(ShownText(ImageInfoText(o, session_.Layout().PositionOf(PictureOffset{o.Offset}).value)));

    if (session_.WorkingImages.empty()) {
        imPreview->Clear();
        lbImageInfo->clear();
        return;
    }
    const TfnImage& w = session_.WorkingImages.at(index);
    if (w.Deleted) {
        imPreview->SetPicture(DeletedMark);
    } else if (w.Replaced) {
        QImage replacement;
        try {
            replacement = PictureImage(*session_.GetNewImagePicture(i)).copy();
        } catch (const GlyphError& e) {
            Log(QStringLiteral("Image %1: %2").arg(w.Name, e.message()));
        }
        imPreview->SetPicture(replacement);
    } else {
        imPreview->Clear();
    }
    const TfnImage& now = session_.WorkingImages.at(index);
    if (now.Replaced || now.Deleted) {
        QString info = ShownText(ImageInfoText(now, std::nullopt));
        if (now.Fit)
            info += QStringLiteral("\n  ") + FitDescription(*now.Fit); // indented as the lines above
        lbImageInfo->setText(info);
    } else
        lbImageInfo->clear();
}

void TfmMain::ShowFilteredCount()
{
    SetText(lbFilteredImages, TrNoop("Images shown: %1"), {QString::number(imageRows_->rowCount())});
}

void TfmMain::SetListRows(const QStringList& rows)
{
    // Each row leads to the first picture of its Name; found once, not at every paint.
    rowPictures_.clear();
    rowPictures_.reserve(static_cast<std::size_t>(rows.size()));
    for (const QString& name : rows)
        rowPictures_.push_back(session_.FindImageByName(name));
    imageRows_->setStringList(rows);
}

void TfmMain::SetCurrentRow(int row)
{
    const bool suppressed = suppressClick_;
    suppressClick_ = true;
    lbImages->selectionModel()->setCurrentIndex(imageRows_->index(row), QItemSelectionModel::ClearAndSelect);
    suppressClick_ = suppressed;
}

} // namespace glyphsmith::gui
