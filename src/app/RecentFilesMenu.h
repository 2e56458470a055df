#pragma once

#include "RecentFiles.h"

#include <QObject>
#include <functional>

class QMenu;
class QToolButton;

namespace glyphsmith::gui {

class CommandGate;
class UserDialogs;

// The menu of a button that lists the files last opened with it, the latest first.
// Choosing one opens it through the gate; a file that is gone leaves the list, with a
// message. The list is stored as soon as it changes, not only when the window closes:
// it is the way back to work.
class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    // The menu `menuName` of `button`, its list stored under `settingName`; `open` opens
    // a file chosen in it.
    RecentFilesMenu(QToolButton* button, const char* menuName, const QString& settingName, CommandGate& gate,
                    UserDialogs& dialogs, std::function<void(const QString&)> open);

    // Puts the file first in the list.
    void Add(const QString& fileName);
    // The files listed, the latest first.
    const QStringList& Files() const { return recent_.Files(); }
    // The list as the settings hold it.
    void Read(const QSettings& settings) { recent_.Read(settings); }

private:
    void Fill();
    void OpenRecent(const QString& fileName);
    void Store() const;

    QMenu* menu_;
    RecentFiles recent_;
    CommandGate& gate_;
    UserDialogs& dialogs_;
    std::function<void(const QString&)> open_;
};

} // namespace glyphsmith::gui
