#include "HistoryController.h"

#include "CommandGate.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"
#include "core/editing/EditSession.h"

#include <QAction>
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

HistoryController::HistoryController(EditSession& session, CommandGate& gate,
                                     std::function<void(const QString&)> afterMove, QObject* parent)
    : QObject(parent)
    , session_(session)
    , gate_(gate)
    , afterMove_(std::move(afterMove))
    // Their hints name the step they would undo or redo once there is one (Refresh).
    , acUndo(gate.NewAction("acUndo", TrNoop("Undo"), QStringLiteral("undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                            [this] { acUndoExecute(); }))
    , acRedo(gate.NewAction("acRedo", TrNoop("Redo"), QStringLiteral("redo"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { acRedoExecute(); }))
{
    acRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

QWidget* HistoryController::CreateButtons(QWidget* parent)
{
    // Each half as high as the picture buttons beside them.
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("pnHistory"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const auto& [name, menuName, action, undo] :
         {std::tuple{"btUndo", "pmUndoHistory", acUndo, true}, std::tuple{"btRedo", "pmRedoHistory", acRedo, false}}) {
        auto* button = new QToolButton(column);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        button->setFixedSize(kHistoryButtonSize);
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        auto* menu = new QMenu(button);
        menu->setObjectName(QLatin1String(menuName));
        connect(menu, &QMenu::aboutToShow, this, [this, menu, undo = undo] { FillHistoryMenu(menu, undo); });
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        layout->addWidget(button);
    }
    return column;
}

void HistoryController::FillHistoryMenu(QMenu* menu, bool undo)
{
    // The next step first; choosing a step moves through it and every step before it.
    menu->clear();
    const QStringList names = undo ? session_.History().UndoNames() : session_.History().RedoNames();
    for (qsizetype k = 0; k < names.size(); ++k) {
        QAction* entry = menu->addAction(MenuEntryText(names[k]));
        const int steps = static_cast<int>(k + 1);
        connect(entry, &QAction::triggered, this,
                [this, steps, undo] { gate_.Run([this, steps, undo] { MoveThroughHistory(undo ? -steps : steps); }); });
    }
}

void HistoryController::acUndoExecute() { MoveThroughHistory(-1); }

void HistoryController::acRedoExecute() { MoveThroughHistory(1); }

void HistoryController::MoveThroughHistory(int steps)
{
    // What is moved through, named before it moves.
    const bool undo = steps < 0;
    const QStringList names = undo ? session_.History().UndoNames() : session_.History().RedoNames();
    const qint64 count = std::min<qint64>(undo ? -steps : steps, names.size());
    // The session shows the restored pictures and free space itself.
    if (!(undo ? session_.Undo(-steps) : session_.Redo(steps)))
        return;
    if (count == 1)
        afterMove_((undo ? Tr("Undone: %1") : Tr("Redone: %1")).arg(names.front()));
    else
        afterMove_(
            (undo ? TrN("%1 step undone", "%1 steps undone", count) : TrN("%1 step redone", "%1 steps redone", count))
                .arg(count));
}

void HistoryController::Refresh()
{
    const EditHistory& history = session_.History();
    for (const auto& [action, can, next, nothing] :
         {std::tuple{acUndo, history.CanUndo(), history.UndoText(), TrNoop("Undo")},
          std::tuple{acRedo, history.CanRedo(), history.RedoText(), TrNoop("Redo")}}) {
        action->setEnabled(can);
        if (can)
            action->setToolTip(WithShortcut(next, action->shortcut()));
        else
            SetHint(action, nothing);
    }
}

} // namespace glyphsmith::gui
