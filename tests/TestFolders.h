#pragma once

// The one base every test program stands on (through Fixtures.h, GuiTest.h or CliRun.h): the
// user's folders of the program, and of the programs it runs, are its own. Its cache,
// settings and data folders lie in a fresh folder that is removed when it ends, so no test
// touches the user's own or finds what an earlier run left there; all are in place before
// the first test runs.
// - Linux: the XDG variables point into it, for the program and every program it starts.
// - Settings, on every platform: QSettings keeps the user's settings as an ini file in it
//   (on Windows they would go to the registry, which no variable moves).
// - Windows keeps the cache and data folders in the profile, which no variable moves: there
//   Qt's test mode keeps the program off the user's own, and what a test names a cache for
//   takes TestCacheFolder(); the programs a test runs keep no cache (CliRun.h).

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace glyphsmith::test {

// The folder that holds them; set up the first time it is asked for.
inline QString TestFolders()
{
    static QTemporaryDir home;
    static const bool pointed = [] {
        const QDir folders(home.path());
        for (const char* variable : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(variable, folders.filePath(QString::fromLatin1(variable)).toLocal8Bit());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folders.filePath(QStringLiteral("settings")));
#ifdef Q_OS_WIN
        QStandardPaths::setTestModeEnabled(true);
#endif
        return true;
    }();
    static_cast<void>(pointed);
    return home.path();
}

// The cache of prepared pictures for what a test gives a cache folder itself (a window, a
// session): inside the test's folders, empty at the start of each test program.
inline QString TestCacheFolder() { return QDir(TestFolders()).filePath(QStringLiteral("prepared")); }

// Every program that includes this header moves its folders before its tests run.
inline const QString kTestFolders = TestFolders();

} // namespace glyphsmith::test
