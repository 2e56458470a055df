// File names as the system gives them, inputs that are no regular file or too large, and
// writes that fail on a full disk.
#include "../Fixtures.h"
#include "core/base/CheckedSaveFile.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace glyphsmith::test {
namespace {

TEST(FileNamesTest, EveryByteOfANameComesBack)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows names files in UTF-16, which Qt keeps as it is";
#endif
    const QByteArray names[] = {
        "plain.vkp",
        "\xD0\x9F\xD1\x80\xD0\xB8.vkp", // Cyrillic, UTF-8
        "emoji\xF0\x9F\x98\x80.png",    // four bytes, a surrogate pair in Qt
        "out\xFF.vkp",                  // no UTF-8 at all
        "latin1 caf\xE9.raw",           // a Latin-1 name
        "cut\xE2\x82",                  // a sequence cut short at the end
        "overlong\xC0\xAF and surrogate\xED\xA0\x80",
        "\x80\xBF\xFE",
    };
    for (const QByteArray& bytes : names) {
        const QString name = FileNameFromSystem(bytes);
        EXPECT_EQ(SystemFileName(name), bytes) << bytes.toHex().toStdString();
        const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
        EXPECT_EQ(HoldsEscapedBytes(name), !utf8) << bytes.toHex().toStdString();
        if (utf8) {
            EXPECT_EQ(name, QString::fromUtf8(bytes));
        }
    }
    // A character of its own after a pair is no escaped byte.
    EXPECT_EQ(SystemFileName(QString::fromUtf8("\xF0\x90\x82\x80")), QByteArray("\xF0\x90\x82\x80"));
}

#ifndef Q_OS_WIN
// A name that is no UTF-8, made as the system makes it.
QString MakeRawFile(const QTemporaryDir& dir, const QByteArray& leaf, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + leaf;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
    return FileNameFromSystem(path);
}
#endif

TEST(FileNamesTest, FilesNamedWithAnyBytesAreReadListedAndWrittenUnderThatName)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows names files in UTF-16, which Qt keeps as it is";
#else
    const QTemporaryDir dir;
    const QString in = MakeRawFile(dir, "in\xFF.png", "picture bytes");
    EXPECT_EQ(ReadFileBytes(in), QByteArray("picture bytes"));
    EXPECT_EQ(StatusOfFile(in).kind, FileKind::Regular);

    // Written twice: the second replaces the first under the very same bytes.
    const QString out = FileNameFromSystem(QFile::encodeName(dir.path()) + "/out\xFF\xFE.vkp");
    SaveFileAtomically(out, "first");
    SaveFileAtomically(out, "second");
    struct stat status { };
    ASSERT_EQ(::stat((QFile::encodeName(dir.path()) + "/out\xFF\xFE.vkp").constData(), &status), 0);
    EXPECT_EQ(ReadFileBytes(out), QByteArray("second"));

    // In a folder whose own name is no UTF-8, too.
    const QString folder = FileNameFromSystem(QFile::encodeName(dir.path()) + "/f\xE9/deeper");
    EXPECT_EQ(MakeFolders(folder), QString());
    SaveFileAtomically(folder + QStringLiteral("/p.png"), "in a raw folder");
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/p.png")), QByteArray("in a raw folder"));

    QStringList listed;
    for (const FolderEntry& entry : ListFolder(dir.path()))
        listed.append(entry.name);
    listed.sort();
    QStringList expected{FileNameFromSystem("f\xE9"), FileNameFromSystem("in\xFF.png"),
                         FileNameFromSystem("out\xFF\xFE.vkp")};
    expected.sort();
    // Nothing else was left in the folder: no stand-in name of a write.
    EXPECT_EQ(listed, expected);
    // Qt cannot remove what it cannot name.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.path()});
#endif
}

TEST(InputFilesTest, OnlyRegularFilesWithinTheirLimitAreRead)
{
    const QTemporaryDir dir;
    // Sparse: as large as a file may claim to be, without the disk.
    QFile large(dir.filePath(QStringLiteral("large.xml")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(LimitOf(InputKind::NamesFile).maxBytes + 1));
    large.close();
    struct Case {
        QString path;
        QString reason;
    };
    std::vector<Case> cases{
        {dir.path(), QStringLiteral("it is a folder, not a file")},
        {large.fileName(), QStringLiteral("it holds %1 bytes, and a names file may hold at most %2")
                               .arg(LimitOf(InputKind::NamesFile).maxBytes + 1)
                               .arg(LimitOf(InputKind::NamesFile).maxBytes)},
    };
#ifndef Q_OS_WIN
    // Neither is ever waited on, nor read to its end.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    cases.push_back({fifo, QStringLiteral("it is a named pipe (FIFO), not a file")});
    cases.push_back({QStringLiteral("/dev/zero"), QStringLiteral("it is a character device, not a file")});
#endif
    for (const Case& c : cases) {
        try {
            ReadFileBytes(c.path, InputKind::NamesFile, QStringLiteral("Cannot read the names file"));
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const GlyphError& e) {
            EXPECT_EQ(e.file(), c.path);
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read the names file\n\r")));
        }
    }
    // Within the limit, read whole.
    EXPECT_EQ(ReadFileBytes(WriteFile(dir, QStringLiteral("n.xml"), "<x/>"), InputKind::NamesFile), "<x/>");
}

TEST(CheckedSaveFileTest, AFullDiskFailsTheWriteWithTheSystemsReasonAndKeepsTheOldFile)
{
    SmallDisk disk(256);
    GLYPHSMITH_SKIP_WITHOUT(disk);
    const QString small = disk.Path(QStringLiteral("small.vkp"));
    const QString large = disk.Path(QStringLiteral("large.vkp"));
    SaveFileAtomically(small, "old small");
    SaveFileAtomically(large, "old large");
    disk.Fill();
    const QStringList before = QDir(disk.Path(QString())).entryList(QDir::Files);
    // A write the buffer would have taken, and one larger than any buffer.
    for (const auto& [file, bytes] :
         {std::pair{small, QByteArray(600, 'x')}, std::pair{large, QByteArray(3 << 20, 'y')}}) {
        try {
            SaveFileAtomically(file, bytes);
            ADD_FAILURE() << "written " << file.toStdString();
        } catch (const GlyphError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_EQ(e.reason(), QStringLiteral("No space left on device"));
        }
    }
    EXPECT_EQ(ReadFileBytes(small), "old small");
    EXPECT_EQ(ReadFileBytes(large), "old large");
    EXPECT_EQ(QDir(disk.Path(QString())).entryList(QDir::Files), before);
}

TEST(CheckedSaveFileTest, WhatIsReadBackIsWhatTheFileHoldsAndNothingIsInPlaceBeforeTheCommit)
{
    const QTemporaryDir dir;
    const QString target = WriteFile(dir, QStringLiteral("p.vkp"), "old");
    {
        CheckedSaveFile file(target);
        file.Write("0123456789");
        file.Write("abc");
        EXPECT_EQ(file.ReadBack(0, 100), QByteArray("0123456789abc"));
        EXPECT_EQ(file.ReadBack(8, 3), QByteArray("89a"));
        EXPECT_EQ(ReadFileBytes(target), "old");
        // Dropped without a commit.
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.vkp")});
}

} // namespace
} // namespace glyphsmith::test
