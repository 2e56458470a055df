// Every input that ever broke an entry point, replayed through the same harness the
// fuzzers use. An input that breaks a promise again aborts this test; one that says
// anything else than the outcome stated beside it (NAME.expected) fails it.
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

constexpr char kExpected[] = ".expected";

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RegressionTest, SavedInputsGiveTheOutcomeStatedBesideThem)
{
    const Target targets[]
        = {{"firmware", fuzz::FuzzFirmware}, {"names", fuzz::FuzzNames}, {"project", fuzz::FuzzProject},
           {"replace", fuzz::FuzzReplace},   {"patch", fuzz::FuzzPatch}, {"vkp", fuzz::FuzzVkp},
           {"manifest", fuzz::FuzzManifest}, {"port", fuzz::FuzzPort}};
    int replayed = 0;
    for (const Target& t : targets) {
        const QDir folder(QStringLiteral(REGRESS_DIR "/") + QLatin1String(t.folder));
        for (const QString& name : folder.entryList(QDir::Files)) {
            if (name.endsWith(QLatin1String(kExpected)))
                continue;
            SCOPED_TRACE(std::string(t.folder) + "/" + name.toStdString());
            const QByteArray input = ReadAll(folder.filePath(name));
            ASSERT_FALSE(input.isEmpty());
            EXPECT_EQ(t.harness(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                static_cast<std::size_t>(input.size())),
                      0);
            const std::string outcome = fuzz::LastOutcome().join(QLatin1Char('\n')).toStdString();
            const QString expected = folder.filePath(name + QLatin1String(kExpected));
            if (!QFile::exists(expected))
                ADD_FAILURE() << "no " << name.toStdString() << kExpected << " beside the input; it says:\n" << outcome;
            else
                EXPECT_EQ(outcome, QString::fromUtf8(ReadAll(expected)).trimmed().toStdString());
            ++replayed;
        }
    }
    RecordProperty("replayed", replayed);
}

} // namespace
} // namespace glyphsmith::test
