#pragma once

#include <QWidget>

class QLabel;

namespace glyphsmith::gui {

// The wait window: shown over the main window while a long command runs. Only the main
// window hides it; a close request is refused.
class TfmWait : public QWidget {
    Q_OBJECT
public:
    explicit TfmWait(QWidget* mainWindow);

    // Shows the window's texts in the language now selected.
    void Translate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label_;
};

} // namespace glyphsmith::gui
