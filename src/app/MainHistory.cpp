// Undo and redo in the main window: the commands with their shortcuts, the two buttons
// whose menus list the history's steps, and the hints that name the next step.
#include "MainWindow.h"

#include "WindowTexts.h"
#include "core/base/Translation.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace glyphsmith::gui {

namespace {

constexpr QSize kHistoryButtonSize(34, 22);

// A step's name as a menu entry: "delete 3 images" reads "Delete 3 images", with its
// ampersands shown as they are.
QString MenuEntryText(QString name)
{
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

QWidget* TfmMain::CreateHistoryButtons(QWidget* parent)
{
    // Undo above redo, each half as high as the picture buttons beside them.
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("pnHistory"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const auto& [button, name, menuName, action, undo] :
         {std::tuple{&btUndo, "btUndo", "pmUndoHistory", acUndo, true},
          std::tuple{&btRedo, "btRedo", "pmRedoHistory", acRedo, false}}) {
        auto* b = new QToolButton(column);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(action);
        b->setFixedSize(kHistoryButtonSize);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        auto* menu = new QMenu(b);
        menu->setObjectName(QLatin1String(menuName));
        connect(menu, &QMenu::aboutToShow, this, [this, menu, undo = undo] { FillHistoryMenu(menu, undo); });
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        layout->addWidget(b);
        *button = b;
    }
    return column;
}

void TfmMain::FillHistoryMenu(QMenu* menu, bool undo)
{
    // The next step first; choosing a step moves through it and every step before it.
    menu->clear();
    const QStringList names = undo ? session_.History().UndoNames() : session_.History().RedoNames();
    for (qsizetype k = 0; k < names.size(); ++k) {
        QAction* entry = menu->addAction(MenuEntryText(names[k]));
        const int steps = static_cast<int>(k + 1);
        connect(entry, &QAction::triggered, this, [this, steps, undo] {
            RunCommand([this, steps, undo] { MoveThroughHistory(undo ? -steps : steps); });
        });
    }
}

void TfmMain::acUndoExecute() { MoveThroughHistory(-1); }

void TfmMain::acRedoExecute() { MoveThroughHistory(1); }

void TfmMain::MoveThroughHistory(int steps)
{
    // The session shows the restored pictures and free space itself.
    if (steps < 0 ? session_.Undo(-steps) : session_.Redo(steps))
        lbImages->setFocus();
}

void TfmMain::HistoryChanged()
{
    const EditHistory& history = session_.History();
    for (const auto& [action, can, next, nothing] :
         {std::tuple{acUndo, history.CanUndo(), history.UndoText(), TrNoop("Undo")},
          std::tuple{acRedo, history.CanRedo(), history.RedoText(), TrNoop("Redo")}}) {
        action->setEnabled(can);
        if (can)
            action->setToolTip(next);
        else
            SetHint(action, nothing);
    }
}

} // namespace glyphsmith::gui
