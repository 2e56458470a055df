#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace glyphsmith::gui {

// The wait window: shown over the main window while a long command runs, with the
// command's progress. Only the main window hides it; a close request is refused.
class TfmWait : public QWidget {
    Q_OBJECT
public:
    explicit TfmWait(QWidget* mainWindow);

    // Shows the window's texts in the language now selected.
    void Translate();
    // The command's progress, 0 to 100.
    void SetProgress(int percent);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* caption_;
    QLabel* label_;
    QProgressBar* progress_;
};

} // namespace glyphsmith::gui
