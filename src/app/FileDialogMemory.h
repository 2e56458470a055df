#pragma once

#include "UserDialogs.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

class QSettings;

namespace glyphsmith::gui {

// What the main window's file dialogs remember, from one run to the next. Each of the
// four dialogs opens in the folder of the file last chosen in it, with the name it holds;
// one that has none yet opens in the firmware's folder, or in the user's documents while
// no firmware is open, never in the folder the program happened to start in. The save
// dialog follows the folder of the firmware opened until the user chooses a folder of
// their own there. The folder chooser of packs opens at the folder last chosen in it, at
// first the firmware's.
class FileDialogMemory {
public:
    // `firmwareFile` gives the file of the firmware open, or nothing while none is.
    FileDialogMemory(UserDialogs& dialogs, std::function<QString()> firmwareFile);

    // The file chosen in `dialog` with `filter`; nothing when cancelled.
    std::optional<QString> ChooseFile(FileDialog dialog, const QString& filter);
    // The name `dialog` opens with next time.
    void Propose(FileDialog dialog, const QString& name);
    // A file opened another way (dropped, named on the command line, chosen from a menu),
    // remembered as if chosen in `dialog`.
    void Remember(FileDialog dialog, const QString& fileName);
    // The save dialog opens in the folder of the firmware now open, unless the user has
    // chosen a folder of their own.
    void FollowFirmwareFolder();
    // The folder chooser of packs, with `caption`; nothing when cancelled.
    std::optional<QString> ChoosePackFolder(const QString& caption);

    // The folders as the settings keep them. They are stored as soon as they change: they
    // are the way back to work.
    void Read(const QSettings& settings);

private:
    QString FirmwareFolder() const;
    // Where a dialog with no folder of its own opens.
    QString FirstFolder() const;
    void Store() const;

    UserDialogs& dialogs_;
    std::function<QString()> firmwareFile_;
    std::array<QString, 4> names_;   // by FileDialog: the name each dialog holds
    std::array<QString, 4> folders_; // and the folder of the file last chosen in it
    bool saveFolderChosen_ = false;  // the save dialog's folder is the user's, not the firmware's
    QString packFolder_;
};

} // namespace glyphsmith::gui
