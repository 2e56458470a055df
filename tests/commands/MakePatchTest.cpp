// The patch command on the session: version guess, file naming, the preview, and whole
// runs over the demo firmware whose patches are applied and read back.
#include "../DemoPictures.h"
#include "../ForgeEdits.h"
#include "../SessionFixture.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/codec/EntryDecoder.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/PatchPreview.h"
#include "core/commands/PatchVerifier.h"
#include "core/commands/ReplaceCommand.h"
#include "demo/DemoFirmware.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// Runs the patch command on an edit session whose host plays back queued answers and records
// questions, messages and log lines. Small built firmwares serve the checks of file names,
// questions and the preview. The demo firmware serves whole runs, where the patch is applied to
// the raw bytes and the result is decoded apart from the session. Answers have to be queued before
// the command that asks for them, and without an edit the session yields no edit patch. Session,
// host and folder are shared within a test, so loops reopen the firmware and clear what an earlier
// round recorded.
QByteArray Packed(int w, int h) { return PackedEntry(w, h, QByteArray(w * h * 4, '\x33')); }

class MakePatchTest : public ::testing::Test, public SessionFixture {
protected:
    // Ten packed pictures, 20 x 10 each.
    void OpenTen(const QString& name)
    {
        std::vector<QByteArray> entries;
        std::vector<TablePicture> pictures;
        for (int i = 0; i < 10; ++i) {
            entries.push_back(Packed(20, 10));
            pictures.push_back({static_cast<std::uint16_t>(0x1000 + i), i});
        }
        Open(BuildTableFirmware(entries, pictures).bytes, name);
    }
    void Delete(int picture) { session.DeleteImages({{picture, picture}}, session.ImageCount()); }
    QString Out(const char* name) { return dir.filePath(QLatin1String(name)); }
};

TEST_F(MakePatchTest, TheVersionComesFromTheFileNameAndHeadsThePatch)
{
    const struct {
        const char* file;
        std::optional<QString> guessed;
    } cases[] = {
        {"abc_MAIN_x.raw", QStringLiteral("abc")},
        {"/fw/K750_R1A_MAIN.mbn", QStringLiteral("K750_R1A")},
        {"_MAIN.raw", QString()},
        {"fw_main.raw", std::nullopt}, // the case counts: asked for then
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuessFirmwareVersion(QLatin1String(c.file)), c.guessed) << c.file;

    OpenTen(QStringLiteral("fw_main.raw"));
    Delete(3);
    const PatchMade made = MakeVkpPatch(session, {QStringLiteral("R7A"), Out("patch.vkp"), true});
    ASSERT_FALSE(made.vkpFile.isEmpty()) << Said(made);
    EXPECT_TRUE(ReadWholeFile(made.vkpFile).startsWith(";R7A\r\n"));
}

TEST_F(MakePatchTest, NothingChangedWritesNothing)
{
    OpenTen(QStringLiteral("a_MAIN.raw"));
    const PatchMade none = WritePatch(session, Out("none.vkp"));
    EXPECT_TRUE(none.vkpFile.isEmpty());
    ASSERT_TRUE(none.Refused(NoticeKind::NothingToWrite));
    EXPECT_EQ(none.refusal->caption, QStringLiteral("Nothing to write"));
    Delete(1);
    session.DiscardEdits();
    const PatchMade discarded = WritePatch(session, Out("none.vkp"));
    EXPECT_TRUE(discarded.vkpFile.isEmpty());
    ASSERT_TRUE(discarded.Refused(NoticeKind::NothingToWrite));
    EXPECT_EQ(discarded.refusal->text,
              QStringLiteral("No images changed or images are equal!\r\nWill not create empty file"));
    EXPECT_FALSE(QFile::exists(Out("none.vkp")));
}

TEST_F(MakePatchTest, TheChosenNameBecomesAVkpAndItsPreview)
{
    OpenTen(QStringLiteral("a_MAIN.raw"));
    Delete(2);
    WriteFile(dir, QStringLiteral("patch_preview.png"), "old preview");
    ASSERT_TRUE(session.HasUnsavedEdits());
    const PatchMade result = WritePatch(session, Out("patch.txt"));
    EXPECT_FALSE(session.HasUnsavedEdits()); // the verified patch holds the edits
    EXPECT_EQ(result.vkpFile, Out("patch.vkp"));
    EXPECT_EQ(result.previewFile, Out("patch_preview.png"));
    EXPECT_TRUE(result.notices.empty()) << Said(result);
    EXPECT_TRUE(ReadWholeFile(Out("patch_preview.png")).startsWith("\x89PNG"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("Patch verified: 1 image changed")));
}

TEST_F(MakePatchTest, APatchNeverStandsBesideAnotherPatchsPreview)
{
    OpenTen(QStringLiteral("a_MAIN.raw"));
    Delete(2);
    // A preview that cannot be written fails the command before the patch is in place.
    WriteFile(dir, QStringLiteral("patch.vkp"), "older patch");
    QDir(dir.path()).mkdir(QStringLiteral("patch_preview.png"));
    try {
        WritePatch(session, Out("patch.vkp"));
        ADD_FAILURE() << "the patch was made without its preview";
    } catch (const GlyphError& e) {
        EXPECT_EQ(e.file(), Out("patch_preview.png"));
    }
    EXPECT_EQ(ReadWholeFile(Out("patch.vkp")), "older patch");
    // A patch made without a preview takes the older one away.
    QDir(dir.path()).rmdir(QStringLiteral("patch_preview.png"));
    WriteFile(dir, QStringLiteral("patch_preview.png"), "older preview");
    session.Options.MakePreview = false;
    EXPECT_EQ(WritePatch(session, Out("patch.vkp")).vkpFile, Out("patch.vkp"));
    EXPECT_NE(ReadWholeFile(Out("patch.vkp")), "older patch");
    EXPECT_FALSE(QFile::exists(Out("patch_preview.png")));
}

TEST_F(MakePatchTest, ThePreviewPutsOriginalsAboveReplacementsInOliveFrames)
{
    // One 20 x 10 picture replaced by a 30 x 12 one.
    Open(BuildTableFirmware({HeadedEntry(20, 10, 0x5A, StoredZlibStream(3000))}, {{0x1000, 0}}).bytes);
    session.Options.FixColors = false;
    const PngPicture replacement
        = MakePicture(30, 12, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 8 + y); });
    ASSERT_TRUE(ReplaceImage(session, 0, PngFile(replacement)).changed);
    EXPECT_FALSE(LargePreviewQuestion(session));
    const std::optional<PngPicture> preview = BuildPreviewPicture(session);
    ASSERT_EQ(preview->Width(), 40);
    ASSERT_EQ(preview->Height(), 35);
    const auto olive = [&](int x, int y) { return preview->Pixel(x, y) == 0x008080u && preview->Alpha(x, y) == 255; };
    for (int y = 0; y < 34; ++y)
        EXPECT_TRUE(olive(0, y) && olive(1, y)) << y;
    for (int y = 0; y < 35; ++y)
        EXPECT_TRUE(olive(38, y) && olive(39, y)) << y;
    for (int x = 0; x < 40; ++x)
        EXPECT_TRUE(olive(x, 0) && olive(x, 12) && olive(x, 13) && olive(x, 34)) << x;
    // The original at (8, 2), the replacement at (5, 18), red and blue exchanged.
    const auto original = session.GetImagePicture(0);
    EXPECT_EQ(preview->Pixel(8, 2), original->Pixel(0, 0));
    EXPECT_EQ(preview->Pixel(7, 2), 0u);
    EXPECT_EQ(preview->Alpha(7, 2), 0);
    EXPECT_EQ(preview->Pixel(5 + 29, 18 + 11), session.GetNewImagePicture(0)->Pixel(29, 11));
}

TEST_F(MakePatchTest, AVeryWidePreviewIsAskedAbout)
{
    for (int count : {167, 168}) {
        std::vector<QByteArray> entries;
        std::vector<TablePicture> pictures;
        for (int i = 0; i < count; ++i) {
            entries.push_back(Packed(20, 4));
            pictures.push_back({static_cast<std::uint16_t>(0x1000 + i), i});
        }
        Open(BuildTableFirmware(entries, pictures).bytes);
        std::vector<SelectedRow> all;
        for (int i = 0; i < count; ++i)
            all.push_back({i, i});
        session.DeleteImages(all, count);
        const std::optional<QString> question = LargePreviewQuestion(session);
        EXPECT_EQ(question.has_value(), count == 168);
        if (question) {
            EXPECT_TRUE(question->contains(QLatin1String("(5030x")));
        }
        // Declined, the patch is written without its preview.
        const PatchMade made = MakeVkpPatch(session, {QStringLiteral("wide"), Out("wide.vkp"), false});
        ASSERT_FALSE(made.vkpFile.isEmpty()) << Said(made);
        EXPECT_EQ(made.previewFile.isEmpty(), count == 168);
    }
}

TEST(PastePictureTest, APictureThatDoesNotFitIsSkippedWholeAndRowsAreCutAtTheBottom)
{
    PngPicture target = PngPicture::Blank(kColorTypeRgba, 10, 4);
    const PngPicture source = MakePicture(4, 6, [](int, int) { return 0xFF0000FFu; });
    // 7 + 4 = 11 is past the width of 10, so not even the three columns that would fit are drawn.
    PastePicture(target, source, 7, 0);
    EXPECT_EQ(target.Alpha(9, 0), 0);
    // 6 + 4 = 10 fits exactly. The source has six rows and three are left from row 1 down, so rows
    // 1 to 3 are written and the rest is dropped; (9, 3) is the last pixel drawn and (9, 0) stays
    // empty.
    PastePicture(target, source, 6, 1);
    EXPECT_EQ(target.Pixel(9, 3), 0x0000FFu);
    EXPECT_EQ(target.Alpha(9, 3), 255);
    EXPECT_EQ(target.Alpha(9, 0), 0);
    // A source without alpha leaves the target's alpha as it was.
    PastePicture(target, PngPicture::Blank(kColorTypeRgb, 2, 2), 0, 0);
    // Still 0 from the blank target; treating a source without alpha as opaque would make it 255.
    EXPECT_EQ(target.Alpha(0, 0), 0);
}

// Whole runs over the demo firmware: edits, patch, the patch applied, every picture read back.
class DemoPatchTest : public ::testing::Test, public SessionFixture {
protected:
    // GoogleTest constructs the fixture anew for each test, so no test sees another's firmware.
    // The picture list in it is the reference for kinds, offsets and shared entries.
    demo::DemoFirmware demo = demo::BuildDemoFirmware();

    // Deletes, replaces and links pictures of the open demo firmware, makes the patch, and
    // checks it and the restore patch applied to a firmware that starts at `base`.
    void EditAndPatch(std::uint32_t base);
};

TEST_F(DemoPatchTest, AnAppliedPatchShowsEveryEditAndLeavesEverythingElse)
{
    // A RAW dump, and an MBN of two blocks whose flash starts elsewhere: the patch and the
    // restore patch address the phone from its image base.
    for (const std::uint32_t base : {0x44140000u, 0x45140000u}) {
        SCOPED_TRACE(base);
        if (base == 0x44140000u)
            Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
        else
            Open(demo::WrapInBabe(demo.raw, base, demo.raw.size() / 2 + 1), QStringLiteral("demo_MAIN.mbn"));
        ASSERT_EQ(session.ImageBase(), base);
        // A failed fatal assertion leaves the helper and not this loop, so the other base is still
        // tried; the trace above names the one that failed.
        EditAndPatch(base);
    }
}

void DemoPatchTest::EditAndPatch(std::uint32_t base)
{
    session.Options.FixColors = false;
    const int deletedA = FirstDemoPicture(demo, TImageKind::ikPacked);
    const int deletedB = FirstDemoPicture(demo, TImageKind::ikPng);
    const int replacedPacked = FirstDemoPicture(demo, TImageKind::ikPacked, deletedA);
    const int replacedPng = FirstDemoPicture(demo, TImageKind::ikPng, deletedB);
    const int linked = FirstDemoPicture(demo, TImageKind::ikPacked, replacedPacked);
    const int linkTarget = FirstDemoPicture(demo, TImageKind::ikBlackWhite);
    session.DeleteImages({{0, deletedA}, {1, deletedB}}, 2);
    ASSERT_TRUE(ReplaceImage(session, replacedPacked,
                             PngFile(MakePicture(30, 20,
                                                 [](int x, int y) {
                                                     return 0x80000000u | std::uint32_t(x * 8) << 16
                                                            | std::uint32_t(y * 12);
                                                 })))
                    .changed);
    ASSERT_TRUE(
        ReplaceImage(session, replacedPng,
                     PngFile(MakePicture(12, 12, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * y); })))
            .changed);
    ASSERT_TRUE(
        session.LinkImage(linked, Hex6(session.OriginalImages()[static_cast<std::size_t>(linkTarget)].Offset)).changed);

    const PatchMade result = WritePatch(session, dir.filePath(QStringLiteral("demo.vkp")));
    ASSERT_FALSE(result.vkpFile.isEmpty()) << Said(result);

    const QByteArray vkp = ReadWholeFile(result.vkpFile);
    EXPECT_TRUE(vkp.contains("\r\n+" + Hex8(base).toLatin1() + "\r\n"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("Patch addresses from image base %1").arg(Hex8(base))));
    const QByteArray patched = ApplyVkp(demo.raw, vkp, base);
    ASSERT_EQ(patched.size(), demo.raw.size());
    const ImageTableResult table = ReadImageTable(AsBytes(patched));
    TimArray records = RecordsOf(table.images);
    ASSERT_EQ(table.images.size(), demo.pictures.size());
    int changed = 0;
    for (int i = 0; i < static_cast<int>(table.images.size()); ++i) {
        const auto actual = GetImagePicture(AsBytes(patched), table.info.PicBase, records, i);
        const auto expected = session.IsChanged(i) ? session.GetNewImagePicture(i) : session.GetImagePicture(i);
        changed += session.IsChanged(i);
        ASSERT_EQ(actual->Width(), expected->Width()) << i;
        ASSERT_EQ(actual->Rgba(), expected->Rgba()) << i;
    }
    EXPECT_GE(changed, 5);
    EXPECT_EQ(session.GetNewImagePicture(deletedB)->Width(), 1);

    // The restore patch over the patched firmware gives back the original picture area.
    ASSERT_TRUE(MakeRestorePatch(session, QStringLiteral("demo"), dir.filePath(QStringLiteral("restore.vkp"))));
    const QByteArray restoreFile = ReadWholeFile(dir.filePath(QStringLiteral("restore.vkp")));
    // Its old bytes are the original's; written over the patched firmware they put the
    // original back.
    EXPECT_TRUE(ApplyVkp(demo.raw, restoreFile, base) == demo.raw);
    EXPECT_TRUE(ApplyVkp(patched, restoreFile, base, OldBytes::Ignored) == demo.raw);
}

TEST_F(DemoPatchTest, LinkingAnyPictureOfASharedEntryGivesTheSamePatch)
{
    // The first entry with two later sharers; whichever of its pictures is linked, on a
    // fresh session where nothing else was decoded, the patch is the same.
    std::vector<int> group;
    for (int first = 0; first < static_cast<int>(demo.pictures.size()) && group.size() < 3; ++first) {
        group = {first};
        for (int i = first + 1; i < static_cast<int>(demo.pictures.size()); ++i)
            if (demo.pictures[static_cast<std::size_t>(i)].sharesEntryWith == first)
                group.push_back(i);
    }
    ASSERT_GE(group.size(), 3u);
    const int target = FirstDemoPicture(demo, TImageKind::ikPacked, group[0]);
    const int deleted = FirstDemoPicture(demo, TImageKind::ikPacked, target);
    QByteArray first;
    for (int linked : group) {
        Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
        session.DeleteImages({{0, deleted}}, 1);
        ASSERT_TRUE(session.LinkImage(linked, Hex6(demo.pictures[static_cast<std::size_t>(target)].offset)).changed);
        const PatchMade result = WritePatch(session, dir.filePath(QStringLiteral("link%1.vkp").arg(linked)));
        ASSERT_FALSE(result.vkpFile.isEmpty()) << linked << ": " << Said(result);
        const QByteArray patch = ReadWholeFile(result.vkpFile);
        if (first.isEmpty())
            first = patch;
        EXPECT_TRUE(patch == first) << "linking picture " << linked;
    }
}

TEST_F(DemoPatchTest, APatchThatFailsItsCheckIsNeverWritten)
{
    Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
    const int first = FirstDemoPicture(demo, TImageKind::ikPacked);
    const int second = FirstDemoPicture(demo, TImageKind::ikPacked, first);
    session.DeleteImages({{0, first}, {1, second}}, 2);
    // A deleted picture that claims to show another picture: the patch points it at the
    // shared deleted entry, so it cannot show what its record says.
    ForgeEdits(session, [second](EditState& edits) {
        TfnImage& contradictory = edits.WorkingImages[static_cast<std::size_t>(second)];
        contradictory.NewData = PackedEntry(3, 3, QByteArray(36, '\x44'));
        contradictory.Picture.reset();
    });

    const QString target = dir.filePath(QStringLiteral("bad.vkp"));
    WriteFile(dir, QStringLiteral("bad.vkp"), "the user's older patch");
    const PatchMade result = WritePatch(session, target);
    EXPECT_TRUE(result.vkpFile.isEmpty());
    EXPECT_TRUE(result.previewFile.isEmpty());
    ASSERT_TRUE(result.Refused(NoticeKind::VerifyFailed));
    EXPECT_EQ(ReadWholeFile(target), "the user's older patch");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad_preview.png"))));
    EXPECT_EQ(result.refusal->caption, QStringLiteral("Patch verification failed"));
    EXPECT_TRUE(result.refusal->text.endsWith(QLatin1String("\r\nNothing was written.")));
    EXPECT_TRUE(host.log.filter(QStringLiteral("Patch verified")).isEmpty());
}

TEST_F(DemoPatchTest, AFirmwareFileChangedAfterOpeningLeavesTheWorkAlone)
{
    Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
    // Another program cuts the file short, then writes something else into it.
    QFile file(session.FirmwareFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(100);
    file.resize(demo.raw.size());
    file.seek(0);
    file.write(QByteArray(4096, '\x5A'));
    file.close();

    session.DeleteImages({{0, FirstDemoPicture(demo, TImageKind::ikPacked)}}, 1);
    const PatchMade result = WritePatch(session, dir.filePath(QStringLiteral("after.vkp")));
    ASSERT_FALSE(result.vkpFile.isEmpty()) << Said(result);
    EXPECT_FALSE(ApplyVkp(demo.raw, ReadWholeFile(result.vkpFile)).isEmpty());
}

TEST_F(DemoPatchTest, VerificationCatchesAPatchThatWasTamperedWith)
{
    Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
    session.DeleteImages({{0, FirstDemoPicture(demo, TImageKind::ikPacked)}}, 1);
    const PatchMade result = WritePatch(session, dir.filePath(QStringLiteral("t.vkp")));
    ASSERT_FALSE(result.vkpFile.isEmpty()) << Said(result);

    QByteArray file = ReadWholeFile(result.vkpFile);
    // Point the deleted picture's offset slot one byte off.
    const qsizetype line = file.indexOf("+44140000\r\n") + 11;
    const qsizetype lastDigit = file.indexOf("\r\n", line) - 1;
    file[lastDigit] = file[lastDigit] == '0' ? '1' : '0';
    for (const QByteArray& text : {file, QByteArray("00000000: 12 34\r\n")}) {
        PatchVerifier verifier(session);
        verifier.Feed(text);
        EXPECT_FALSE(verifier.Finish().isEmpty()) << text.left(40).toStdString();
    }
}

} // namespace
} // namespace glyphsmith::test
