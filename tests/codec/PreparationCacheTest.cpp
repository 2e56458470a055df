// Prepared replacements kept between runs: a request prepared before from the same bytes by
// the same tools runs no tool again; anything it depends on changed, or a damaged result,
// runs them; the folder keeps to its bound, dropping the results used longest ago.
#include "../Fixtures.h"
#include "core/codec/PreparationCache.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace glyphsmith::test {
namespace {

class PreparationCacheTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString runs; // each tool appends its name here

    void SetUp() override
    {
        GLYPHSMITH_SKIP_STAND_IN_TOOLS();
        runs = dir.filePath(QStringLiteral("runs.txt"));
        QDir(dir.path()).mkdir(QStringLiteral("tools"));
        // Tools that leave the picture as it is and say that they ran; asked for its version
        // (once a run, for the key), optipng only answers.
        Tool(QStringLiteral("zopflipng"), "echo zopflipng >> '" + runs.toUtf8() + "'\n");
        Tool(QStringLiteral("optipng"),
             "[ \"$1\" = --version ] && { echo 'OptiPNG version 0.0.1'; exit 0; }\necho optipng >> '" + runs.toUtf8()
                 + "'\n");
    }
    void Tool(const QString& name, const QByteArray& script)
    {
        WriteStandInTool(dir.filePath(QStringLiteral("tools/") + name), script);
    }
    int Runs() const { return static_cast<int>(ReadWholeFile(runs).count('\n')); }
    ReplacementRequest Request(const QString& file, bool fixColors = true) const
    {
        return {file,
                TImageKind::ikPng,
                TImageKind::ikPng,
                fixColors,
                PictureToolPaths::Find(dir.filePath(QStringLiteral("tools"))),
                {},
                {}};
    }
    QString Picture(const QString& name, std::uint32_t seed) const
    {
        return WriteFile(dir, name, MakePicture(8, 8, [seed](int x, int y) {
                                        return 0xFF000000u | (seed * 2654435761u + std::uint32_t(x * 31 + y));
                                    }).Save());
    }
};

TEST_F(PreparationCacheTest, AResultPreparedBeforeRunsNoToolAndAnyChangeRunsThem)
{
    PreparationCache cache(dir.filePath(QStringLiteral("cache")));
    const QString file = Picture(QStringLiteral("a.png"), 1);
    const PreparedReplacement first = PrepareReplacement(Request(file), &cache);
    ASSERT_FALSE(first.failure);
    ASSERT_EQ(Runs(), 2);
    const PreparedReplacement kept = PrepareReplacement(Request(file), &cache);
    EXPECT_EQ(Runs(), 2);
    EXPECT_EQ(kept.bytes, first.bytes);
    EXPECT_EQ(kept.size.width, 8);
    EXPECT_EQ(kept.tools.log, first.tools.log);

    // The same bytes under another name are the same file.
    EXPECT_EQ(PrepareReplacement(Request(WriteFile(dir, QStringLiteral("b.png"), ReadWholeFile(file))), &cache).bytes,
              first.bytes);
    EXPECT_EQ(Runs(), 2);
    // Other bytes, or another option, are prepared anew.
    Picture(QStringLiteral("a.png"), 2);
    PrepareReplacement(Request(file), &cache);
    EXPECT_EQ(Runs(), 4);
    // Unfixed, a PNG entry's file is taken as it is: no tool runs, and the fixed result is not it.
    EXPECT_EQ(PrepareReplacement(Request(file, false), &cache).bytes, ReadWholeFile(file));
    EXPECT_EQ(PrepareReplacement(Request(file, false), &cache).bytes, ReadWholeFile(file));
    EXPECT_EQ(Runs(), 4);

    // A damaged result counts as none, is dropped, and made again.
    QDir folder(dir.filePath(QStringLiteral("cache")));
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile damaged(folder.filePath(name));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        damaged.seek(damaged.size() - 3);
        damaged.write("xyz");
    }
    EXPECT_EQ(PrepareReplacement(Request(file), &cache).bytes.size(), PrepareReplacement(Request(file)).bytes.size());
    EXPECT_EQ(Runs(), 8);
    PrepareReplacement(Request(file), &cache);
    EXPECT_EQ(Runs(), 8);

#ifndef Q_OS_WIN
    // A FIFO in a result's place is never waited on: it counts as none and goes.
    for (const QString& name : folder.entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::remove(folder.filePath(name)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0600), 0);
    }
    PrepareReplacement(Request(file), &cache);
    EXPECT_EQ(Runs(), 10);
    EXPECT_TRUE(QFileInfo(folder.filePath(PreparationCache::KeyOf(Request(file), ReadWholeFile(file)))).isFile());
#endif
}

TEST_F(PreparationCacheTest, TheFolderKeepsToItsBoundDroppingTheOldestFirst)
{
    // Room for about three results.
    const QString folder = dir.filePath(QStringLiteral("cache"));
    PreparationCache probe(folder);
    PrepareReplacement(Request(Picture(QStringLiteral("probe.png"), 99)), &probe);
    const qint64 one = QDir(folder).entryInfoList(QDir::Files).value(0).size();
    QDir(folder).removeRecursively();
    ASSERT_GT(one, 0);

    PreparationCache cache(folder, 3 * one + one / 2);
    QStringList files;
    for (std::uint32_t k = 0; k < 6; ++k) {
        files.append(Picture(QStringLiteral("p%1.png").arg(k), 10 + k));
        PrepareReplacement(Request(files.last()), &cache);
        QThread::msleep(20); // results told apart by their times
    }
    qint64 held = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        held += info.size();
    EXPECT_LE(held, 3 * one + one / 2);
    const int before = Runs();
    PrepareReplacement(Request(files.last()), &cache); // the newest is kept
    EXPECT_EQ(Runs(), before);
    PrepareReplacement(Request(files.first()), &cache); // the oldest is gone
    EXPECT_EQ(Runs(), before + 2);
}

} // namespace
} // namespace glyphsmith::test
