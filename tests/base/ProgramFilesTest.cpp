// Where the program keeps its settings and cache, as the tests see it: in folders of the
// test program's own (TestFolders.h), never the user's.
#include "../Fixtures.h"
#include "core/base/ProgramFiles.h"

#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

TEST(ProgramFilesTest, TheTestsKeepTheSettingsAndTheCacheInFoldersOfTheirOwn)
{
    EXPECT_TRUE(ProgramSettings()->fileName().startsWith(TestFolders())) << ProgramSettings()->fileName().toStdString();
#ifdef Q_OS_WIN
    // The profile's folders are Qt's test folders there; what a test caches goes into its own.
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
#else
    for (const QString& folder : {CacheFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)})
        EXPECT_TRUE(folder.startsWith(TestFolders())) << folder.toStdString();
#endif
    EXPECT_TRUE(TestCacheFolder().startsWith(TestFolders()));
}

} // namespace
} // namespace glyphsmith::test
