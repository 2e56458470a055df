#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace glyphsmith::gui {

// The theme being made, in view: every edited picture as original -> new, with its name,
// both sizes and whether it was reduced, exactly as the labelled sheet that "Save sheet..."
// writes.
class TfmTheme : public QDialog {
    Q_OBJECT
public:
    TfmTheme(const QImage& sheet, const QString& title, QWidget* parent);

    const QImage& Sheet() const { return sheet_; }

Q_SIGNALS:
    void SaveSheetClicked();

private:
    QImage sheet_;
};

} // namespace glyphsmith::gui
