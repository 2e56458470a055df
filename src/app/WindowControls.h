#pragma once

#include "SkinManager.h"

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QScrollBar;
class QToolBar;
class QWidget;

namespace glyphsmith::gui {

class CommandGate;

// The width of the main window's left column, with the filter and the picture list, as
// designed and on the first run.
inline constexpr int kLeftColumnWidth = 150;

// Controls of the main window as its parts make them, named as the design names them:
// tests and skins find them by these names.

// A panel; skins draw it by its section (ApplyPanelSection).
QFrame* NewPanel(const char* name, QWidget* parent, const char* section = kSectionPanel);
QCheckBox* NewCheckBox(const char* name, const char* caption, bool checked, QWidget* parent);
QLabel* NewLabel(const char* name, QWidget* parent);
// A word-wrapped label whose minimum height is always the lines it takes at its width: the
// window's minimum size then leaves room for every line, in any language.
void KeepWrappedLines(QLabel* label);
// A text button on a tool bar, named `name`, that runs `command` through the gate. It takes
// the keys from Tab only, as tool bars' buttons do not.
QAction* AddToolButton(QToolBar* bar, const char* name, const char* caption, CommandGate& gate,
                       std::function<void()> command);
// Runs `handler` after every resize of `widget`.
void OnResize(QWidget* widget, std::function<void()> handler);
// A flat scroll bar in the window's palette. The list is scrolled a lot, and the desktop
// styles' own scroll bars, or one a style sheet draws, cost more to repaint than a page of
// rows.
void FlatScrollBar(QScrollBar* bar);

} // namespace glyphsmith::gui
