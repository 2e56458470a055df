#pragma once

#include <QFrame>

class QBoxLayout;
class QHBoxLayout;

namespace glyphsmith::gui {

// The main window's top bar: the command buttons, then the options and the look. It stands
// in one row, 81 pixels high, where the window's screen has room for it; on a narrower
// screen the options go under the buttons, so that the window still fits.
class TopBar : public QFrame {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent);

    // The rows the controls go into (their parent is the bar).
    QHBoxLayout* Buttons() const { return buttons_; }
    QHBoxLayout* Options() const { return options_; }

    // The least width of the bar in one row, in the language and skin shown.
    int OneRowWidth() const;
    bool OneRow() const;
    void SetOneRow(bool oneRow);

private:
    QBoxLayout* layout_;
    QHBoxLayout* buttons_;
    QHBoxLayout* options_;
};

} // namespace glyphsmith::gui
