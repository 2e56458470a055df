#include "FileDialogMemory.h"

#include <QDir>
#include <QFileInfo>

namespace glyphsmith::gui {

FileDialogMemory::FileDialogMemory(UserDialogs& dialogs, std::function<QString()> firmwareFile)
    : dialogs_(dialogs)
    , firmwareFile_(std::move(firmwareFile))
{
}

QString FileDialogMemory::FirmwareFolder() const
{
    const QString firmware = firmwareFile_();
    return firmware.isEmpty() ? QString() : QFileInfo(firmware).absolutePath();
}

std::optional<QString> FileDialogMemory::ChooseFile(FileDialog dialog, const QString& filter)
{
    const QString& name = names_[std::size_t(dialog)];
    const QString& folder = folders_[std::size_t(dialog)];
    QString shown = name;
    if (!folder.isEmpty() && !QFileInfo(name).isAbsolute())
        shown = name.isEmpty() ? folder : QDir(folder).filePath(name);
    std::optional<QString> chosen = dialogs_.ChooseFile(dialog, filter, shown);
    if (chosen)
        Remember(dialog, *chosen);
    return chosen;
}

void FileDialogMemory::Propose(FileDialog dialog, const QString& name) { names_[std::size_t(dialog)] = name; }

void FileDialogMemory::Remember(FileDialog dialog, const QString& fileName)
{
    names_[std::size_t(dialog)] = fileName;
    const QString folder = QFileInfo(fileName).absolutePath();
    folders_[std::size_t(dialog)] = folder;
    // Outside the firmware's folder the user has chosen a folder of their own.
    const QString firmwareFolder = FirmwareFolder();
    if (dialog == FileDialog::SaveFile && !firmwareFolder.isEmpty() && folder != firmwareFolder)
        saveFolderChosen_ = true;
}

void FileDialogMemory::FollowFirmwareFolder()
{
    const QString firmwareFolder = FirmwareFolder();
    if (saveFolderChosen_ || firmwareFolder.isEmpty())
        return;
    const auto save = std::size_t(FileDialog::SaveFile);
    folders_[save] = firmwareFolder;
    names_[save] = QFileInfo(names_[save]).fileName();
}

std::optional<QString> FileDialogMemory::ChoosePackFolder(const QString& caption)
{
    const QString start = packFolder_.isEmpty() ? FirmwareFolder() : packFolder_;
    std::optional<QString> chosen = dialogs_.ChooseFolder(caption, start);
    if (chosen)
        packFolder_ = *chosen;
    return chosen;
}

} // namespace glyphsmith::gui
