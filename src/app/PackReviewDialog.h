#pragma once

#include "core/commands/IconPack.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace glyphsmith {
class EditSession;
}

namespace glyphsmith::gui {

// What replacing from a folder would do, shown before anything changes: one row for each
// file and picture it names (the file, the picture's id, readable name and kind, and the
// state), the totals, and Replace and Cancel. Replace is offered only when some picture
// will be replaced.
class PackReviewDialog : public QDialog {
    Q_OBJECT
public:
    PackReviewDialog(const EditSession& session, const PackReview& review, const PackBudget& budget, QWidget* parent);

private:
    QTableWidget* rows_;
    QLabel* totals_;
    QPushButton* replace_;
};

} // namespace glyphsmith::gui
