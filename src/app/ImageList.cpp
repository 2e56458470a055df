// The picture list: the left column with the filter over the rows, how a row is drawn,
// its keys, hint and menu, and what the current row shows in the picture panes.
#include "ImageList.h"

#include "CommandGate.h"
#include "MainWindow.h"
#include "PicturePanes.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/Translation.h"
#include "core/codec/PngPicture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStringListModel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <QSet>

#include <cmath>

namespace glyphsmith::gui {

namespace {

constexpr int kFilterPanelHeight = 100;
const QKeySequence kShowNewPicturesKey(Qt::CTRL | Qt::Key_T);

// The filter toggle shows where the panel goes when pressed.
const QString kArrowUp = QStringLiteral("\u25B2");
const QString kArrowDown = QStringLiteral("\u25BC");

} // namespace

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

QWidget* TfmMain::CreateLeftColumn()
{
    auto* column = NewPanel("sPanel6", this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 4, 0, 2);
    layout->setSpacing(2);

    pnFilter = NewPanel("pnFilter", column);
    auto* filter = new QVBoxLayout(pnFilter);
    filter->setContentsMargins(2, 0, 2, 0);
    filter->setSpacing(0);
    cbDeleted = NewCheckBox("cbDeleted", TrNoop("Deleted"), true, pnFilter);
    cbReplaced = NewCheckBox("cbReplaced", TrNoop("Replaced"), true, pnFilter);
    cbUnchanged = NewCheckBox("cbUnchanged", TrNoop("Unchanged"), true, pnFilter);
    for (QCheckBox* box : {cbDeleted, cbReplaced, cbUnchanged}) {
        filter->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TfmMain::ApplyFilter);
    }
    filter->addSpacing(4);
    edFilterName = new QLineEdit(pnFilter);
    edFilterName->setObjectName(QStringLiteral("edFilterName"));
    edFilterName->setClearButtonEnabled(false);
    auto* filterLabel = new QLabel(pnFilter);
    filterLabel->setObjectName(QStringLiteral("lbFilterBy"));
    SetText(filterLabel, TrNoop("Filter by"));
    filterLabel->setBuddy(edFilterName);
    filter->addWidget(filterLabel);
    auto* edit = new QHBoxLayout;
    edit->setSpacing(2);
    edit->addWidget(edFilterName, 1);
    auto* clear = new QToolButton(pnFilter);
    clear->setObjectName(QStringLiteral("sbClearEdFilter"));
    SetText(clear, TrNoop("X"));
    clear->setFixedWidth(22);
    edit->addWidget(clear);
    filter->addLayout(edit);
    // How the rows show their pictures: the theme being made, or the originals only.
    cbShowNewPictures = NewCheckBox("cbShowNewPictures", TrNoop("Show new pictures"), false, pnFilter);
    SetHint(cbShowNewPictures, TrNoop("Show each changed picture's new picture in the list, the original small "
                                      "beside it"));
    filter->addSpacing(2);
    filter->addWidget(cbShowNewPictures);
    filter->addStretch();
    connect(edFilterName, &QLineEdit::textChanged, this, &TfmMain::ApplyFilter);
    connect(clear, &QToolButton::clicked, edFilterName, &QLineEdit::clear);
    connect(cbShowNewPictures, &QCheckBox::toggled, this, [this] {
        FitListToNames(); // the small originals take room of their own
        lbImages->viewport()->update();
    });
    auto* showNew = new QShortcut(kShowNewPicturesKey, this);
    connect(showNew, &QShortcut::activated, cbShowNewPictures, &QCheckBox::toggle);
    // The filter's own height, at least as designed.
    pnFilter->setFixedHeight(std::max(kFilterPanelHeight, filter->sizeHint().height()));
    layout->addWidget(pnFilter);

    sbHideFilter = new QToolButton(column);
    sbHideFilter->setObjectName(QStringLiteral("sbHideFilter"));
    sbHideFilter->setText(kArrowUp);
    sbHideFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sbHideFilter->setFixedHeight(12);
    sbHideFilter->setAutoRaise(true);
    QFont arrows = sbHideFilter->font();
    arrows.setPixelSize(8);
    sbHideFilter->setFont(arrows);
    connect(sbHideFilter, &QToolButton::clicked, this, &TfmMain::sbHideFilterClick);
    layout->addWidget(sbHideFilter);

    lbImages = new QListView(column);
    lbImages->setObjectName(QStringLiteral("lbImages"));
    imageRows_ = new QStringListModel(this);
    lbImages->setModel(imageRows_);
    // Its row height follows seThumbHeight.
    lbImages->setItemDelegate(new ImageRowDelegate(*this, lbImages));
    lbImages->setUniformItemSizes(true);
    // The rows draw their own thumbnails; a set icon size spares the view asking the
    // style for one at every paint.
    lbImages->setIconSize(QSize(16, 16));
    lbImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbImages->setMouseTracking(true);
    FlatScrollBar(lbImages->verticalScrollBar());
    lbImages->installEventFilter(this);
    lbImages->viewport()->installEventFilter(this);
    // The panes follow the current row; a row made current while a command runs (the list
    // taking the focus back, say) is shown once the command is over.
    connect(lbImages->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!suppressClick_ && !gate_->Run([this] { lbImagesClick(); }))
            panesStale_ = true;
    });
    layout->addWidget(lbImages, 1);
    CreateNoRowsNotice();

    lbFilteredImages = NewLabel("lbFilteredImages", column);
    SetText(lbFilteredImages, TrNoop("Images shown: %1"), {QStringLiteral("0")});
    layout->addWidget(lbFilteredImages);
    return column;
}

void TfmMain::CreateNoRowsNotice()
{
    QWidget* rows = lbImages->viewport();
    pnNoRows = new QWidget(rows);
    pnNoRows->setObjectName(QStringLiteral("pnNoRows"));
    auto* layout = new QVBoxLayout(pnNoRows);
    layout->addStretch();
    QLabel* said = NewLabel("lbNoRows", pnNoRows);
    SetText(said, TrNoop("No picture matches the filter."));
    said->setAlignment(Qt::AlignCenter);
    said->setWordWrap(true);
    layout->addWidget(said);
    auto* showAll = new QPushButton(pnNoRows);
    showAll->setObjectName(QStringLiteral("btShowAllPictures"));
    SetText(showAll, TrNoop("Show all pictures"));
    layout->addWidget(showAll, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    connect(showAll, &QPushButton::clicked, this, [this] {
        ClearFilter();
        lbImages->setFocus();
    });
    OnResize(rows, [this, rows] { pnNoRows->setGeometry(rows->rect()); });
    pnNoRows->hide();
}

void TfmMain::BoundThumbnailSize()
{
    // Below the height of a line of the rows' text, the texts of neighbouring rows overlap.
    seThumbHeight->setMinimum(QFontMetrics(lbImages->font()).height());
}

void TfmMain::seThumbHeightChange(int value)
{
    if (value <= 0)
        return;
    static_cast<ImageRowDelegate*>(lbImages->itemDelegate())->SetRowHeight(value);
    // Uniform rows: the view measures one row again only when its layout is redone.
    lbImages->setUniformItemSizes(false);
    lbImages->setUniformItemSizes(true);
    lbImages->doItemsLayout();
    FitListToNames();
}

void TfmMain::sbHideFilterClick()
{
    pnFilter->setVisible(pnFilter->isHidden());
    ShowFilterToggleCaption();
}

void TfmMain::ShowFilterToggleCaption() { sbHideFilter->setText(pnFilter->isHidden() ? kArrowDown : kArrowUp); }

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
    if (!gate_->ListDrawn())
        return;
    const int i = RowToImageIndex(row);
    // Rows of a table a command is replacing are not drawn.
    if (i < 0 || i >= session_.ImageCount())
        return;
    const auto index = static_cast<std::size_t>(i);
    const TfnImage* working
        = session_.WorkingImages.size() == session_.OriginalImages.size() ? &session_.WorkingImages[index] : nullptr;

    // Colours: the edit state of the picture.
    const QPalette& palette = lbImages->palette();
    const RowColours colours
        = RowColoursFor(palette, selected, current, working && working->Replaced, working && working->Deleted);
    // The list has painted its base colour already.
    if (colours.background != palette.color(QPalette::Base))
        painter.fillRect(rect, colours.background);

    const QString label = RowLabel(i);

    // Thumbnail: the original picture; decoding it here is what decodes a picture the first
    // time its row is seen. With "Show new pictures" a changed picture shows what it becomes
    // (the deleted mark for a deleted one), the original small beside it; every row keeps
    // room for that, so that the texts stay aligned.
    const int box = rect.height();
    const bool theme = cbShowNewPictures->isChecked();
    const int small = theme ? box / 2 : 0;
    const QRect square(rect.topLeft(), QSize(box, box));
    const auto original = DecodeOriginal(i);
    if (theme && working && (working->Replaced || working->Deleted)) {
        if (working->Deleted)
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
    if (colours.bold && boldRowFont_ != lbImages->font()) {
        boldRowFont_ = lbImages->font();
        boldRowFont_.setBold(true);
    }
    painter.setPen(colours.text);
    const int text = box + small + 3;
    rowText_.Draw(painter, colours.bold ? boldRowFont_ : lbImages->font(), label,
                  QRectF(rect.left() + text, rect.top(), qMax(0, rect.width() - text), rect.height()));
    // The keys' place, in every skin: the current row framed in its text colour while the
    // list has the focus.
    if (current && lbImages->hasFocus())
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

QString TfmMain::RowLabel(int index) const
{
    // The picture's Name and the kind of the original, after the readable name.
    const auto i = static_cast<std::size_t>(index);
    const QString& name = session_.ImageNameList[index];
    QString label = name + QStringLiteral(" (") + KindLabel(session_.OriginalImages.at(i).Kind);
    const QString readable = session_.ReadableName(name);
    if (!readable.isEmpty())
        label = readable + QStringLiteral(": ") + label;
    // A replacement reduced to fit says so after its kind.
    if (session_.IsChanged(index)) {
        const TfnImage& working = session_.WorkingImages[i];
        if (working.Replaced && !working.Deleted && working.Fit)
            label += QStringLiteral(" \u2022 ") + FitDescription(*working.Fit);
    }
    return label;
}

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

QImage TfmMain::NewPictureImage(int index)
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
                .arg(session_.OriginalImages.at(static_cast<std::size_t>(index)).Name, e.message()));
    }
    return QImage();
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

QImage TfmMain::PictureAsItStands(int index)
{
    if (!session_.IsChanged(index)) {
        const auto original = DecodeOriginal(index);
        return original ? PictureImage(*original).copy() : QImage();
    }
    if (session_.WorkingImages.at(static_cast<std::size_t>(index)).Deleted)
        return QImage();
    try {
        return PictureImage(*session_.GetNewImagePicture(index)).copy();
    } catch (const GlyphError&) {
        return QImage(); // the panes log why when the picture is shown
    }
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
    const int current = RowToImageIndex(-2);
    QSet<int> selected;
    for (const QModelIndex& index : lbImages->selectionModel()->selectedRows())
        selected.insert(RowToImageIndex(index.row()));

    QStringList rows;
    for (const int i : FilteredPictures())
        rows.append(session_.ImageNameList[i]);
    SetListRows(rows);
    ShowFilteredCount();
    // The current row and the selection stay with their pictures where these are still shown.
    const auto currentRow = std::find(rowPictures_.begin(), rowPictures_.end(), current);
    if (current >= 0 && currentRow != rowPictures_.end())
        SetCurrentRow(static_cast<int>(currentRow - rowPictures_.begin()));
    for (std::size_t row = 0; row < rowPictures_.size(); ++row)
        if (selected.contains(rowPictures_[row]) && rowPictures_[row] != current)
            lbImages->selectionModel()->select(imageRows_->index(static_cast<int>(row)), QItemSelectionModel::Select);
    // The panels and commands follow the current row as the rows now stand; a current row
    // filtered away takes its picture out of the panels.
    lbImagesClick();
}

bool TfmMain::FilterFollowsEdits() const
{
    return edFilterName->text().trimmed().isEmpty()
           && !(cbDeleted->isChecked() && cbReplaced->isChecked() && cbUnchanged->isChecked());
}

void TfmMain::ClearFilter()
{
    {
        const QSignalBlocker text(edFilterName);
        edFilterName->clear();
        for (QCheckBox* box : {cbDeleted, cbReplaced, cbUnchanged}) {
            const QSignalBlocker block(box);
            box->setChecked(true);
        }
    }
    ApplyFilter();
}

void TfmMain::lbImagesClick()
{
    UpdateCommandAvailability();
    const int i = RowToImageIndex(-2);
    if (i < 0) {
        panes_->Clear();
        return;
    }
    const auto index = static_cast<std::size_t>(i);

    const auto original = DecodeOriginal(i);
    const TfnImage& o = session_.OriginalImages.at(index);
    panes_->ShowOriginal(original ? PictureImage(*original).copy() : QImage(), o,
                         session_.Layout().PositionOf(PictureOffset{o.Offset}));

    if (session_.WorkingImages.empty()) {
        panes_->ClearReplacement();
        return;
    }
    const TfnImage& w = session_.WorkingImages.at(index);
    QImage replacement;
    if (w.Replaced && !w.Deleted) {
        try {
            replacement = PictureImage(*session_.GetNewImagePicture(i)).copy();
        } catch (const GlyphError& e) {
            Log(QStringLiteral("Image %1: %2").arg(w.Name, e.message()));
        }
    }
    // The record as decoding its new data left it.
    panes_->ShowReplacement(replacement, session_.WorkingImages.at(index));
}

void TfmMain::ShowFilteredCount()
{
    SetText(lbFilteredImages, TrNoop("Images shown: %1"), {QString::number(imageRows_->rowCount())});
    // A filter that hides every picture says so where the rows would be.
    pnNoRows->setVisible(imageRows_->rowCount() == 0 && session_.ImageCount() > 0);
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

void TfmMain::lbImagesKeyDown()
{
    btDelImg->click();
    lbImages->setFocus();
}

void TfmMain::lbImagesMouseMove(const QPoint& position)
{
    const QModelIndex index = lbImages->indexAt(position);
    QString hint;
    if (index.isValid()) {
        const QString name = index.data().toString();
        // With a readable name the id stays in sight beside it.
        const QString readable = session_.NamesMap ? ReadableName(*session_.NamesMap, name) : QString();
        hint = readable.isEmpty() ? name : readable + QStringLiteral(" (") + name + QLatin1Char(')');
    }
    if (hint == currentHint_)
        return;
    currentHint_ = hint;
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(lbImages->viewport()->mapToGlobal(position), hint, lbImages->viewport());
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Delete, on the main keys or the keypad.
    if (watched == lbImages && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete
        && (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        lbImagesKeyDown();
        return true;
    }
    if (watched == lbImages->viewport()) {
        if (event->type() == QEvent::MouseMove)
            lbImagesMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            lbImagesMouseMove(QPoint(-1, -1));
        else if (event->type() == QEvent::ToolTip)
            return true; // the hint follows the mouse at once instead
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::CreateRowMenu()
{
    pmImages = new QMenu(this);
    pmImages->setObjectName(QStringLiteral("pmImages"));
    // The entries belong to the window, which shows their captions in the language chosen.
    const auto entry = [this](const char* name, const char* caption, QAction* command) {
        auto* item = new QAction(this);
        item->setObjectName(QLatin1String(name));
        SetText(item, caption);
        ShowShortcut(item, command->shortcut());
        item->setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, item, &QAction::setEnabled);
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

void TfmMain::lbImagesContextPopup(const QPoint& position)
{
    if (!gate_->Idle())
        return;
    QModelIndex index = lbImages->indexAt(position);
    if (!index.isValid())
        index = lbImages->currentIndex(); // the menu key
    if (!index.isValid())
        return;
    // The row under the mouse is the one the commands act on; a selection it belongs to stays.
    const bool selected = lbImages->selectionModel()->isSelected(index);
    lbImages->selectionModel()->setCurrentIndex(index, selected ? QItemSelectionModel::NoUpdate
                                                                : QItemSelectionModel::ClearAndSelect);
    pmImages->popup(lbImages->viewport()->mapToGlobal(
        lbImages->visualRect(index).contains(position) ? position : lbImages->visualRect(index).center()));
}

} // namespace glyphsmith::gui
