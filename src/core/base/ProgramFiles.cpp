#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace glyphsmith {

namespace {

// The data folders, with `besideFolder` standing for the executable's when given. The
// installed data folder is always found from the executable itself.
QStringList Folders(const QString& besideFolder)
{
    QStringList folders;
    // Without an application (a test, a benchmark) there is no executable's folder, and the
    // user's data folder would be the one every program shares.
    const bool application = QCoreApplication::instance() != nullptr;
    const QString executableFolder = application ? QCoreApplication::applicationDirPath() : QString();
    const QString beside = besideFolder.isEmpty() ? executableFolder : besideFolder;
    if (!beside.isEmpty())
        folders.append(QDir::cleanPath(beside));
    if (application && PortableFolder().isEmpty()) {
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!user.isEmpty())
            folders.append(QDir::cleanPath(user));
    }
    if (!executableFolder.isEmpty())
        folders.append(QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(GLYPHSMITH_DATA_FROM_BIN))));
    folders.removeDuplicates();
    return folders;
}

} // namespace

QString PortableFolder()
{
    if (!QCoreApplication::instance())
        return {};
    const QString folder = QCoreApplication::applicationDirPath();
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(kPortableMarker))) ? folder : QString();
}

std::unique_ptr<QSettings> ProgramSettings()
{
    if (const QString portable = PortableFolder(); !portable.isEmpty())
        return std::make_unique<QSettings>(QDir(portable).filePath(QStringLiteral("Glyphsmith.ini")),
                                           QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope,
                                       QLatin1String(kOrganizationName), QLatin1String(kApplicationName));
}

QString CacheFolder()
{
    if (const QString portable = PortableFolder(); !portable.isEmpty())
        return QDir(portable).filePath(QStringLiteral("cache"));
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString ProgramVersion() { return QStringLiteral(GLYPHSMITH_VERSION); }

QString ProgramHomePage() { return QStringLiteral(GLYPHSMITH_HOMEPAGE); }

QString DownloadPage() { return ProgramHomePage() + QStringLiteral("/download"); }

QString ProgramTitle() { return QLatin1String(kApplicationName) + QStringLiteral(" v") + ProgramVersion(); }

void SetProgramIdentity()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
    QCoreApplication::setApplicationVersion(ProgramVersion());
}

QStringList DataFolders() { return Folders({}); }

QStringList FindDataPaths(const QString& name)
{
    QStringList found;
    for (const QString& folder : DataFolders()) {
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.exists())
            found.append(candidate.absoluteFilePath());
    }
    return found;
}

QString FindDataFile(const QString& name)
{
    const QStringList found = FindDataPaths(name);
    return found.isEmpty() ? QString() : found.constFirst();
}

QString FindProgram(const QString& name, const QString& besideFolder)
{
    const QStringList names{name, name + QStringLiteral(".exe")};
    for (const QString& folder : Folders(besideFolder))
        for (const QString& candidate : names) {
            const QFileInfo file(QDir(folder).filePath(candidate));
            if (file.isFile() && file.isExecutable())
                return file.absoluteFilePath();
        }
    for (const QString& candidate : names) {
        QString onPath = QStandardPaths::findExecutable(candidate);
        if (!onPath.isEmpty())
            return onPath;
    }
    return {};
}

} // namespace glyphsmith
