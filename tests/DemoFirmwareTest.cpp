// The demo firmware is the fixture of many tests and the sample users meet first: it
// must open the same from RAW and MBN and decode to exactly what was drawn.
#include "Fixtures.h"
#include "TestHost.h"
#include "core/editing/EditSession.h"
#include "demo/DemoFirmware.h"

#include <QHashFunctions>
#include <QSet>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// The demo and its files are made once for the suite and only read by the tests, while each test
// gets a host and session of its own.
class DemoFirmwareTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The member `demo` does not get in the way of the namespace: a name before :: is looked
        // up among namespaces and types only.
        demo = new demo::DemoFirmware(demo::BuildDemoFirmware());
        dir = new QTemporaryDir;
        rawPath = WriteFile(*dir, QStringLiteral("demo_MAIN.raw"), demo->raw);
        // The address given here is the image base that the decoding test expects, for the RAW
        // file as well.
        mbnPath = WriteFile(*dir, QStringLiteral("demo_MAIN.mbn"), demo::WrapInBabe(demo->raw, 0x44140000));
        namesPath = WriteFile(*dir, QStringLiteral("IconsHash.xml"), demo->namesXml);
    }
    static void TearDownTestSuite()
    {
        delete demo;
        // Deleting the QTemporaryDir also removes the folder with the three files.
        delete dir;
    }
    static demo::DemoFirmware* demo;
    static QTemporaryDir* dir;
    static QString rawPath, mbnPath, namesPath;

    // Declared before the session, which is built on it, so the host is also destroyed after it.
    RecordingHost host;
    EditSession session{host};

    void Open(const QString& path)
    {
        session.Options.UseNames = true;
        session.Options.NamesFile = namesPath;
        session.OpenFirmware(path);
    }
};

demo::DemoFirmware* DemoFirmwareTest::demo = nullptr;
QTemporaryDir* DemoFirmwareTest::dir = nullptr;
QString DemoFirmwareTest::rawPath, DemoFirmwareTest::mbnPath, DemoFirmwareTest::namesPath;

TEST_F(DemoFirmwareTest, HoldsEveryKindSharedEntriesAndSharedIds)
{
    QSet<int> kinds;
    QSet<std::uint16_t> ids;
    int shared = 0, sameId = 0, lowIds = 0;
    for (const auto& p : demo->pictures) {
        kinds.insert(int(p.kind));
        shared += p.sharesEntryWith >= 0;
        // Looked up before the id is inserted, so only repeats count: three pictures with one id
        // add 2.
        sameId += ids.contains(p.id);
        lowIds += p.id < 0x1000;
        ids.insert(p.id);
    }
    EXPECT_EQ(kinds.size(), 4);
    EXPECT_GT(shared, 0);
    EXPECT_GT(sameId, 0);
    EXPECT_GT(lowIds, 0);
    EXPECT_GE(demo->pictures.size(), 200u);
}

TEST_F(DemoFirmwareTest, IsTheSameInEveryRun)
{
    // Every process hashes with a seed of its own: nothing may depend on hash order.
    QHashSeed::setDeterministicGlobalSeed();
    // The suite's demo was built before the seed was fixed, normally under a random one, so a
    // result that hangs on hash order can show as a difference. The random seed is put back for
    // the tests that follow.
    const demo::DemoFirmware again = demo::BuildDemoFirmware();
    QHashSeed::resetRandomGlobalSeed();
    // Compared inside EXPECT_TRUE, so a difference does not print the whole firmware.
    EXPECT_TRUE(again.raw == demo->raw);
    EXPECT_EQ(again.namesXml, demo->namesXml);
}

TEST_F(DemoFirmwareTest, DecodesToWhatWasDrawnFromRawAndMbnAlike)
{
    for (const QString& path : {rawPath, mbnPath}) {
        Open(path);
        // Asserted, not just expected, because the loop below uses one index for both lists.
        ASSERT_EQ(session.ImageCount(), static_cast<int>(demo->pictures.size()));
        // The MBN must report the size of the RAW too, so its wrapping does not count.
        ASSERT_EQ(session.FirmwareSize(), demo->raw.size());
        EXPECT_EQ(session.ImageBase(), 0x44140000u);
        for (int i = 0; i < session.ImageCount(); ++i) {
            const demo::DemoPicture& expected = demo->pictures[static_cast<std::size_t>(i)];
            const TfnImage& record = session.OriginalImages()[static_cast<std::size_t>(i)];
            ASSERT_EQ(record.Kind, expected.kind) << i;
            ASSERT_EQ(record.Offset, expected.offset) << i;
            // Called for unknown kinds as well: there the picture is not compared, but an
            // exception would still fail the test.
            const auto picture = session.GetImagePicture(i);
            if (expected.kind == TImageKind::ikUnknown)
                continue;
            EXPECT_EQ(record.Size, expected.dataSize) << i;
            // The demo keeps no pixels; the expected picture is drawn again from its seed, size
            // and whether it is black and white.
            const PngPicture drawn = demo::DrawDemoPicture(expected.artSeed, expected.width, expected.height,
                                                           expected.kind == TImageKind::ikBlackWhite);
            ASSERT_EQ(picture->Width(), drawn.Width()) << i;
            ASSERT_EQ(picture->Height(), drawn.Height()) << i;
            for (int y = 0; y < drawn.Height(); ++y)
                for (int x = 0; x < drawn.Width(); ++x) {
                    ASSERT_EQ(picture->Pixel(x, y), drawn.Pixel(x, y)) << i << " at " << x << "," << y;
                    ASSERT_EQ(picture->Alpha(x, y), drawn.Alpha(x, y)) << i << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(DemoFirmwareTest, EveryKnownIdGetsItsReadableName)
{
    Open(rawPath);
    ASSERT_TRUE(session.NamesMap());
    EXPECT_EQ(session.NamesTableStart(), demo->namesTable);
    int named = 0;
    for (int i = 0; i < session.ImageCount(); ++i) {
        const auto& expected = demo->pictures[static_cast<std::size_t>(i)];
        EXPECT_EQ(session.ReadableName(session.OriginalImages()[static_cast<std::size_t>(i)].Name),
                  expected.readableName)
            << i;
        // Counted per picture, not per id, so two pictures with one named id add 2. The found and
        // not found counts must together make up all pictures.
        named += !expected.readableName.isEmpty();
    }
    EXPECT_EQ(session.NamesFound(), named);
    EXPECT_EQ(session.NamesNotFound(), session.ImageCount() - named);
}

} // namespace
} // namespace glyphsmith::test
