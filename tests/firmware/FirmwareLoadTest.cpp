#include "../Fixtures.h"
#include "../TestHost.h"
#include "core/base/Error.h"
#include "core/firmware/FirmwareBuffer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

struct Block {
    std::uint32_t address;
    QByteArray data;
};

QByteArray Babe(const std::vector<Block>& blocks, int version = 4, std::int64_t numblocks = -1)
{
    const std::uint32_t n
        = numblocks < 0 ? static_cast<std::uint32_t>(blocks.size()) : static_cast<std::uint32_t>(numblocks);
    QByteArray mbn(896 + 20 * qsizetype(blocks.size()), '\0');
    mbn[0] = static_cast<char>(0xBA);
    mbn[1] = static_cast<char>(0xBE);
    mbn[3] = static_cast<char>(version);
    WriteLe32(mbn, 16, 77);
    WriteLe32(mbn, 744, n);
    for (const Block& b : blocks) {
        QByteArray head(8, '\0');
        WriteLe32(head, 0, b.address);
        WriteLe32(head, 4, static_cast<std::uint32_t>(b.data.size()));
        mbn += head + b.data;
    }
    return mbn;
}

class FirmwareLoadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingHost host;
    FirmwareBuffer buffer;

    std::optional<Notice> Load(const QString& name, const QByteArray& bytes)
    {
        return LoadFirmwareFile(WriteFile(dir, name, bytes), buffer, host);
    }
    QString LoadError(const QString& name, const QByteArray& bytes)
    {
        try {
            Load(name, bytes);
        } catch (const GlyphError& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(FirmwareLoadTest, RawFileIsReadIntoPrivateMemoryAtTheRawImageBase)
{
    const QByteArray raw(5000, 'r');
    Load(QStringLiteral("fw.raw"), raw);
    EXPECT_EQ(buffer.size(), 5000);
    EXPECT_EQ(buffer.imageBase(), 0x44140000u);
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.bytes().data()), buffer.size()), raw);

    // The file is closed again, and whatever happens to it afterwards leaves the bytes alone.
    const QString path = QFileInfo(dir.filePath(QStringLiteral("fw.raw"))).canonicalFilePath();
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        EXPECT_NE(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(10);
    file.write("changed");
    file.close();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.bytes().data()), buffer.size()), raw);
}

TEST_F(FirmwareLoadTest, KindIsChosenByExtensionAlone)
{
    const QByteArray mbn = Babe({{0x44140000, QByteArray(16, 'a')}});
    for (const char* name : {"x.Mbn", "X.MBN"}) {
        Load(QLatin1String(name), mbn);
        EXPECT_EQ(buffer.size(), 16) << name;
    }
    for (const char* name : {"x.bin", "x.raw", "noextension"}) {
        Load(QLatin1String(name), mbn);
        EXPECT_EQ(buffer.size(), mbn.size()) << name;
    }
}

TEST_F(FirmwareLoadTest, FilesThatCannotBeOpenedOrMappedRaiseTheirMessage)
{
    // The message, then the file and what is wrong with it.
    const auto about = [this](const char* name) {
        return QStringLiteral("Failed to open RAW file\n\r")
               + QDir::toNativeSeparators(dir.filePath(QLatin1String(name))) + QStringLiteral(": ");
    };
    for (const char* name : {"empty.raw", "empty.mbn"})
        EXPECT_EQ(LoadError(QLatin1String(name), QByteArray()), about(name) + QStringLiteral("the file is empty"));
    try {
        LoadFirmwareFile(dir.filePath(QStringLiteral("missing.raw")), buffer, host);
        FAIL();
    } catch (const GlyphError& e) {
        EXPECT_TRUE(e.message().startsWith(about("missing.raw"))) << e.message().toStdString();
        EXPECT_GT(e.message().size(), about("missing.raw").size()); // the system's reason
    }
    EXPECT_TRUE(buffer.empty());
}

TEST_F(FirmwareLoadTest, ContiguousBlocksAreAssembledInOrder)
{
    const QByteArray first(16, 'A'), second(8, 'B');
    EXPECT_FALSE(Load(QStringLiteral("two.mbn"), Babe({{0x44140000, first}, {0x44140010, second}})));
    ASSERT_EQ(buffer.size(), 24);
    EXPECT_EQ(buffer.imageBase(), 0x44140000u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.bytes().data()), 24), first + second);
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("--------------- Trying to open BABE... ---------------"),
                                     QStringLiteral("Opened as BABE, version: 4; CID: 77; numblocks: 2"),
                                     QStringLiteral("Image base: $44140000"),
                                     QStringLiteral("----------------------- Ok ---------------------------")}));
}

TEST_F(FirmwareLoadTest, ReloadingReplacesTheBufferAndItsBase)
{
    Load(QStringLiteral("a.mbn"), Babe({{0x10000000, QByteArray(32, 'm')}}));
    EXPECT_EQ(buffer.imageBase(), 0x10000000u);
    Load(QStringLiteral("b.raw"), QByteArray(10, 'r'));
    EXPECT_EQ(buffer.imageBase(), 0x44140000u);
    EXPECT_EQ(buffer.size(), 10);
    Load(QStringLiteral("c.mbn"), Babe({{0x44140000, QByteArray(4, 'n')}}));
    EXPECT_EQ(buffer.size(), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.bytes().data()), 4), "nnnn");
}

TEST_F(FirmwareLoadTest, NoBlocksGiveAnEmptyBuffer)
{
    QByteArray mbn = Babe({}, 4, 0);
    mbn += QByteArray(12, '\0'); // the file goes on past the (empty) block table
    EXPECT_FALSE(Load(QStringLiteral("none.mbn"), mbn));
    EXPECT_TRUE(buffer.empty());
}

struct RejectedBabe {
    const char* what;
    QByteArray file;
    NoticeKind kind;
};

TEST_F(FirmwareLoadTest, DamagedContainersAreRejectedWithAWarning)
{
    const NoticeKind corrupted = NoticeKind::NotBabeFile;
    const QByteArray good = Babe({{0x44140000, QByteArray(16, 'a')}, {0x44140010, QByteArray(8, 'b')}});
    QByteArray hugeCount = good;
    WriteLe32(hugeCount, 744, 0xFFFFFFFF);
    QByteArray longBlock = good;
    WriteLe32(longBlock, 896 + 40 + 4, 0x7FFFFFFF); // first block's length runs past the end

    const std::vector<RejectedBabe> cases{
        {"not a container", QByteArray(2000, 'x'), corrupted},
        {"only the magic", QByteArray("\xBA\xBE", 2), corrupted},
        {"header cut short", good.left(500), corrupted},
        {"block table past the end", Babe({}, 4, 3), corrupted},
        {"numblocks far past the end", hugeCount, corrupted},
        {"block length past the end", longBlock, corrupted},
        {"second block cut off", good.left(good.size() - 3), corrupted},
        {"gap between blocks", Babe({{0x44140000, QByteArray(16, 'a')}, {0x44140020, QByteArray(8, 'b')}}), corrupted},
        {"overlapping blocks", Babe({{0x44140000, QByteArray(16, 'a')}, {0x44140008, QByteArray(8, 'b')}}), corrupted},
        {"descending blocks", Babe({{0x44140010, QByteArray(16, 'a')}, {0x44140000, QByteArray(8, 'b')}}), corrupted},
        {"version 3", Babe({{0x44140000, QByteArray(16, 'a')}}, 3), NoticeKind::BabeVersion},
    };
    for (const RejectedBabe& c : cases) {
        host.log.clear();
        const std::optional<Notice> refused = Load(QStringLiteral("bad.mbn"), c.file);
        EXPECT_TRUE(buffer.empty()) << c.what;
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(refused->kind, c.kind) << c.what;
        // It names the file, on a line of its own.
        EXPECT_TRUE(refused->text.endsWith(QStringLiteral("\n\r")
                                           + QDir::toNativeSeparators(dir.filePath(QStringLiteral("bad.mbn")))))
            << c.what;
        // The container's first line is logged before any check.
        ASSERT_GE(host.log.size(), 2) << c.what;
        EXPECT_TRUE(host.log[1].startsWith(QLatin1String("Opened as BABE, version: "))) << c.what;
    }
}

} // namespace
} // namespace glyphsmith::test
