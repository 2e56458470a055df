#pragma once

#include "MainParts.h"

#include <QObject>

class QAction;
class QCheckBox;
class QToolBar;

namespace glyphsmith::gui {

class ListController;
class ProjectController;

// Patches: "Make .vkp patch" writes the patch of the edits and shows what it wrote, the
// developer's "Restore graphics patch" writes the original picture area back, and "Open
// patch..." makes the pictures a patch changes the edits, asking for its firmware when none
// is open; "Port a patch from another firmware..." carries the edits of a patch made for
// another firmware to the one open. "Include all graphics in VKP" is its option.
class PatchController : public QObject {
    Q_OBJECT
public:
    PatchController(const MainParts& parts, ListController& list, ProjectController& project);

    void AddDeveloperTools(QToolBar* bar);
    // A patch given to open, chosen, dropped or named on the command line: every such route
    // comes here. After the unsaved-edits question, its pictures become the edits.
    void OpenPatchFile(const QString& fileName);
    void SyncOptions();
    // The commands of a firmware with pictures.
    void UpdateCommandAvailability(bool pictures);

    QAction* acOpenPatch = nullptr;
    QAction* acPortPatch = nullptr;
    QAction* acMakeVKP = nullptr;
    QCheckBox* cbAllGraphicsInVKP = nullptr;

private:
    void acMakeVKPExecute();
    void ShowPatchMade(const QString& vkpFile, const QString& previewFile);
    void btRestoreGraphicsVKPClick();
    void acOpenPatchExecute();
    // The firmware the patch was made for and the patch chosen, its edits carried to the
    // firmware open, and what became of each said.
    void acPortPatchExecute();
    // Asks for the firmware a patch is for and opens it; false when none was opened.
    bool OpenFirmwareForPatch(const QString& patch);
    // The version a patch names: guessed from the firmware's file name, else asked.
    std::optional<QString> FirmwareVersion();
    // The file a patch is written to, chosen in the save dialog and written over only when
    // the user says so.
    std::optional<QString> PatchTarget();

    MainParts parts_;
    EditSession& session_;
    ListController& list_;
    ProjectController& project_;
};

} // namespace glyphsmith::gui
