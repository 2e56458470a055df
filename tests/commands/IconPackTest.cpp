// Icon packs: matching a folder against the pictures, the batch that replaces from it (the
// same as replacing one by one, refusals collected, stopped part-way), and the names a
// pack export gives its files.
#include "../SessionFixture.h"
#include "core/base/Error.h"
#include "core/base/Stopping.h"
#include "core/codec/EntryDecoder.h"
#include "core/commands/Export.h"
#include "core/commands/IconPack.h"
#include "core/commands/PackFileNames.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

PngPicture Drawing(int w, int h, std::uint32_t seed)
{
    return MakePicture(w, h, [seed](int x, int y) {
        return 0xFF000000u | (seed * 0x9E3779B9u + std::uint32_t(x * 41 + y * 7)) % 0xFFFFFFu;
    });
}

// A picture that does not compress.
PngPicture Noise(int w, int h, std::uint32_t seed = 77)
{
    std::uint32_t state = seed;
    return MakePicture(w, h, [&state](int, int) { return (state = state * 1664525u + 1013904223u); });
}

class IconPackTest : public ::testing::Test, public SessionFixture {
protected:
    TableFirmware fw;
    QString pack;

    // Pictures: 0 packed (id 1000); 1 and 2 sharing a packed entry (2000, 2001); 3 and 4
    // PNG (3000, 3001); 5 packed with little room (4000); 6 packed, to delete (5000); 7 and
    // 8 sharing a PNG entry (6000, 6001); 9 black and white (7000); 10 a second 1000.
    void SetUp() override
    {
        const auto png = [](std::uint32_t seed) { return PngEntry(FixPngColors(Noise(12, 12, seed)).Save()); };
        fw = BuildTableFirmware(
            {HeadedEntry(9, 7, 0x5A, StoredZlibStream(4000)), HeadedEntry(4, 4, 0x5A, StoredZlibStream(500)), png(1),
             png(2), HeadedEntry(4, 4, 0x5A, StoredZlibStream(40)), HeadedEntry(4, 4, 0x5A, StoredZlibStream(100)),
             png(3), BlackWhiteEntry(8, 1, QByteArray(1, '\0')), HeadedEntry(4, 4, 0x5A, StoredZlibStream(900))},
            {{0x1000, 0},
             {0x2000, 1},
             {0x2001, 1},
             {0x3000, 2},
             {0x3001, 3},
             {0x4000, 4},
             {0x5000, 5},
             {0x6000, 6},
             {0x6001, 6},
             {0x7000, 7},
             {0x1000, 8}});
        Open(fw.bytes);
        session.Options.FixColors = false;
        QDir(dir.path()).mkdir(QStringLiteral("pack"));
        pack = dir.filePath(QStringLiteral("pack"));
    }

    QString PackFile(const QString& name, const QByteArray& bytes)
    {
        return WriteFile(dir, QStringLiteral("pack/") + name, bytes);
    }
    void Names(const TNamesMap& names)
    {
        session.Options.UseNames = true;
        session.SetNamesMap(names);
    }
    // The review as "file: picture state" lines.
    QStringList Rows(const PackReview& review) const
    {
        QStringList rows;
        for (const PackRow& row : review.rows)
            rows.append(QStringLiteral("%1: %2 %3").arg(row.fileName).arg(row.picture).arg(PackStateText(row.state)));
        return rows;
    }
    // Files for pictures 0, 2, 3 and 4 (twice, by two names), 5 (too big without a deleted
    // picture), 7 and 8, and one that is not a picture.
    void WritePack()
    {
        PackFile(QStringLiteral("1000.png"), Drawing(9, 7, 10).Save());
        PackFile(QStringLiteral("2001.png"), Drawing(4, 4, 11).Save());
        PackFile(QStringLiteral("3000.png"), Drawing(4, 4, 12).Save());
        PackFile(QStringLiteral("3001.png"), Drawing(6, 4, 13).Save());
        PackFile(QStringLiteral("003001.PNG"), Drawing(5, 5, 14).Save());
        PackFile(QStringLiteral("4000.png"), Noise(16, 16).Save());
        PackFile(QStringLiteral("6000.png"), Drawing(4, 4, 15).Save());
        PackFile(QStringLiteral("6001.png"), Drawing(3, 3, 16).Save());
        PackFile(QStringLiteral("7000.png"), "not a picture");
    }
};

TEST_F(IconPackTest, FilesMatchPicturesByReadableNameAndIdAndNothingElse)
{
    Names({{QStringLiteral("1000"), QStringLiteral("Desktop_Icn")},
           {QStringLiteral("3000"), QStringLiteral("CAFE")},
           {QStringLiteral("7000"), QStringLiteral("BW_ICN")}});
    const QByteArray picture = Drawing(4, 4, 1).Save();
    for (const char* name : {"desktop_icn.PNG", "0000001000.png", "cafe.png", "bw_icn.png", "2001.png", "readme.txt",
                             "unknown.png", "1000.jpg", "Z.png", "z.png", "0x1000.png", "\u0661\u0660\u0660\u0660.png"})
        PackFile(QString::fromUtf8(name), picture);
    PackFile(QStringLiteral("3001.png"), "GIF89a, not a PNG");
    PackFile(QStringLiteral(".hidden.png"), picture);
    QDir(pack).mkdir(QStringLiteral("2000.png"));

    // Where file names ignore letter case (Windows), z.png was Z.png written again.
    const bool caseSensitive = QDir(pack).entryList().contains(QStringLiteral("z.png"));
    const PackReview review = MatchPack(session, pack);
    QStringList expected{
        ".hidden.png: -1 hidden",
        "0000001000.png: 0 will replace", // leading zeros; both pictures of the id
        "0000001000.png: 10 will replace",
        "0x1000.png: -1 not matched", // plain hexadecimal digits only
        "1000.jpg: -1 not matched",
        "2000.png: -1 not a file", // a folder named like a picture
        "2001.png: 2 will replace",
        "3001.png: 4 not a PNG",
        "bw_icn.png: 9 kind cannot be replaced",
        "cafe.png: 3 will replace", // the readable name, and the id CAFE none has
        // letter case aside, the same pictures: the first file by name wins
        "desktop_icn.PNG: 0 another file wins",
        "desktop_icn.PNG: 10 another file wins",
        "readme.txt: -1 not matched",
        "unknown.png: -1 not matched",
        "Z.png: -1 not matched",
        "z.png: -1 not matched",
        QString::fromUtf8("\u0661\u0660\u0660\u0660.png: -1 not matched"),
    };
    if (!caseSensitive)
        expected.removeOne(QStringLiteral("z.png: -1 not matched"));
    EXPECT_EQ(Rows(review), expected);
    EXPECT_EQ(review.FileCount(), caseSensitive ? 15 : 14);
    EXPECT_EQ(review.Count(PackState::WillReplace), 4);
    EXPECT_EQ(review.FilePath(review.rows[1]), QDir(pack).filePath(QStringLiteral("0000001000.png")));
    // Every row skipped says why, as the review and the command line's warnings show it.
    const QStringList skipped = review.SkippedLines();
    EXPECT_TRUE(skipped.contains(QStringLiteral("2000.png: not a file: a folder")));
    EXPECT_TRUE(skipped.contains(QStringLiteral("desktop_icn.PNG: skipped: 0000001000.png replaces the same picture")));
    EXPECT_TRUE(skipped.filter(QStringLiteral("3001.png: not a PNG: ")).size() == 1)
        << skipped.join('\n').toStdString();
    EXPECT_EQ(skipped.size(), 5);
    // Files that are no part of the pack are counted apart, for they may be thousands.
    const QStringList noise = review.NoiseLines();
    EXPECT_TRUE(noise.contains(QStringLiteral("readme.txt: not matched")));
    EXPECT_TRUE(noise.contains(QStringLiteral(".hidden.png: hidden")));
    EXPECT_EQ(noise.size(), caseSensitive ? 8 : 7);

    // A readable name that is an id as well names both pictures; without names only ids count.
    Names({{QStringLiteral("3001"), QStringLiteral("3000")}});
    PackFile(QStringLiteral("3001.png"), picture);
    QDir(pack).remove(QStringLiteral("desktop_icn.PNG"));
    const QStringList both = Rows(MatchPack(session, pack)).filter(QStringLiteral("3001.png"));
    EXPECT_EQ(both, (QStringList{"3001.png: 4 will replace"}));
    PackFile(QStringLiteral("3000.png"), picture);
    EXPECT_EQ(Rows(MatchPack(session, pack)).filter(QStringLiteral("3000.png")),
              (QStringList{"3000.png: 3 will replace", "3000.png: 4 will replace"}));
    session.Options.UseNames = false;
    EXPECT_EQ(Rows(MatchPack(session, pack)).filter(QStringLiteral("cafe.png")),
              (QStringList{"cafe.png: -1 not matched"}));
    EXPECT_EQ(Rows(MatchPack(session, pack)).filter(QStringLiteral("bw_icn")),
              (QStringList{"bw_icn.png: -1 not matched"}));

    EXPECT_THROW(MatchPack(session, dir.filePath(QStringLiteral("missing"))), GlyphError);
}

// The editing state that tells two runs apart, and the patch it makes.
QStringList State(EditSession& s)
{
    QStringList state;
    for (std::size_t i = 0; i < s.WorkingImages().size(); ++i) {
        const TfnImage& w = s.WorkingImages()[i];
        state.append(QStringLiteral("%1 %2%3 %4x%5 %6 %7 %8")
                         .arg(w.Name)
                         .arg(w.Changed())
                         .arg(w.Deleted())
                         .arg(w.Width)
                         .arg(w.Height)
                         .arg(w.Offset)
                         .arg(w.NewSize)
                         .arg(QString::fromLatin1(w.NewData.toHex())));
    }
    state.append(QStringLiteral("need %1 %2 %3, deleted %4 %5, revision changed %6")
                     .arg(s.NeedCount())
                     .arg(s.NeedBytes())
                     .arg(s.NeedLargest())
                     .arg(s.GlobalDeletedOffset())
                     .arg(s.GlobalDeletedIndex())
                     .arg(s.HasUnsavedEdits()));
    for (const TFreeBlock& b : s.FreeBlocks())
        state.append(QStringLiteral("free %1 %2").arg(b.Offset).arg(b.Length));
    std::string lines;
    Outcome said;
    if (const std::optional<PatchLines> patch = BuildPatchedFirmware(s, said))
        patch->AppendLines(0, patch->Count(), lines);
    state.append(QString::fromStdString(lines));
    return state;
}

TEST_F(IconPackTest, TheBatchIsTheSameAsReplacingOneByOneInTheReviewsOrder)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS(GLYPHSMITH_PREPARATION_TOOLS);
    // Without a deleted picture and without the tools; then with the shared deleted picture,
    // the colour fix and the tools, a picture and its sharer deleted before: replacing the
    // one changes how the other's file is prepared.
    for (const bool withDeletion : {false, true}) {
        SCOPED_TRACE(withDeletion);
        SetUp();
        WritePack();
        RecordingHost oneHost;
        EditSession oneByOne(oneHost);
        oneByOne.Options = session.Options;
        oneByOne.OpenFirmware(session.FirmwareFileName());
        for (EditSession* s : {&session, &oneByOne}) {
            s->Options.FixColors = withDeletion;
            if (withDeletion)
                s->DeleteImages({{0, 6}, {1, 8}}, 2);
        }

        const PackReview review = MatchPack(session, pack);
        // Of 3001.png and 003001.PNG, and of 6000.png and 6001.png (one entry), the first wins.
        ASSERT_EQ(review.Count(PackState::WillReplace), 7);
        ASSERT_EQ(review.Count(PackState::Superseded), 2);
        const PackReplaceSummary summary = ReplaceFromPack(session, review);
        for (const PackRow& row : review.rows)
            if (row.state == PackState::WillReplace)
                ReplaceImage(oneByOne, row.picture, review.FilePath(row));

        // Every file is taken: the one too big for its own entry places in the space the others free.
        EXPECT_EQ(summary.done, 7);
        EXPECT_EQ(summary.replaced, 7);
        // The tools ran, on the worker threads, and failed nowhere.
        EXPECT_TRUE(summary.toolFailures.empty());
        EXPECT_EQ(host.log.contains(QStringLiteral("PngOptimizerCL not found: zopflipng used")), withDeletion);
        EXPECT_EQ(State(session), State(oneByOne));
        // Picture 3001 took the first file; the shared entries went along.
        EXPECT_EQ(session.WorkingImages()[4].Width, 5);
        EXPECT_EQ(session.WorkingImages()[1].NewData, session.WorkingImages()[2].NewData);
    }
}

TEST_F(IconPackTest, ASecondRunOfTheSameFolderChangesNothing)
{
    // Two files for the pictures of one entry: the first by name wins, in the first run and
    // in every run after it, and the summary names the file the review names.
    PackFile(QStringLiteral("6000.png"), Drawing(4, 4, 15).Save());
    PackFile(QStringLiteral("6001.png"), Drawing(3, 3, 16).Save());
    const PackReview first = MatchPack(session, pack);
    EXPECT_EQ(Rows(first), (QStringList{QStringLiteral("6000.png: 7 will replace"),
                                        QStringLiteral("6001.png: 8 another file wins")}));
    ReplaceFromPack(session, first);
    const QByteArray entry = Working(7).NewData;
    EXPECT_EQ(Working(8).NewData, entry);

    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const PackReview again = MatchPack(session, pack);
        EXPECT_EQ(Rows(again), (QStringList{QStringLiteral("6000.png: 7 unchanged"),
                                            QStringLiteral("6001.png: 8 another file wins")}));
        const PackReplaceSummary summary = ReplaceFromPack(session, again);
        EXPECT_EQ(summary.replaced, 0);
        EXPECT_EQ(Working(7).NewData, entry);
        EXPECT_EQ(Working(8).NewData, entry);
    }
}

TEST_F(IconPackTest, RefusalsAreCollectedIntoOneSummary)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngcrush");
    WritePack();
    // More than all the entries that could be given up hold: refused.
    PackFile(QStringLiteral("4000.png"), Noise(64, 64).Save());
    // A file whose header is a PNG's and whose data is not: skipped with the codec's reason.
    QByteArray broken = Drawing(4, 4, 20).Save();
    broken.truncate(40);
    PackFile(QStringLiteral("3000.png"), broken);

    const PackReview review = MatchPack(session, pack);
    EXPECT_EQ(review.Count(PackState::NotPng), 1);
    const PackReplaceSummary summary = ReplaceFromPack(session, review);
    EXPECT_EQ(summary.planned, 6);
    EXPECT_EQ(summary.replaced, 5);
    ASSERT_EQ(summary.refusals.size(), 1u);
    EXPECT_FALSE(session.IsChanged(3));
    EXPECT_EQ(summary.refusals[0].picture, 5);
    EXPECT_TRUE(summary.refusals[0].reason.startsWith(QLatin1String("Image is too big, can't replace Image size: ")))
        << summary.refusals[0].reason.toStdString();

    // One box, and nothing stopped the rest.
    ASSERT_TRUE(summary.said);
    EXPECT_EQ(summary.said->kind, NoticeKind::BatchSummary);
    EXPECT_EQ(summary.said->caption, QStringLiteral("Replace from folder"));
    EXPECT_EQ(summary.said->icon, MessageIcon::Warning);
    const QStringList lines = summary.said->text.split(QStringLiteral("\n\r"));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Replaced 5 of 6 pictures."));
    EXPECT_EQ(lines[1], QStringLiteral("Found by id: 6"));
    EXPECT_EQ(lines[2], QStringLiteral("Refused 1:"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("4000.png \u2192 4000: Image is too big")));
    // The files of another size than their pictures are taken, and said with both sizes.
    EXPECT_EQ(lines[4], QStringLiteral("Warnings on 3 of them:"));
    EXPECT_EQ(lines[5], QStringLiteral("003001.PNG \u2192 3001: Picture 3001 was 12 x 12 pixels; the file makes it 5 x "
                                       "5. The phone shows the new size wherever the picture appears."));
    EXPECT_TRUE(host.log.contains(QStringLiteral("4000.png -> 4000: ") + summary.refusals[0].reason));
    EXPECT_TRUE(session.IsChanged(4));
}

class IconPackStopTest : public IconPackTest, public ::testing::WithParamInterface<bool> { };

TEST_P(IconPackStopTest, StoppingEndsTheBatchAndKeepsWhatWasApplied)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngcrush");
    WritePack();
    session.DeleteImages({{0, 6}}, 1);
    // Asked of the host (the window's Stop) or of the whole program (Ctrl+C on the command
    // line), the stop is seen alike.
    const bool byTheProgram = GetParam();
    host.stopWhen = [this, byTheProgram] {
        const bool now = host.steps.contains(QStringLiteral("Replacing from folder: 3 of 7"));
        if (now && byTheProgram)
            RequestStop();
        return now && !byTheProgram;
    };
    const PackReplaceSummary summary = ReplaceFromPack(session, MatchPack(session, pack));
    ClearStopRequest();
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.done, 3);
    EXPECT_EQ(summary.replaced, 3);
    // In the review's order: 003001.PNG, then 1000.png for both pictures of the id.
    for (const int i : {4, 0, 10})
        EXPECT_TRUE(session.IsChanged(i)) << i;
    for (const int i : {1, 2, 3, 5, 7, 8})
        EXPECT_FALSE(session.IsChanged(i)) << i;
    EXPECT_EQ(session.NeedCount(), 3);
    EXPECT_TRUE(FreeSpace().text.contains(QLatin1String("Need to replace: 3 images")));
    ASSERT_TRUE(summary.said);
    EXPECT_TRUE(
        summary.said->text.startsWith(QStringLiteral("Stopped after 3 of 7 pictures; 3 replaced.\n\rFound by id: 7")))
        << summary.said->text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ByTheHostOrTheProgram, IconPackStopTest, ::testing::Bool());

TEST_F(IconPackTest, ExportNamesAreReadableNamesOrIdsWithIdsWhereTheyClash)
{
    Names({{QStringLiteral("1000"), QStringLiteral("DESKTOP")},
           {QStringLiteral("2000"), QStringLiteral("desktop")},
           {QStringLiteral("3000"), QStringLiteral("3001")},
           {QStringLiteral("6000"), QStringLiteral("../up")}});
    const PackFileNames names(session);
    QStringList written;
    for (const int i : {0, 1, 2, 3, 4, 7, 10})
        written.append(names.FileName(i));
    EXPECT_EQ(written, (QStringList{"DESKTOP_1000.png", "desktop_2000.png", "2001.png", "3001_3000.png",
                                    "3001_3001.png", "_._up.png", "DESKTOP_1000_2.png"}));
    // Each is read back as its own picture alone, in any letter case; the plain names still
    // mean every picture they name.
    const struct {
        const char* file;
        std::vector<int> pictures;
    } cases[] = {
        {"DESKTOP_1000.png", {0}},
        {"desktop_1000_2.PNG", {10}},
        {"desktop_2000.png", {1}},
        {"3001_3000.png", {3}},
        {"3001_3001.png", {4}},
        {"_._up.png", {7}},
        {"desktop.png", {0, 1, 10}},
        {"3001.png", {3, 4}},
        {"1000.png", {0, 10}},
        {"DESKTOP_1000_3.png", {}},
        {"DESKTOP_1000", {}},
        // Names written so in another firmware: the picture of that name and id here.
        {"2001_2001.png", {2}},
        {"_._UP_06000.png", {7}},
        {"2001_2001_2.png", {}},
        {"2001_2002.png", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.Pictures(QString::fromUtf8(c.file)), c.pictures) << c.file;
}

TEST_F(IconPackTest, AnExportedPackReplacesTheSamePicturesWithTheSameColours)
{
    // Replaced pictures go out as their replacements, the others as they are; "Rewrite?" is
    // asked once for the whole folder.
    session.Options.FixColors = true;
    WritePack();
    ReplaceFromPack(session, MatchPack(session, pack));
    const std::vector<int> pictures{0, 3, 7, 9};
    const QString out = dir.filePath(QStringLiteral("out"));
    const PackExportOutcome written = ExportPack(session, pictures, out, true, false);
    ASSERT_FALSE(written.Refused());
    EXPECT_EQ(written.written, 4);
    const PackExportOutcome existing = ExportPack(session, pictures, out, true, false);
    ASSERT_TRUE(existing.Refused(NoticeKind::FilesExist));
    EXPECT_EQ(existing.written, 0);
    EXPECT_EQ(existing.refusal->text, QStringLiteral("4 of these files already exist in the folder. Rewrite them?"));
    EXPECT_EQ(ExportPack(session, pictures, out, true, true).written, 4);

    const PngPicture replaced
        = PngPicture::Load(AsBytes(ReadWholeFile(QDir(out).filePath(QStringLiteral("3000.png")))));
    EXPECT_EQ(replaced.Rgba(), Drawing(4, 4, 12).Rgba());
    const PngPicture unchanged
        = PngPicture::Load(AsBytes(ReadWholeFile(QDir(out).filePath(QStringLiteral("7000.png")))));
    EXPECT_EQ(unchanged.Width(), 8);

    // Into a fresh editing state of the same firmware: every picture as it was replaced.
    RecordingHost otherHost;
    EditSession other(otherHost);
    other.Options = session.Options;
    other.OpenFirmware(session.FirmwareFileName());
    const PackReplaceSummary again = ReplaceFromPack(other, MatchPack(other, out));
    // Picture 0 went out as 1000_1000.png, which leaves the other picture of its id alone.
    EXPECT_EQ(again.replaced, 3);
    for (const int i : {0, 3, 7})
        EXPECT_EQ(other.GetNewImagePicture(i)->Rgba(), session.GetNewImagePicture(i)->Rgba()) << i;
    EXPECT_FALSE(other.IsChanged(10));
}

} // namespace
} // namespace glyphsmith::test
