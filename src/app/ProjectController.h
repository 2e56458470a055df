#pragma once

#include "MainParts.h"

#include <QObject>
#include <QStringList>

class QAction;
class QSettings;
class QToolButton;

namespace glyphsmith::gui {

class ListController;
class NamesController;
class RecentFilesMenu;

// The files of work: opening a firmware (the open button, which stops a running command
// instead), saving and loading projects, the menus of the firmware and projects last opened,
// and the question whether to save unsaved edits before they are lost.
class ProjectController : public QObject {
    Q_OBJECT
public:
    ProjectController(const MainParts& parts, ListController& list, NamesController& names);

    // The menus of the files last opened, on the open and load-project buttons.
    void CreateRecentMenus(QToolButton* openButton, QToolButton* loadButton);
    const QStringList& RecentFirmware() const;
    void ReadSettings(const QSettings& settings);

    // The file is read and its image table found before anything of the work open changes:
    // a file that fails leaves the firmware, its edits, history and title as they were.
    void OpenFirmwareFile(const QString& fileName);
    void LoadProjectFile(const QString& fileName);
    // Before work is replaced or closed: asks whether to save the unsaved edits as a
    // project first. True when the caller may go on (saved, or discarded on purpose).
    bool MayDiscardEdits();

    // The commands of a firmware with pictures.
    void UpdateCommandAvailability(bool pictures);

    QAction* acOpen = nullptr;
    QAction* acLoadProject = nullptr;
    QAction* acSaveProject = nullptr;

private:
    void acOpenExecute();
    void acLoadProjectExecute();
    void acSaveProjectExecute();

    MainParts parts_;
    EditSession& session_;
    ListController& list_;
    NamesController& names_;
    RecentFilesMenu* recentFirmware_ = nullptr; // the menu of the open button
    RecentFilesMenu* recentProjects_ = nullptr; // and of the load-project button
};

} // namespace glyphsmith::gui
