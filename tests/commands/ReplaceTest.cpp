// Replacing pictures: the size rule, shared entries, the shared deleted picture, the
// colour fix and the external tools.
#include "../SessionFixture.h"
#include "core/base/Error.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/PictureProcessing.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"

#include "core/base/Stopping.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <thread>

namespace glyphsmith::test {
namespace {

// Alpha is always 0xFF; x * 37 + y * 11 goes in from bit 8 and x * 5 in the lowest byte. Pixel (3,
// 2) is 111 + 22 = 133 and 15, so 0xFF00850F. From 256 on the sum carries into the byte above: at
// (8, 6) it is 362. In the sizes used here it stays far below the alpha bits.
PngPicture Opaque(int w, int h)
{
    return MakePicture(
        w, h, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 37 + y * 11) << 8 | std::uint32_t(x * 5); });
}

// Packed data the replacement makes of an opaque picture with the colour fix off.
int PackedSize(const PngPicture& p) { return static_cast<int>(PackPicture(p).size()); }

class ReplaceTest : public ::testing::Test, public SessionFixture {
protected:
    TableFirmware fw;
    const PngPicture replacement = Opaque(9, 7);

    // Pictures: 0 packed with data of `packedSize` bytes; 1 and 2 sharing a packed entry; 3 a
    // PNG; 4 black-and-white; 5 of unknown kind; 6 packed, to delete.
    void Build(int packedSize)
    {
        const QByteArray png = FixPngColors(Opaque(4, 4)).Save();
        fw = BuildTableFirmware(
            {HeadedEntry(9, 7, 0x5A, StoredZlibStream(packedSize)), HeadedEntry(4, 4, 0x5A, StoredZlibStream(500)),
             HeadedEntry(4, 4, 0x89, png + QByteArray(3000, '\0')), BlackWhiteEntry(8, 1, QByteArray(1, '\0')),
             HeadedEntry(2, 2, 0x41, QByteArray(16, '\0')), HeadedEntry(4, 4, 0x5A, StoredZlibStream(100))},
            {{0x1000, 0}, {0x2000, 1}, {0x2001, 1}, {0x3000, 2}, {0x4000, 3}, {0x5000, 4}, {0x6000, 5}});
        Open(fw.bytes);
        session.Options.FixColors = false;
    }
    void Delete(int picture) { session.DeleteImages({{picture, picture}}, session.ImageCount()); }
};

TEST_F(ReplaceTest, AnySizeAnEntryCouldTakeIsTakenAndTheSpaceCheckSaysAtOnceWhetherItPlaces)
{
    const int size = PackedSize(replacement);
    // As long as the old data, and longer: each entry is longer than the block its old one
    // frees, and with no other space the edits do not place. The user is told at once what
    // is missing and what would help, and the free-space line says so in red.
    for (const int oldSize : {size, size - 1}) {
        SCOPED_TRACE(oldSize);
        Build(oldSize);
        const Outcome replaced = ReplaceImage(session, 0, PngFile(replacement));
        ASSERT_TRUE(replaced.changed) << Said(replaced);
        EXPECT_EQ(Working(0).NewSize, size);
        EXPECT_EQ(Working(0).NewData.size(), size + 12);
        const int missing = size - oldSize + 1;
        ASSERT_EQ(replaced.notices.size(), 1u);
        EXPECT_EQ(replaced.notices[0].kind, NoticeKind::DoesNotPlace);
        EXPECT_EQ(replaced.notices[0].picture, 0);
        EXPECT_EQ(replaced.notices[0].text,
                  QStringLiteral("1000 does not fit the free space: %1 bytes short.\n\rDelete "
                                 "an image, reduce colors, or give up the replacement of 1000.")
                      .arg(missing));
        EXPECT_TRUE(!FreeSpace().places);
        EXPECT_TRUE(FreeSpace().text.endsWith(
            QStringLiteral("\n\r1000 does not fit the free space: %1 bytes short. Delete an image or reduce colors.")
                .arg(missing)))
            << FreeSpace().text.toStdString();
        EXPECT_TRUE(Working(0).Changed());
        EXPECT_EQ(Working(0).Width, 9);
        // Deleting the pictures of the entry after it frees what it lacks.
        Delete(1);
        EXPECT_FALSE(!FreeSpace().places);
        EXPECT_FALSE(FreeSpace().text.contains(QLatin1String("does not fit")));
    }
    // The picture's new entry decodes to the file's picture, red and blue exchanged.
    const auto shown = session.GetNewImagePicture(0);
    EXPECT_EQ(shown->Pixel(3, 2), FixPngColors(replacement).Pixel(3, 2));

    // Only more than every byte an entry could ever take is refused: the entries that can be
    // given up, here the first three in a row, less a new entry's header.
    Build(40);
    for (const int i : {0, 1, 3})
        session.GetImagePicture(i);
    const std::int64_t allowed = Original(0).Size + 11 + Original(1).Size + 11 + Original(3).Size + 11 - 12;
    const PngPicture huge = Opaque(60, 60);
    ASSERT_GT(PackedSize(huge), allowed);
    const Outcome tooBig = ReplaceImage(session, 0, PngFile(huge));
    ASSERT_TRUE(tooBig.Refused(NoticeKind::TooBig));
    EXPECT_EQ(tooBig.refusal->text,
              QStringLiteral("Image is too big, can't replace\n\rImage size: %1\n\rAllowed size: %2")
                  .arg(PackedSize(huge))
                  .arg(allowed));
    EXPECT_FALSE(session.IsChanged(0));
}

TEST_F(ReplaceTest, TheFreeSpaceLineCountsTheNewEntriesAsTheEditsStand)
{
    Build(40);
    Delete(6);
    ASSERT_TRUE(ReplaceImage(session, 0, PngFile(Opaque(12, 12))).changed);
    EXPECT_EQ(session.NeedCount(), 1);
    EXPECT_EQ(session.NeedBytes(), Working(0).NewData.size());
    EXPECT_EQ(session.NeedLargest(), Working(0).NewData.size());
    // Replacing again starts from the original: the first replacement is gone, and so is its
    // count. Pictures of one entry take one new entry.
    ASSERT_TRUE(ReplaceImage(session, 0, PngFile(Opaque(3, 3))).changed);
    ASSERT_TRUE(ReplaceImage(session, 2, PngFile(Opaque(4, 4))).changed);
    EXPECT_EQ(session.NeedCount(), 2);
    EXPECT_EQ(session.NeedBytes(), Working(0).NewData.size() + Working(2).NewData.size());
    EXPECT_EQ(Working(0).Width, 3);
    EXPECT_TRUE(FreeSpace().text.contains(
        QStringLiteral("Need to replace: 2 images consuming %1 bytes").arg(session.NeedBytes())))
        << FreeSpace().text.toStdString();
    session.RestoreOriginal(2);
    EXPECT_EQ(session.NeedCount(), 1);
}

TEST_F(ReplaceTest, EverySharerTakesTheNewEntryAndKeepsItsName)
{
    Build(500);
    ASSERT_TRUE(ReplaceImage(session, 2, PngFile(Opaque(4, 4))).changed);
    for (int i : {1, 2}) {
        EXPECT_TRUE(Working(i).Changed()) << i;
        EXPECT_EQ(Working(i).NewData, Working(2).NewData) << i;
    }
    EXPECT_EQ(Working(1).Name, QStringLiteral("2000"));
    EXPECT_EQ(Working(2).Name, QStringLiteral("2001"));
}

TEST_F(ReplaceTest, TheSharedDeletedPictureIsReplacedWhileAnotherDeletedPictureCanHoldItsEntry)
{
    Build(500);
    Delete(6);
    ASSERT_TRUE(ReplaceImage(session, 3, PngFile(Opaque(4, 4))).changed);
    // The replacement waiting beside it needs the shared deleted entry, and nothing else can
    // hold it.
    const Outcome inUse = ReplaceImage(session, 6, PngFile(Opaque(2, 2)));
    ASSERT_TRUE(inUse.Refused(NoticeKind::GlobalDeletedInUse));
    EXPECT_EQ(inUse.refusal->caption, QStringLiteral("Cannot replace"));
    EXPECT_EQ(
        inUse.refusal->text,
        QStringLiteral("Image 6000 is the last deleted image, and the other changed images need the empty entry it "
                       "holds. Delete another image first, or restore the other changes."));
    EXPECT_TRUE(Working(6).Deleted());

    // With another deleted picture, that one takes the shared entry over, and the picture
    // takes any size while it exists: restoring and replacing are one step.
    Delete(0);
    const std::int32_t sharedOffset = session.GlobalDeletedOffset();
    const PngPicture larger = Opaque(9, 7);
    ASSERT_GT(PackedSize(larger), Original(6).Size);
    ASSERT_TRUE(ReplaceImage(session, 6, PngFile(larger)).changed);
    EXPECT_TRUE(Working(6).Changed());
    EXPECT_FALSE(Working(6).Deleted());
    EXPECT_TRUE(Working(0).Deleted());
    EXPECT_EQ(session.GlobalDeletedIndex(), 0);
    EXPECT_EQ(session.GlobalDeletedOffset(), sharedOffset);
    ASSERT_TRUE(session.Undo());
    EXPECT_TRUE(Working(6).Deleted());
    EXPECT_EQ(session.GlobalDeletedIndex(), 6);
    ASSERT_TRUE(session.Redo());

    // The patch of it gives the firmware those edits.
    const PatchMade made = WritePatch(session, dir.filePath(QStringLiteral("rehomed.vkp")));
    ASSERT_FALSE(made.vkpFile.isEmpty()) << Said(made);
    const QStringList after = DecodedPictures(ApplyVkp(fw.bytes, ReadWholeFile(made.vkpFile)));
    ASSERT_EQ(after.size(), 7);
    EXPECT_TRUE(after[6].startsWith(QStringLiteral("9x7 "))) << after[6].toStdString();
    EXPECT_TRUE(after[0].startsWith(QStringLiteral("1x1 "))) << after[0].toStdString();

    // Alone, it ends the shared deleted picture.
    for (const int picture : {6, 3, 0})
        ASSERT_TRUE(session.RestoreOriginal(picture).changed) << picture;
    Delete(6);
    ASSERT_TRUE(ReplaceImage(session, 6, PngFile(Opaque(2, 2))).changed);
    EXPECT_EQ(session.GlobalDeletedIndex(), -1);
    EXPECT_EQ(session.GlobalDeletedOffset(), -1);
}

TEST_F(ReplaceTest, APictureNoToolCouldBringIntoItsRoomIsRefusedBeforeAnyToolRuns)
{
    GLYPHSMITH_SKIP_STAND_IN_TOOLS();
    Build(5000);
    session.Options.FixColors = true;
    const QString ran = dir.filePath(QStringLiteral("ran"));
    for (const char* tool : {"pngcrush", "PngOptimizerCL", "zopflipng", "optipng", "pngquant"})
        WriteStandInTool(dir.filePath(QLatin1String(tool)), QStringLiteral("touch '%1'\n").arg(ran).toUtf8());
    // A photo of 2000 x 2000 pixels: no deflate makes its rows smaller than 11630 bytes, more
    // than the whole small firmware holds.
    std::uint32_t seed = 1;
    const QString photo = PngFile(MakePicture(2000, 2000, [&seed](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return 0xFF000000u | (seed >> 8);
    }));
    for (const bool shared : {false, true}) {
        if (shared)
            Delete(6);
        const Outcome refused = ReplaceImage(session, 3, photo);
        ASSERT_TRUE(refused.Refused(NoticeKind::FileRefused));
        EXPECT_TRUE(refused.notices.empty()) << Said(refused);
        EXPECT_TRUE(refused.refusal->text.startsWith(
            QStringLiteral("Image is too big, can't replace\n\rThe picture is 2000 x 2000 pixels: no tool can make "
                           "its data smaller than ")))
            << Said(refused);
        EXPECT_FALSE(session.IsChanged(3));
    }
    EXPECT_FALSE(QFile::exists(ran));
}

TEST_F(ReplaceTest, WithoutTheColourFixAPngPictureTakesTheFileByteForByte)
{
    Build(500);
    const QString file = PngFile(Opaque(4, 4));
    ASSERT_TRUE(ReplaceImage(session, 3, file).changed);
    EXPECT_EQ(Working(3).NewData.mid(12), ReadWholeFile(file));
    EXPECT_EQ(static_cast<std::uint8_t>(Working(3).NewData[11]), 0x89);
}

TEST_F(ReplaceTest, PicturesThatCannotBeReplacedAreRefusedOrFail)
{
    Build(500);
    EXPECT_TRUE(
        ReplaceImage(session, 4, PngFile(Opaque(2, 2))).Refused(NoticeKind::KindNotReplaceable)); // black and white
    EXPECT_TRUE(
        ReplaceImage(session, 5, PngFile(Opaque(2, 2))).Refused(NoticeKind::KindNotReplaceable)); // unknown kind
    const Outcome wide = ReplaceImage(
        session, 0, WriteFile(dir, QStringLiteral("wide.png"), PngPicture::Blank(kColorTypeRgb, 70000, 1).Save()));
    ASSERT_TRUE(wide.Refused(NoticeKind::FileRefused));
    EXPECT_TRUE(wide.refusal->text.contains(QLatin1String("70000 x 1")));
    EXPECT_THROW(ReplaceImage(session, 0, WriteFile(dir, QStringLiteral("text.png"), "not a picture")), GlyphError);
    for (int i = 0; i < session.ImageCount(); ++i)
        EXPECT_FALSE(session.IsChanged(i)) << i;
}

TEST_F(ReplaceTest, AFileThePngConverterCannotHandleIsConvertedBuiltIn)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngcrush");
    // pngcrush ends with 0 but writes nothing for pictures with this old, broken sRGB profile.
    Build(4000);
    const QString file = QStringLiteral(PNGSUITE_DIR "/../known-incorrect-srgb.png");
    const Outcome converted = ReplaceImage(session, 0, file);
    ASSERT_TRUE(converted.changed);
    ASSERT_EQ(converted.notices.size(), 2u); // the converter's failure, and the picture's new size
    EXPECT_EQ(converted.notices[0].kind, NoticeKind::ToolFailed);
    EXPECT_EQ(converted.notices[0].caption, QStringLiteral("Error!"));
    EXPECT_EQ(converted.notices[1].kind, NoticeKind::OtherSize);
    EXPECT_EQ(converted.notices[1].caption, QStringLiteral("Size changed"));
    EXPECT_TRUE(converted.notices[0].text.startsWith(
        QLatin1String("Error while converting image to RGBA!\r\nError code: 0\r\nMessage: ")));
    const PngPicture expected = PngPicture::Load(AsBytes(ReadWholeFile(file)), PngPicture::Transparency::Expand);
    const auto shown = session.GetNewImagePicture(0);
    ASSERT_EQ(shown->Width(), expected.Width());
    EXPECT_EQ(shown->Pixel(5, 9), FixPngColors(expected).Pixel(5, 9));
    EXPECT_EQ(shown->Alpha(15, 15), expected.Alpha(15, 15));
}

TEST_F(ReplaceTest, WithoutPngOptimizerTheLosslessStandInShrinksThePictureUnchanged)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS(GLYPHSMITH_PREPARATION_TOOLS);
    // The system's pngcrush, zopflipng and optipng; a gradient with alpha to shrink.
    const PngPicture source = MakePicture(40, 40, [](int x, int y) {
        return std::uint32_t(x * 6) << 24 | std::uint32_t(y * 6) << 8 | std::uint32_t(x * 3 + y);
    });
    const auto replace = [&] {
        Build(4000);
        Delete(6);
        Delete(0); // room for the picture
        session.Options.FixColors = true;
        host.log.clear();
        const Outcome replaced = ReplaceImage(session, 3, PngFile(source));
        EXPECT_TRUE(replaced.changed) << Said(replaced);
        // No tool failed; only the picture's new size is said.
        EXPECT_EQ(replaced.notices.size(), 1u) << Said(replaced);
        EXPECT_TRUE(replaced.Says(NoticeKind::OtherSize)) << Said(replaced);
        return Working(3).NewData.size();
    };
    const qsizetype withStandIn = replace();
    EXPECT_TRUE(host.log.contains(QStringLiteral("PngOptimizerCL not found: zopflipng used")));
    const auto shown = session.GetNewImagePicture(3);
    ASSERT_EQ(shown->Width(), 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(shown->Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
            ASSERT_EQ(shown->Alpha(x, y), source.Alpha(x, y)) << x << "," << y;
        }

    // optipng alone: a zopflipng beside the program that leaves the file as it is.
    GLYPHSMITH_SKIP_STAND_IN_TOOLS();
    WriteStandInTool(dir.filePath(QStringLiteral("zopflipng")), "exit 0\n");
    const qsizetype optipngAlone = replace();
    EXPECT_LE(withStandIn, optipngAlone);
    // The stand-in is named once in a session, not at every replacement.
    EXPECT_FALSE(host.log.contains(QStringLiteral("PngOptimizerCL not found: zopflipng used")));
}

// External tools replaced by scripts in the tool folder.
class ToolTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Tools() hands this to every PictureTools it makes, so failures and log lines of several runs
    // add up until a test resets it.
    ToolReport report;
    void SetUp() override { GLYPHSMITH_SKIP_STAND_IN_TOOLS(); }
    void Tool(const QString& name, const QByteArray& script) { WriteStandInTool(dir.filePath(name), script); }
    // The fixed name lets tests compare the exact arguments a script was given. Each call writes
    // the picture anew, so a run does not start from the result of the one before.
    QString Picture() { return WriteFile(dir, QStringLiteral("kor1234.png"), Opaque(3, 3).Save()); }
    // Looks for the tools again at each call, so a script written between two calls is found by
    // the second.
    PictureTools Tools() { return PictureTools(PictureToolPaths::Find(dir.path()), report); }
    QStringList Boxes() const
    {
        QStringList boxes;
        for (const ToolFailure& failure : report.failures)
            boxes.append(failure.BoxText());
        return boxes;
    }
};

TEST_F(ToolTest, OptimizersAreJudgedByTheirOwnExitCodes)
{
    // PngOptimizerCL reports success with 1 and optipng with 0, so an exit code of 0 is an error
    // for the first. When optipng fails, its message also holds what the optimizer before it
    // printed, and a bare line feed comes out as a carriage return and line feed.
    const struct {
        int optimizerExit;
        int optipngExit;
        QStringList boxes;
    } cases[] = {
        {1, 0, {}},
        {0, 0, {QStringLiteral("Error while optimizing image!\r\nError code: 0\r\nMessage: first\r\nsecond\r\n")}},
        {1,
         2,
         {QStringLiteral("Error while optimizing image!\r\nError code: 2\r\nMessage: first\r\nsecond\r\noptipng\r\n")}},
    };
    for (const auto& c : cases) {
        Tool(QStringLiteral("PngOptimizerCL"),
             QStringLiteral("printf 'first\\r\\nsecond\\n'; exit %1\n").arg(c.optimizerExit).toLatin1());
        Tool(QStringLiteral("optipng"), QStringLiteral("echo optipng; exit %1\n").arg(c.optipngExit).toLatin1());
        // Without the reset, the failure of the second case would show up again in the third.
        report = {};
        Tools().OptimizePng(Picture());
        EXPECT_EQ(Boxes(), c.boxes);
    }
}

TEST_F(ToolTest, ToolsRunInTheFilesFolderWithItsBareName)
{
    // Both files are written relative to the working directory, and the script ends with 1, which
    // counts as success for this tool.
    Tool(QStringLiteral("PngOptimizerCL"), "pwd > where.txt; echo \"$1\" > args.txt; exit 1\n");
    Tool(QStringLiteral("optipng"), "exit 0\n");
    Tools().OptimizePng(Picture());
    // pwd may print the resolved path when the temporary folder is reached through a symbolic
    // link, hence the canonical path.
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("where.txt"))).trimmed(),
              QDir(dir.path()).canonicalPath().toUtf8());
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("args.txt"))).trimmed(), QByteArray("-file:kor1234.png"));
}

TEST_F(ToolTest, ZopflipngTakesThePlaceOfAMissingPngOptimizer)
{
    // No PngOptimizerCL anywhere; zopflipng and optipng replaced by scripts.
    Tool(QStringLiteral("zopflipng"), "pwd > where.txt; echo \"$@\" > args.txt; exit 3\n");
    Tool(QStringLiteral("optipng"), "exit 0\n");
    Tools().OptimizePng(Picture());
    EXPECT_EQ(report.log, QStringList{QStringLiteral("PngOptimizerCL not found: zopflipng used")});
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("where.txt"))).trimmed(),
              QDir(dir.path()).canonicalPath().toUtf8());
    // Input and output are the same file, so the picture is optimized in place; -y keeps zopflipng
    // from asking before it overwrites.
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("args.txt"))).trimmed(),
              QByteArray("-m -y kor1234.png kor1234.png"));
    // Its failure is reported with its own code.
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Error while optimizing image!\r\nError code: 3\r\nMessage: ")});
}

TEST_F(ToolTest, WithTransparencyEachOptimizerIsToldToKeepTheColourType)
{
    // zopflipng in PngOptimizerCL's place: it finds an sBIT chunk it is told to keep.
    Tool(QStringLiteral("zopflipng"), "echo \"$@\" > zopflipng.txt; grep -c sBIT \"$4\" > sbit.txt; exit 0\n");
    Tool(QStringLiteral("optipng"), "echo \"$@\" > optipng.txt; exit 0\n");
    const auto said = [this](const char* file) { return ReadWholeFile(dir.filePath(QLatin1String(file))).trimmed(); };
    Tools().OptimizePng(Picture(), true);
    EXPECT_EQ(said("zopflipng.txt"), QByteArray("-m -y --keepchunks=sBIT kor1234.png kor1234.png"));
    EXPECT_EQ(said("sbit.txt"), QByteArray("1"));
    // -nc forbids optipng to reduce the colour type, which its search for a smaller file could
    // otherwise do.
    EXPECT_EQ(said("optipng.txt"), QByteArray("-o7 -i0 -nc -strip all kor1234.png"));
    // Once PngOptimizerCL is in the folder it is taken instead of zopflipng, and -KeepPixels is
    // its way of being told the same.
    Tool(QStringLiteral("PngOptimizerCL"), "echo \"$@\" > optimizer.txt; exit 1\n");
    Tools().OptimizePng(Picture(), true);
    EXPECT_EQ(said("optimizer.txt"), QByteArray("-file:kor1234.png -KeepPixels"));
    // Covers both runs, as the report is not reset between them: 0 from zopflipng and optipng and
    // 1 from PngOptimizerCL all count as success.
    EXPECT_TRUE(report.failures.empty());
}

TEST_F(ToolTest, AFailingConverterIsReportedAndTheBuiltInConversionTakesOver)
{
    Tool(QStringLiteral("pngcrush"), "echo boom; exit 3\n");
    // A stale ".new" file is removed before the converter runs.
    WriteFile(dir, QStringLiteral("kor1234.new"), "stale");
    const QString picture = Picture();
    Tools().ConvertPngToRgba(picture);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral(
                           "Error while converting image to RGBA!\r\nError code: 3\r\nMessage: boom\r\n")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("kor1234.new"))));
    // The built-in conversion writes its result to the picture's own path, so the caller goes on
    // with the same file name after a failed tool.
    const PngPicture converted = PngPicture::Load(AsBytes(ReadWholeFile(picture)));
    EXPECT_EQ(converted.ColorType(), kColorTypeRgba);
    EXPECT_EQ(converted.Pixel(1, 2), Opaque(3, 3).Pixel(1, 2));
}

TEST(RunConsoleToolTest, AProgramThatCannotStartGivesTheLargestCode)
{
    const QTemporaryDir dir;
    // Filled beforehand to show that a failed start leaves the caller's text as it was instead of
    // emptying it.
    QString output = QStringLiteral("kept");
    EXPECT_EQ(RunConsoleTool(dir.filePath(QStringLiteral("missing")), {}, dir.path(), output), kToolNotStarted);
    EXPECT_EQ(output, QStringLiteral("kept"));
}

TEST(RunConsoleToolTest, AToolIsEndedAtItsTimeLimitOrAtAStopAndNoneStartsAfterAStop)
{
    GLYPHSMITH_SKIP_STAND_IN_TOOLS();
    const QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("slow"));
    WriteStandInTool(tool, "echo started\nexec sleep 60\n");
    QElapsedTimer clock;
    clock.start();
    QString output;
    EXPECT_EQ(RunConsoleTool(tool, {}, dir.path(), output, std::chrono::milliseconds(300)), kToolTimedOut);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(output.startsWith(QStringLiteral("started\r\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("slow did not end within 0.3 seconds"))) << output.toStdString();
    // A batch's summary says it too.
    const ToolFailure timedOut{"Error while optimizing image!\r\nError code: ", kToolTimedOut, output};
    EXPECT_TRUE(timedOut.Summary().endsWith(QStringLiteral("4294967294 (ended at its time limit)")));

    // Asked from another thread, as the window's Stop and a signal ask.
    clock.restart();
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RequestStop();
    });
    EXPECT_THROW(RunConsoleTool(tool, {}, dir.path(), output), StoppedError);
    stopper.join();
    EXPECT_LT(clock.elapsed(), 5000);
    // While the stop stands, no tool starts.
    const QString marker = dir.filePath(QStringLiteral("ran"));
    WriteStandInTool(tool, QStringLiteral("touch '%1'\n").arg(marker).toUtf8());
    EXPECT_THROW(RunConsoleTool(tool, {}, dir.path(), output), StoppedError);
    EXPECT_FALSE(QFile::exists(marker));
    ClearStopRequest();
    EXPECT_EQ(RunConsoleTool(tool, {}, dir.path(), output), 0u);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST(TempPngFolderTest, NamesAreNewFilesInAPrivateFolder)
{
    TempPngFolder folder;
    const QString a = folder.MakeTempPngName();
    const QString b = folder.MakeTempPngName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QLatin1String("kor")));
    EXPECT_TRUE(a.endsWith(QLatin1String(".png")));
    // The file is created together with its name, which reserves it: the next name cannot be the
    // same.
    EXPECT_TRUE(QFile::exists(a));
#ifdef Q_OS_WIN
    // Windows gives each user a temporary folder of their own, closed to others by its
    // access list, which Qt's permission bits do not show.
    EXPECT_TRUE(a.startsWith(QDir::tempPath() + QLatin1Char('/')));
#else
    // Checks the folder that holds the file: the mask leaves only the read and write bits of other
    // users, and neither may be set.
    EXPECT_EQ(QFileInfo(QFileInfo(a).path()).permissions() & (QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
#endif
}

} // namespace
} // namespace glyphsmith::test
