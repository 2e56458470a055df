// Transparency kept: a replacement's transparency, of whatever kind its file gives it, is what
// the entry shows, which is what the phone shows; where it cannot be kept the user is told.
#include "../SessionFixture.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/EntryEncoder.h"
#include "core/commands/IconPack.h"
#include "core/commands/ReplaceCommand.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

QString Suite(const char* name) { return QStringLiteral(PNGSUITE_DIR "/%1.png").arg(QLatin1String(name)); }

// The PngSuite's files with a tRNS chunk: grey, RGB and palette, 1 to 16 bits, one
// transparent colour or many levels of alpha.
const std::vector<const char*> kChunkTransparency
    = {"tbbn0g04", "tbbn2c16", "tbbn3p08", "tbgn2c16", "tbgn3p08", "tbrn2c08",
       "tbwn0g16", "tbwn3p08", "tbyn3p08", "tm3n3p02", "tp1n3p08"};
// And files whose transparency is an alpha channel, or that have none.
const std::vector<const char*> kOtherTransparency = {"basn6a08", "basn4a16", "tp0n3p08", "tp0n2c08"};

// The picture of a file with every kind of transparency as alpha.
PngPicture AsGiven(const QString& file)
{
    return PngPicture::Load(AsBytes(ReadWholeFile(file)), PngPicture::Transparency::Keep);
}

// Whether `shown` has the alpha of `given`, and its colours where they are seen at all.
::testing::AssertionResult ShowsAsGiven(const PngPicture& shown, const PngPicture& given)
{
    if (shown.Width() != given.Width() || shown.Height() != given.Height())
        return ::testing::AssertionFailure() << "size " << shown.Width() << "x" << shown.Height();
    for (int y = 0; y < given.Height(); ++y)
        for (int x = 0; x < given.Width(); ++x)
            if (shown.Alpha(x, y) != given.Alpha(x, y)
                || (given.Alpha(x, y) != 0 && shown.Pixel(x, y) != given.Pixel(x, y)))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": alpha "
                                                     << int(shown.Alpha(x, y)) << " for " << int(given.Alpha(x, y));
    return ::testing::AssertionSuccess();
}

class TransparencyTest : public ::testing::Test, public SessionFixture {
protected:
    static constexpr int kPngEntry = 0;
    static constexpr int kPackedEntry = 1;

    // Picture 0 a PNG entry, 1 a packed one, both of the suite's size; 2 deleted, so that any
    // size is taken, with room enough for every replacement to be placed.
    void SetUp() override
    {
        const QByteArray png = FixPngColors(PngPicture::Blank(kColorTypeRgb, 32, 32)).Save();
        Open(BuildTableFirmware({PngEntry(png), HeadedEntry(32, 32, 0x5A, StoredZlibStream(32 * 32 * 4 + 11)),
                                 HeadedEntry(4, 4, 0x5A, StoredZlibStream(30000))},
                                {{0x1000, 0}, {0x2000, 1}, {0x3000, 2}})
                 .bytes);
        session.DeleteImages({{2, 2}}, 1);
    }
    void Tool(const QString& name, const QByteArray& script) { WriteStandInTool(dir.filePath(name), script); }
};

TEST_F(TransparencyTest, EveryKindOfTransparencyIsWhatTheEntryShows)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS(GLYPHSMITH_PREPARATION_TOOLS);
    // The system's pngcrush, zopflipng and optipng, each told to keep the alpha channel.
    session.Options.FixColors = true;
    for (const int picture : {kPngEntry, kPackedEntry})
        for (const auto& names : {kChunkTransparency, kOtherTransparency})
            for (const char* name : names) {
                SCOPED_TRACE(std::string(name) + (picture == kPngEntry ? " in a PNG entry" : " in a packed entry"));
                const Outcome replaced = ReplaceImage(session, picture, Suite(name));
                ASSERT_TRUE(replaced.changed) << Said(replaced);
                EXPECT_TRUE(replaced.notices.empty()) << Said(replaced);
                EXPECT_TRUE(ShowsAsGiven(*session.GetNewImagePicture(picture), AsGiven(Suite(name))));
            }
    EXPECT_FALSE(host.log.filter(QStringLiteral("lost its transparency")).size()) << host.log.join('\n').toStdString();
}

TEST_F(TransparencyTest, TakenAsItIsATransparentColourIsShownOpaqueAndTheUserIsTold)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngcrush");
    // Without the colour fix a PNG entry takes the file byte for byte: a tRNS chunk stays one.
    session.Options.FixColors = false;
    for (const char* name : kChunkTransparency) {
        SCOPED_TRACE(name);
        const Outcome asItIs = ReplaceImage(session, kPngEntry, Suite(name));
        ASSERT_TRUE(asItIs.changed);
        EXPECT_EQ(Working(kPngEntry).NewData.mid(kEntryHeaderSize), ReadWholeFile(Suite(name)));
        ASSERT_EQ(asItIs.notices.size(), 1u);
        EXPECT_EQ(asItIs.notices[0].kind, NoticeKind::FileWarning);
        EXPECT_EQ(asItIs.notices[0].icon, MessageIcon::Warning);
        EXPECT_EQ(asItIs.notices[0].text,
                  QStringLiteral("The transparency of %1.png is given by a tRNS chunk, which the phone shows opaque: "
                                 "turn on \"Fix colors and optimize image\" to keep it as an alpha channel.")
                      .arg(QLatin1String(name)));
        // A packed entry is made of RGBA pixels: nothing is lost there.
        const Outcome packed = ReplaceImage(session, kPackedEntry, Suite(name));
        ASSERT_TRUE(packed.changed);
        EXPECT_TRUE(packed.notices.empty()) << Said(packed);
        EXPECT_TRUE(ShowsAsGiven(FixPngColors(*session.GetNewImagePicture(kPackedEntry)), AsGiven(Suite(name))));
    }
    for (const char* name : kOtherTransparency) {
        const Outcome replaced = ReplaceImage(session, kPngEntry, Suite(name));
        ASSERT_TRUE(replaced.changed);
        EXPECT_TRUE(replaced.notices.empty()) << name;
    }

    // A batch lists the warning in its summary.
    QDir(dir.path()).mkdir(QStringLiteral("pack"));
    QFile::copy(Suite("tbrn2c08"), dir.filePath(QStringLiteral("pack/1000.png")));
    QFile::copy(Suite("basn6a08"), dir.filePath(QStringLiteral("pack/2000.png")));
    const PackReplaceSummary summary
        = ReplaceFromPack(session, MatchPack(session, dir.filePath(QStringLiteral("pack"))));
    EXPECT_EQ(summary.replaced, 2);
    ASSERT_EQ(summary.warnings.size(), 1u);
    EXPECT_EQ(summary.warnings[0].picture, kPngEntry);
    ASSERT_TRUE(summary.said);
    EXPECT_EQ(summary.said->icon, MessageIcon::Warning);
    const QStringList lines = summary.said->text.split(QStringLiteral("\n\r"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("Found by id: 2"));
    EXPECT_EQ(lines[2], QStringLiteral("Warnings on 1 of them:"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1000.png \u2192 1000: The transparency of 1000.png is given")));
}

TEST_F(TransparencyTest, AnOptimizerThatMakesAPaletteAfterAllIsNotTaken)
{
    // zopflipng leaves the file alone; optipng puts a palette with a tRNS chunk in its place.
    GLYPHSMITH_SKIP_STAND_IN_TOOLS();
    session.Options.FixColors = true;
    session.Options.ToolFolder = dir.path();
    Tool(QStringLiteral("zopflipng"), "exit 0\n");
    Tool(QStringLiteral("optipng"), "for last; do :; done; cp '" + Suite("tp1n3p08").toUtf8() + "' \"$last\"\n");
    const Outcome replaced = ReplaceImage(session, kPngEntry, Suite("tbgn3p08"));
    ASSERT_TRUE(replaced.changed);
    EXPECT_TRUE(replaced.notices.empty()) << Said(replaced);
    EXPECT_TRUE(ShowsAsGiven(*session.GetNewImagePicture(kPngEntry), AsGiven(Suite("tbgn3p08"))));
    EXPECT_TRUE(
        host.log.contains(QStringLiteral("The optimized picture lost its transparency: it is stored unoptimized")));
}

TEST(TransparencyFitTest, AReducedPictureKeepsItsTransparencyThroughTheOptimizers)
{
    // Two flat colours with a grain of one step, across transparent bands: lossless too big
    // for the entry, reduced to a few colours far smaller, and stored as RGBA again.
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngquant", GLYPHSMITH_PREPARATION_TOOLS);
    const PngPicture picture = MakePicture(24, 24, [](int x, int y) {
        if ((x + y) / 4 % 3 == 0)
            return 0u;
        const std::uint32_t base = (x < 12) == (y < 12) ? 0xFF2060A0u : 0xFFE0A040u;
        return base + ((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u) >> 31) * 0x010101u;
    });
    const qsizetype limit = FixPngColors(picture).Save().size() / 2;
    PngPicture stored = PngPicture::Blank(kColorTypeRgb, 4, 4);
    for (int side = 5; stored.Save().size() < limit; ++side) {
        stored = PngPicture::Blank(kColorTypeRgb, side, side);
        stored.compressionLevel = 0;
    }
    SessionFixture f;
    f.Open(BuildTableFirmware({PngEntry(stored.Save())}, {{0x1000, 0}}).bytes);
    f.session.Options.FixColors = true;
    f.session.Options.FitColors = true;
    f.session.Options.MinFitQuality = 60;

    const Outcome replaced = ReplaceImage(f.session, 0, f.PngFile(picture));
    ASSERT_TRUE(replaced.changed) << Said(replaced);
    ASSERT_TRUE(f.Working(0).Fit.has_value());
    EXPECT_EQ(f.Working(0).NewData.at(kEntryHeaderSize + 25), kColorTypeRgba);
    const auto shown = f.session.GetNewImagePicture(0);
    ASSERT_EQ(shown->Width(), 24);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            ASSERT_EQ(shown->Alpha(x, y), picture.Alpha(x, y)) << x << "," << y;
}

} // namespace
} // namespace glyphsmith::test
