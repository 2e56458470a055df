// A pack's manifest: written and read back, kept up to date file by file, and refused with
// what is wrong where it is malformed, or a pack matched through it stops.
#include "../SessionFixture.h"
#include "core/base/Error.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackManifest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// Entries made here share id, readable name, kind and size, and differ only in file, index and
// hash. The digit is repeated 40 times to form the hash, and the parsed result is dereferenced
// unchecked, so pass a hex digit such as 'a'.
ManifestEntry Entry(const QString& file, int index, char digit)
{
    return {file, {index, QStringLiteral("1A2B"), QStringLiteral("CAMERA_ICN")}, TImageKind::ikPacked, 16,
            12,   *PictureHash::FromText(QString(40, QLatin1Char(digit)))};
}

// Compares member by member, so a field added to ManifestEntry goes untested by the round trip
// until it is added here as well.
bool operator==(const ManifestEntry& a, const ManifestEntry& b)
{
    return a.file == b.file && a.picture.index == b.picture.index && a.picture.id == b.picture.id
           && a.picture.readable == b.picture.readable && a.kind == b.kind && a.width == b.width && a.height == b.height
           && a.original == b.original;
}

TEST(PackManifestTest, WhatIsWrittenReadsBackAndAnExportReplacesItsOwnFilesOnly)
{
    // The second file name is a Cyrillic letter, so the round trip also covers names outside
    // ASCII.
    PackManifest manifest{QStringLiteral("fw_MAIN.raw"),
                          {Entry(QStringLiteral("a.png"), 1, 'a'), Entry(QStringLiteral("\u0436.png"), 2, 'b')}};
    // An entry without a readable name has to come back with an empty one.
    manifest.files[1].picture.readable.clear();
    const PackManifest read = ParsePackManifest(PackManifestBytes(manifest));
    EXPECT_EQ(read.firmware, manifest.firmware);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_TRUE(read.files[0] == manifest.files[0]);
    EXPECT_TRUE(read.files[1] == manifest.files[1]);

    // One file is already listed and one is new. The listed one keeps its second place and goes
    // from index 2 to 7, b.png is appended, and a.png, which is not in the update, stays: three
    // entries, not four.
    manifest.Update({Entry(QStringLiteral("\u0436.png"), 7, 'c'), Entry(QStringLiteral("b.png"), 3, 'd')});
    ASSERT_EQ(manifest.files.size(), 3u);
    EXPECT_EQ(manifest.files[0].picture.index, 1);
    EXPECT_EQ(manifest.files[1].picture.index, 7);
    EXPECT_EQ(manifest.files[2].file, QStringLiteral("b.png"));
    EXPECT_EQ(manifest.ByFile().value(QStringLiteral("b.png"))->picture.index, 3);
}

TEST(PackManifestTest, AMalformedManifestIsRefusedWithWhatIsWrong)
{
    const QByteArray good = PackManifestBytes({QString(), {Entry(QStringLiteral("a.png"), 1, 'a')}});
    // Each case edits its own copy of the good manifest. The check that the text is present
    // catches a change in how the manifest is written; without it the replacement would do nothing
    // and the case would test an intact manifest.
    const auto with = [&good](const char* from, const char* to) {
        QByteArray bytes = good;
        EXPECT_TRUE(bytes.contains(from)) << from;
        return bytes.replace(from, to);
    };
    // The entry is the zero-based place of the faulty one in the list, or -1 when the fault is in
    // the document as a whole. With a.png listed twice it is 1, the second use. The edits keep the
    // rest valid so that one fault shows: renaming the list to "x" leaves good JSON, and "zzzz"
    // keeps the hash at its length.
    const struct {
        QByteArray bytes;
        ManifestFault fault;
        qsizetype entry;
    } cases[] = {
        {"not json", ManifestFault::NotJson, -1},
        {"[]", ManifestFault::NotAManifest, -1},
        {"{\"files\": []}", ManifestFault::NotAManifest, -1},
        {with("\"glyphsmith_pack\": 1", "\"glyphsmith_pack\": 2"), ManifestFault::NewerForm, -1},
        {with("\"glyphsmith_pack\": 1", "\"glyphsmith_pack\": 1.5"), ManifestFault::NotAManifest, -1},
        {with("\"files\": [", "\"files\": 3, \"x\": ["), ManifestFault::NoFileList, -1},
        {with("\"file\": \"a.png\"", "\"file\": \"\""), ManifestFault::NoFile, 0},
        {with("\"hash\": \"aaaa", "\"hash\": \"zzzz"), ManifestFault::BadHash, 0},
        {with("\"index\": 1", "\"index\": -1"), ManifestFault::BadNumber, 0},
        {with("\"index\": 1", "\"index\": 65536"), ManifestFault::BadNumber, 0},
        {with("\"width\": 16", "\"width\": 0"), ManifestFault::BadNumber, 0},
        {with("\"kind\": \"PKI\"", "\"kind\": \"JPG\""), ManifestFault::BadKind, 0},
        {with("\"id\": \"1A2B\"", "\"id\": 6699"), ManifestFault::NoId, 0},
        {with("\"files\": [", "\"files\": [7, "), ManifestFault::NotAnObject, 0},
        {PackManifestBytes(
             {QString(), {Entry(QStringLiteral("a.png"), 1, 'a'), Entry(QStringLiteral("a.png"), 2, 'b')}}),
         ManifestFault::FileTwice, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.left(80).toStdString());
        try {
            ParsePackManifest(c.bytes);
            // Reached only if parsing did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "read";
        } catch (const ManifestError& e) {
            EXPECT_EQ(e.fault, c.fault);
            EXPECT_EQ(e.entry, c.entry);
        }
    }
}

class PackManifestFolderTest : public ::testing::Test, public SessionFixture { };

TEST_F(PackManifestFolderTest, AFolderWhoseManifestCannotBeReadIsNotMatched)
{
    Open(BuildTableFirmware({PngEntry(MakePicture(2, 2, [](int, int) { return 0xFF0000FFu; }).Save())}, {{0x1000, 0}})
             .bytes);
    const QString pack = dir.filePath(QStringLiteral("pack"));
    QDir().mkpath(pack);
    WriteFile(dir, QStringLiteral("pack/1000.png"), MakePicture(2, 2, [](int, int) { return 0xFF00FF00u; }).Save());
    const QString manifest = QDir(pack).filePath(QLatin1String(kPackManifestName));
    // Without a manifest the folder is matched and the count is -1, so the refusals below come
    // from the manifest alone.
    EXPECT_EQ(MatchPack(session, pack).manifestFiles, -1);

    // The failure is the manifest's, with the reason.
    const auto refused = [&] {
        try {
            MatchPack(session, pack);
            ADD_FAILURE() << "matched";
        } catch (const GlyphError& e) {
            // The error has to name the manifest's own path, not the pack folder.
            EXPECT_EQ(e.file(), manifest);
            EXPECT_FALSE(e.reason().isEmpty());
        }
    };
    WriteFile(dir, QStringLiteral("pack/") + QLatin1String(kPackManifestName), "{");
    refused();
    // Beyond its limit it is not read at all; a folder of its name is no manifest.
    QFile large(manifest);
    // Opening for writing drops the earlier "{", and resizing sets the length to one byte past the
    // limit without composing any content.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(LimitOf(InputKind::PackManifest).maxBytes + 1));
    large.close();
    refused();
    // The file has to go first, as a folder cannot be created where a file of the same name
    // exists.
    QFile::remove(manifest);
    QDir().mkpath(manifest);
    refused();
}

} // namespace
} // namespace glyphsmith::test
