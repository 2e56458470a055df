#include "RecentFilesMenu.h"

#include "CommandGate.h"
#include "StoredSettings.h"
#include "UserDialogs.h"
#include "core/base/Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

namespace glyphsmith::gui {

RecentFilesMenu::RecentFilesMenu(QToolButton* button, const char* menuName, const QString& settingName,
                                 CommandGate& gate, UserDialogs& dialogs, std::function<void(const QString&)> open)
    : QObject(button)
    , menu_(new QMenu(button))
    , recent_(settingName)
    , gate_(gate)
    , dialogs_(dialogs)
    , open_(std::move(open))
{
    menu_->setObjectName(QLatin1String(menuName));
    menu_->setToolTipsVisible(true);
    connect(menu_, &QMenu::aboutToShow, this, &RecentFilesMenu::Fill);
    button->setMenu(menu_);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void RecentFilesMenu::Add(const QString& fileName)
{
    recent_.Add(fileName);
    Store();
}

void RecentFilesMenu::Fill()
{
    menu_->clear();
    if (recent_.Files().isEmpty()) {
        menu_->addAction(Tr("No recent files"))->setEnabled(false);
        return;
    }
    for (const QString& file : recent_.Files()) {
        QString shown = QDir::toNativeSeparators(file);
        QAction* entry = menu_->addAction(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setData(file);
        connect(entry, &QAction::triggered, this, [this, file] { gate_.Run([this, file] { OpenRecent(file); }); });
    }
}

void RecentFilesMenu::OpenRecent(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        recent_.Remove(fileName);
        Store();
        dialogs_.ShowMessage(
            Tr("File not found"),
            Tr("The file is no longer there and leaves the list:\n\r%1").arg(QDir::toNativeSeparators(fileName)),
            MessageIcon::Warning);
        return;
    }
    open_(fileName);
}

void RecentFilesMenu::Store() const { recent_.Write(*OpenWindowSettings()); }

} // namespace glyphsmith::gui
