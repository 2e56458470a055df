// Every input that ever broke an entry point, replayed through the same harness the
// fuzzers use. An input that breaks a promise again aborts this test.
#include "harness/Harnesses.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

struct Target {
    const char* folder;
    int (*harness)(const std::uint8_t*, std::size_t);
};

TEST(RegressionTest, SavedInputsRunThroughTheirEntryPoints)
{
    const Target targets[]
        = {{"firmware", fuzz::FuzzFirmware}, {"names", fuzz::FuzzNames}, {"project", fuzz::FuzzProject},
           {"replace", fuzz::FuzzReplace},   {"patch", fuzz::FuzzPatch}, {"vkp", fuzz::FuzzVkp}};
    int replayed = 0;
    for (const Target& t : targets) {
        const QDir folder(QStringLiteral(REGRESS_DIR "/") + QLatin1String(t.folder));
        for (const QString& name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray input = file.readAll();
            SCOPED_TRACE(std::string(t.folder) + "/" + name.toStdString());
            EXPECT_EQ(t.harness(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                static_cast<std::size_t>(input.size())),
                      0);
            ++replayed;
        }
    }
    RecordProperty("replayed", replayed);
}

} // namespace
} // namespace glyphsmith::test
