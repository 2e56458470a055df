#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace glyphsmith {
class EditSession;
}

namespace glyphsmith::gui {

class CommandGate;

// Undo and redo in the main window: the two commands with their shortcuts, their buttons
// whose menus list the history's steps, and the hints that name the next step.
class HistoryController : public QObject {
    Q_OBJECT
public:
    // The commands run through `gate`; `afterMove` runs when a move through the history
    // changed something, with the words that say what was undone or redone.
    HistoryController(EditSession& session, CommandGate& gate, std::function<void(const QString&)> afterMove,
                      QObject* parent);

    // The buttons, undo above redo, each with its menu of steps.
    QWidget* CreateButtons(QWidget* parent);
    // Enables the commands while there is a step to take, and names it in their hints.
    void Refresh();

private:
    void acUndoExecute();
    void acRedoExecute();
    // Moves `steps` steps back (negative) or forward through the history.
    void MoveThroughHistory(int steps);
    void FillHistoryMenu(QMenu* menu, bool undo);

    EditSession& session_;
    CommandGate& gate_;
    std::function<void(const QString&)> afterMove_;
    QAction* acUndo;
    QAction* acRedo;
};

} // namespace glyphsmith::gui
