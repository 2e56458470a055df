#include "FileDialogMemory.h"

#include "StoredSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

QString FileDialogMemory::FirstFolder() const
{
    const QString firmwareFolder = FirmwareFolder();
    return firmwareFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                    : firmwareFolder;
}

std::optional<QString> FileDialogMemory::ChooseFile(FileDialog dialog, const QString& filter)
{
    const QString& name = names_[std::size_t(dialog)];
    const QString& own = folders_[std::size_t(dialog)];
    const QString folder = own.isEmpty() ? FirstFolder() : own;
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
    Store();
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
    if (chosen) {
        packFolder_ = *chosen;
        Store();
    }
    return chosen;
}

namespace {

const QString kFoldersSetting = QStringLiteral("FileDialogFolders");
const QString kPackFolderSetting = QStringLiteral("PackFolder");

} // namespace

void FileDialogMemory::Read(const QSettings& settings)
{
    const QStringList stored = settings.value(kFoldersSetting).toStringList();
    for (std::size_t k = 0; k < folders_.size() && k < std::size_t(stored.size()); ++k)
        if (QFileInfo(stored[qsizetype(k)]).isDir())
            folders_[k] = stored[qsizetype(k)];
    if (const QString pack = settings.value(kPackFolderSetting).toString(); QFileInfo(pack).isDir())
        packFolder_ = pack;
}

void FileDialogMemory::Store() const
{
    const std::unique_ptr<QSettings> settings = OpenWindowSettings();
    settings->setValue(kFoldersSetting, QStringList(folders_.begin(), folders_.end()));
    settings->setValue(kPackFolderSetting, packFolder_);
}

} // namespace glyphsmith::gui
