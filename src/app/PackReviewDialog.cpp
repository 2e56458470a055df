#include "PackReviewDialog.h"

#include "ImageList.h"
#include "UserDialogs.h"
#include "core/base/Translation.h"
#include "core/commands/IconPack.h"
#include "core/editing/EditSession.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace glyphsmith::gui {

PackReviewDialog::PackReviewDialog(const EditSession& session, const PackReview& review, const PackBudget& budget,
                                   QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPackReview"));
    setWindowTitle(Tr("Replace from folder"));
    setWindowModality(Qt::ApplicationModal);

    auto* folder = new QLabel(ShownText(Tr("Pictures in %1:").arg(QDir::toNativeSeparators(review.folder))), this);
    folder->setObjectName(QStringLiteral("lbPackFolder"));
    folder->setWordWrap(true);
    folder->setTextFormat(Qt::PlainText);

    rows_ = new QTableWidget(static_cast<int>(review.rows.size()), 5, this);
    rows_->setObjectName(QStringLiteral("tbPackRows"));
    rows_->setHorizontalHeaderLabels({Tr("File"), Tr("Id"), Tr("Readable name"), Tr("Kind"), Tr("State")});
    rows_->verticalHeader()->setVisible(false);
    rows_->verticalHeader()->setDefaultSectionSize(rows_->fontMetrics().height() + 8);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_->setWordWrap(false);
    // The rows stand in the order the pictures are replaced: no sorting.
    rows_->setSortingEnabled(false);
    const QColor dimmed = palette().color(QPalette::Disabled, QPalette::Text);
    for (int r = 0; r < rows_->rowCount(); ++r) {
        const PackRow& row = review.rows[static_cast<std::size_t>(r)];
        QStringList cells{row.fileName, QString(), QString(), QString(), row.Text()};
        if (row.picture >= 0) {
            const TfnImage& image = session.OriginalImages.at(static_cast<std::size_t>(row.picture));
            cells[1] = image.Name;
            cells[2] = session.ReadableName(image.Name);
            cells[3] = KindWord(image.Kind);
            if (cells[3].isEmpty())
                cells[3] = Tr("unknown");
        }
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (row.state != PackState::WillReplace)
                item->setForeground(dimmed);
            rows_->setItem(r, c, item);
        }
    }
    rows_->resizeColumnsToContents();
    rows_->horizontalHeader()->setStretchLastSection(true);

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

    // Wide enough for the columns as filled, within reason; tall enough for a page of rows.
    const QMargins margins = layout->contentsMargins();
    int width = margins.left() + margins.right() + 2 * rows_->frameWidth()
                + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rows_) + 8;
    for (int c = 0; c < rows_->columnCount(); ++c)
        width += rows_->columnWidth(c);
    resize(std::clamp(width, 560, 980), 480);
    // Nothing is picked in the table: Enter replaces, Escape cancels.
    rows_->setCurrentItem(nullptr);
    if (replace_->isEnabled())
        replace_->setFocus();
}

} // namespace glyphsmith::gui
