#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace glyphsmith::gui {

namespace {

// One spelling per file, whatever folder the program was started in.
QString Normal(const QString& fileName) { return QFileInfo(fileName).absoluteFilePath(); }

} // namespace

void RecentFiles::Add(const QString& fileName)
{
    const QString file = Normal(fileName);
    files_.removeAll(file);
    files_.prepend(file);
    while (files_.size() > kMaxFiles)
        files_.removeLast();
}

void RecentFiles::Remove(const QString& fileName) { files_.removeAll(Normal(fileName)); }

void RecentFiles::Read(const QSettings& settings)
{
    files_.clear();
    // Added oldest first, so that a stored list keeps its order and its limit.
    const QStringList stored = settings.value(settingName_).toStringList();
    for (auto it = stored.crbegin(); it != stored.crend(); ++it)
        if (!it->trimmed().isEmpty())
            Add(*it);
}

void RecentFiles::Write(QSettings& settings) const { settings.setValue(settingName_, files_); }

} // namespace glyphsmith::gui
