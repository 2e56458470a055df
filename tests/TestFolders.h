#pragma once

// The user's folders of a test program: its cache, settings and data folders, and those of
// the programs it runs, lie in a fresh folder of its own that is removed when it ends, so no
// test touches the user's own or finds what an earlier run left there. Windows keeps these
// folders in the profile, which no variable moves: there Qt's test mode keeps the program off
// them, and the programs a test runs keep no cache (CliTest).

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace glyphsmith::test {

// The folder that holds them; set up the first time it is asked for.
inline QString TestFolders()
{
    static QTemporaryDir home;
    static const bool pointed = [] {
        for (const char* variable : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
#ifdef Q_OS_WIN
        QStandardPaths::setTestModeEnabled(true);
#endif
        return true;
    }();
    static_cast<void>(pointed);
    return home.path();
}

// Every program that includes this header moves its folders before its tests run.
inline const QString kTestFolders = TestFolders();

} // namespace glyphsmith::test
