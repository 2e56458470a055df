#include "PackReviewDialog.h"

#include "ListRows.h"
#include "SideBySide.h"
#include "UserDialogs.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/Translation.h"
#include "core/codec/PngPicture.h"
#include "core/commands/IconPack.h"
#include "core/editing/EditSession.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace glyphsmith::gui {

namespace {

constexpr int kCurrentColumn = 0;
constexpr int kNewColumn = 1;
constexpr int kFileColumn = 2;
constexpr int kNameColumn = 4;
constexpr int kFoundColumn = 6;
constexpr int kStateColumn = 7;

// Draws a thumbnail column: the row's picture fitted into the cell, proportions kept.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    ThumbnailDelegate(PackReviewDialog& dialog, int size)
        : QStyledItemDelegate(&dialog)
        , dialog_(dialog)
        , size_(size)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index); // the selection behind it
        const QImage& picture = dialog_.Picture(index.row(), index.column());
        if (picture.isNull())
            return;
        const int box = std::min({size_, option.rect.width() - 4, option.rect.height() - 4});
        QRect fitted = ThumbnailRect(picture.width(), picture.height(), QRect(0, 0, box, box));
        fitted.moveCenter(option.rect.center());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, fitted.width() < picture.width());
        painter->drawImage(fitted, picture);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(size_ + 4, size_ + 4);
    }

private:
    PackReviewDialog& dialog_;
    int size_;
};

} // namespace

PackReviewDialog::PackReviewDialog(const EditSession& session, const PackReview& review, const PackBudget& budget,
                                   int thumbnailSize, CurrentPicture currentPicture, QWidget* parent)
    : QDialog(parent)
    , review_(review)
    , currentPicture_(std::move(currentPicture))
{
    setObjectName(QStringLiteral("fmPackReview"));
    setWindowTitle(Tr("Replace from folder"));
    setWindowModality(Qt::ApplicationModal);

    auto* folder = new QLabel(ShownText(Tr("Pictures in %1:").arg(QDir::toNativeSeparators(review.folder))), this);
    folder->setObjectName(QStringLiteral("lbPackFolder"));
    folder->setWordWrap(true);
    folder->setTextFormat(Qt::PlainText);

    rows_ = new QTableWidget(static_cast<int>(review.rows.size()), 8, this);
    rows_->setObjectName(QStringLiteral("tbPackRows"));
    rows_->setHorizontalHeaderLabels(
        {Tr("Now"), Tr("New"), Tr("File"), Tr("Id"), Tr("Readable name"), Tr("Kind"), Tr("Found by"), Tr("State")});
    rows_->verticalHeader()->setVisible(false);
    rows_->verticalHeader()->setDefaultSectionSize(std::max(rows_->fontMetrics().height() + 8, thumbnailSize + 4));
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A long state takes a second line of its row rather than the width of the others.
    rows_->setWordWrap(true);
    rows_->setTextElideMode(Qt::ElideMiddle);
    // The rows stand in the order the pictures are replaced: no sorting.
    rows_->setSortingEnabled(false);
    auto* thumbnails = new ThumbnailDelegate(*this, thumbnailSize);
    rows_->setItemDelegateForColumn(kCurrentColumn, thumbnails);
    rows_->setItemDelegateForColumn(kNewColumn, thumbnails);
    const QColor dimmed = palette().color(QPalette::Disabled, QPalette::Text);
    for (int r = 0; r < rows_->rowCount(); ++r) {
        const PackRow& row = review.rows[static_cast<std::size_t>(r)];
        QStringList cells{QString(),
                          QString(),
                          row.fileName,
                          QString(),
                          QString(),
                          QString(),
                          row.found ? FoundByText(*row.found) : QString(),
                          row.Text()};
        // A file the space would not take given the others, by the dry run of the budget.
        std::optional<std::int64_t> unplaced;
        if (row.state == PackState::WillReplace)
            unplaced = budget.ShortOf(session, row.picture);
        if (unplaced)
            cells[kStateColumn]
                += QStringLiteral("; ") + Tr("would not fit the free space: about %1 bytes short").arg(*unplaced);
        if (row.picture >= 0) {
            const TfnImage& image = session.OriginalImages().at(static_cast<std::size_t>(row.picture));
            cells[3] = image.Name;
            cells[4] = session.ReadableName(image.Name);
            cells[5] = KindWord(image.Kind);
        }
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (row.state != PackState::WillReplace)
                item->setForeground(dimmed);
            if (unplaced && c == kStateColumn)
                item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
            if (!cells[c].isEmpty())
                item->setToolTip(cells[c]); // whole, where the column is cut
            rows_->setItem(r, c, item);
        }
    }
    rows_->resizeColumnsToContents();
    for (const int c : {kCurrentColumn, kNewColumn})
        rows_->setColumnWidth(c, std::max(rows_->columnWidth(c), thumbnailSize + 8));
    rows_->horizontalHeader()->setStretchLastSection(true);
    connect(rows_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ShowPictures(row); });

    totals_ = new QLabel(review.TotalsText(), this);
    totals_->setObjectName(QStringLiteral("lbPackTotals"));
    totals_->setWordWrap(true);

    // The space it takes, against what is free, before anything changes.
    auto* space = new QLabel(budget.Text(), this);
    space->setObjectName(QStringLiteral("lbPackBudget"));
    space->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    replace_ = buttons->addButton(Tr("Replace"), QDialogButtonBox::AcceptRole);
    replace_->setObjectName(QStringLiteral("btPackReplace"));
    replace_->setEnabled(review.Count(PackState::WillReplace) > 0);
    replace_->setDefault(replace_->isEnabled());
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btPackCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folder);
    layout->addWidget(rows_, 1);
    layout->addWidget(totals_);
    layout->addWidget(space);
    layout->addWidget(buttons);

    // Wide enough for the columns as filled, within reason and the screen; tall enough for a
    // page of rows. The state keeps its room: the file and name columns give way first.
    const QMargins margins = layout->contentsMargins();
    const int chrome = margins.left() + margins.right() + 2 * rows_->frameWidth()
                       + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rows_) + 8;
    int width = chrome;
    for (int c = 0; c < rows_->columnCount(); ++c)
        width += rows_->columnWidth(c);
    const QRect screen = parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1024, 600);
    const int shown = std::clamp(width, 560, std::min(980, screen.width() - 40));
    resize(shown, std::min(480, screen.height() - 60));
    FitColumns(shown - chrome);
    // Nothing is picked in the table: Enter replaces, Escape cancels.
    rows_->setCurrentItem(nullptr);
    if (replace_->isEnabled())
        replace_->setFocus();
}

void PackReviewDialog::FitColumns(int room)
{
    int fixed = 0;
    for (int c = 0; c < rows_->columnCount(); ++c)
        if (c != kFileColumn && c != kNameColumn && c != kStateColumn)
            fixed += rows_->columnWidth(c);
    const int file = rows_->columnWidth(kFileColumn);
    const int name = rows_->columnWidth(kNameColumn);
    const int state = rows_->columnWidth(kStateColumn);
    if (fixed + file + name + state <= room)
        return;
    // The state on two lines, with room to spare (three where two leave too little for the
    // file and the name); the file and the name share what is left, cut in their middle
    // (their hints hold them whole), never narrower than a short name.
    constexpr int kLeast = 90;
    int lines = 2;
    if (fixed + state * 3 / 5 + 24 + 2 * kLeast > room)
        lines = 3;
    const int stateWanted = std::max(state * 6 / (5 * lines) + 24, room - fixed - file - name);
    const int left = std::max(2 * kLeast, room - fixed - stateWanted);
    const int fileShare = std::max(kLeast, left * file / std::max(1, file + name));
    rows_->setColumnWidth(kFileColumn, std::min(file, fileShare));
    rows_->setColumnWidth(kNameColumn, std::min(name, std::max(kLeast, left - fileShare)));
    rows_->setColumnWidth(kStateColumn, std::max(stateWanted, room - fixed - rows_->columnWidth(kFileColumn)
                                                                  - rows_->columnWidth(kNameColumn)));
    // Rows as high as the lines.
    QHeaderView* heights = rows_->verticalHeader();
    heights->setDefaultSectionSize(std::max(heights->defaultSectionSize(), lines * fontMetrics().lineSpacing() + 8));
}

const QImage& PackReviewDialog::Picture(int row, int column)
{
    const qint64 key = qint64(row) * 2 + column;
    if (const auto found = pictures_.constFind(key); found != pictures_.constEnd())
        return found.value();
    QImage picture;
    const PackRow& packRow = review_.rows.at(static_cast<std::size_t>(row));
    if (column == kCurrentColumn) {
        if (packRow.picture >= 0)
            picture = currentPicture_(packRow.picture);
    } else {
        // A file that is no picture shows none; its state says why.
        try {
            const QByteArray bytes = ReadFileBytes(review_.FilePath(packRow));
            const PngPicture file = PngPicture::Load(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                           static_cast<std::size_t>(bytes.size())));
            picture = PictureImage(file).copy();
        } catch (const GlyphError&) {
        } catch (const std::bad_alloc&) {
        }
    }
    return *pictures_.insert(key, picture);
}

void PackReviewDialog::ShowPictures(int row)
{
    auto* pictures = new QDialog(this);
    pictures->setObjectName(QStringLiteral("fmPackPictures"));
    pictures->setAttribute(Qt::WA_DeleteOnClose);
    pictures->setWindowTitle(review_.rows.at(static_cast<std::size_t>(row)).fileName);
    auto* grid = new QGridLayout(pictures);
    AddSideBySide(*pictures, *grid, 0, Tr("Now"), Picture(row, kCurrentColumn), "imPackCurrent", Tr("New"),
                  Picture(row, kNewColumn), "imPackNew");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, pictures);
    connect(buttons, &QDialogButtonBox::rejected, pictures, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 2);
    pictures->open();
}

} // namespace glyphsmith::gui
