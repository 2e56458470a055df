#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QListWidget;

namespace glyphsmith::gui {

// Where users report problems and find new versions. Settings, so that a distributor can
// point them elsewhere; by default there is no contact address, and the site is the
// project's home page as the build names it.
QString ContactEmail();
QString WebSite();

// The about window: the terms of use, where to report problems, and the thanks list.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* mainWindow);

    // Shows the window's texts in the language now selected.
    void Translate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The window grows taller when the thanks list would not show its every line.
    void FitThanks();

    QLabel* lbAbout_;
    QListWidget* lbThanks_;
    QDialogButtonBox* closeButtons_;
};

} // namespace glyphsmith::gui
