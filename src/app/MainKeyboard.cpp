// The main window from the keyboard: the keys that belong to one control (the list's
// delete keys, the arrow keys of the buttons with a menu) and the order Tab follows.
#include "MainWindow.h"

#include "EditController.h"
#include "ListController.h"

#include <QAction>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QToolButton>

namespace glyphsmith::gui {

namespace {

// Down or Alt+Down on a button with a menu opens the menu, as on a combo box.
class MenuButtonKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button || !button->menu() || key->key() != Qt::Key_Down
            || (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier))
            return false;
        button->showMenu();
        return true;
    }
};

} // namespace

void TfmMain::CreateKeyboardRoutes()
{
    // Ctrl+Delete deletes pictures only while the list (or the delete button) has the keys:
    // typed in the filter box it deletes the word after the cursor, as there it should.
    removeAction(edit_->acDeleteImg);
    list_->lbImages->addAction(edit_->acDeleteImg);
    edit_->acDeleteImg->setShortcutContext(Qt::WidgetShortcut);

    auto* menuKeys = new MenuButtonKeys(this);
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->menu())
            button->installEventFilter(menuKeys);

    // Tab goes through the top bar as it is seen, left to right.
    for (qsizetype k = 1; k < topBarTabOrder_.size(); ++k)
        setTabOrder(topBarTabOrder_[k - 1], topBarTabOrder_[k]);
}

} // namespace glyphsmith::gui
