// Undo and redo: every edit command is one named step, undone and redone bit for bit;
// refusals leave no step; and any sequence of edits and undos patches like its net edits.
#include "../SessionFixture.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/codec/EntryDecoder.h"
#include "core/commands/IconPack.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace glyphsmith::test {
namespace {

// Pixels are opaque and vary with position and seed, which leaves PNG little to compress, so a
// smaller picture also gives a smaller file. The unsigned products may wrap, and the same seed
// gives the same picture each time.
PngPicture Noise(int w, int h, std::uint32_t seed)
{
    return MakePicture(w, h, [seed](int x, int y) {
        const std::uint32_t v = (std::uint32_t(x) * 2654435761u) ^ (std::uint32_t(y) * 40503u) ^ seed;
        return 0xFF000000u | (v & 0xFFFFFF);
    });
}

QByteArray PngData(const PngPicture& p) { return p.Save(); }

// Pictures: 0, 1, 2 PNG; 3 and 4 share a PNG entry; 5 packed; 6 black-and-white.
class UndoTest : public ::testing::Test, public SessionFixture {
public:
    TableFirmware fw;
    std::vector<QString> pictures; // replacement files, smaller than every original

    void SetUp() override
    {
        fw = BuildTableFirmware(
            {PngEntry(PngData(Noise(12, 12, 1))), PngEntry(PngData(Noise(13, 11, 2))),
             PngEntry(PngData(Noise(14, 10, 3))), PngEntry(PngData(Noise(12, 14, 4))),
             HeadedEntry(3, 3, 0x5A, StoredZlibStream(400)), BlackWhiteEntry(8, 8, QByteArray(8, '\x3C'))},
            {{0x1000, 0}, {0x1100, 1}, {0x1200, 2}, {0x1300, 3}, {0x1301, 3}, {0x1500, 4}, {0x1600, 5}});
        Open(fw.bytes);
        session.Options.FixColors = false;
        for (std::uint32_t k = 0; k < 3; ++k)
            pictures.push_back(PngFile(Noise(3 + int(k), 3, 100 + k), QStringLiteral("replacement%1.png").arg(k)));
    }
    void Delete(std::initializer_list<int> list)
    {
        std::vector<SelectedRow> rows;
        for (int p : list)
            rows.push_back({p, p});
        session.DeleteImages(rows, session.ImageCount());
    }
    QString OffsetOf(int picture) const
    {
        return Hex6(session.ShownImages()[static_cast<std::size_t>(picture)].Offset);
    }
};

// The setup brings the session to a starting state and may add steps of its own; only the command
// is measured. An ASSERT that fails inside either function ends that function, not the whole test.
struct StepCase {
    const char* undoText;
    std::function<void(UndoTest&)> setup;
    std::function<void(UndoTest&)> command;
};

TEST_F(UndoTest, EveryEditCommandIsOneNamedStepUndoneAndRedoneExactly)
{
    const std::vector<StepCase> cases{
        {"Undo replace image 1300", [](UndoTest&) {},
         [](UndoTest& t) { ASSERT_FALSE(ReplaceImage(t.session, 3, t.pictures[0]).Refused()); }},
        {"Undo delete 3 images", [](UndoTest&) {},
         [](UndoTest& t) {
             t.Delete({0, 1, 6, 2});
         }},
        {"Undo delete image 1100", [](UndoTest& t) { t.Delete({0}); }, [](UndoTest& t) { t.Delete({1}); }},
        {"Undo restore image 1000", [](UndoTest& t) { t.Delete({0}); },
         [](UndoTest& t) { ASSERT_TRUE(t.session.RestoreOriginal(0).changed); }},
        {"Undo replace from folder", [](UndoTest&) {},
         [](UndoTest& t) {
             const QString folder = t.dir.filePath(QStringLiteral("pack"));
             ASSERT_TRUE(QDir().mkpath(folder));
             for (const char* name : {"1000.png", "1300.png"})
                 QFile::copy(t.pictures[0], folder + QLatin1Char('/') + QLatin1String(name));
             const PackReplaceSummary summary = ReplaceFromPack(t.session, MatchPack(t.session, folder));
             ASSERT_EQ(summary.replaced, 2);
         }},
        {"Undo link image 1100", [](UndoTest&) {},
         [](UndoTest& t) { ASSERT_TRUE(t.session.LinkImage(1, t.OffsetOf(2)).changed); }},
        {"Undo restore RAW",
         [](UndoTest& t) {
             t.Delete({1});
             ASSERT_FALSE(ReplaceImage(t.session, 0, t.pictures[1]).Refused());
         },
         [](UndoTest& t) { t.session.DiscardEdits(); }},
        {"Undo load project",
         [](UndoTest& t) {
             t.Delete({2});
             SaveProject(t.session, t.dir.filePath(QStringLiteral("work.imt")));
             ASSERT_FALSE(ReplaceImage(t.session, 0, t.pictures[2]).Refused());
         },
         [](UndoTest& t) {
             ASSERT_FALSE(LoadProject(t.session, t.dir.filePath(QStringLiteral("work.imt"))).Refused());
         }},
        {"Undo open patch",
         [](UndoTest& t) {
             t.Delete({2, 5});
             ASSERT_FALSE(WritePatch(t.session, t.dir.filePath(QStringLiteral("work.vkp"))).vkpFile.isEmpty());
             t.session.DiscardEdits();
             ASSERT_FALSE(ReplaceImage(t.session, 1, t.pictures[0]).Refused());
         },
         [](UndoTest& t) { ASSERT_TRUE(OpenPatch(t.session, t.dir.filePath(QStringLiteral("work.vkp"))).changed); }},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.undoText);
        Open(fw.bytes);
        c.setup(*this);
        const QString before = DescribeEditState(session);
        const QString freeBefore = FreeSpace().text;
        const int steps = static_cast<int>(session.History().UndoNames().size());
        c.command(*this);
        const QString after = DescribeEditState(session);
        const QString freeAfter = FreeSpace().text;
        ASSERT_NE(after, before);
        EXPECT_EQ(session.History().UndoNames().size(), steps + 1);
        EXPECT_EQ(session.History().UndoText(), QString::fromUtf8(c.undoText));
        EXPECT_FALSE(session.History().CanRedo());

        ASSERT_TRUE(session.Undo());
        EXPECT_EQ(DescribeEditState(session), before);
        EXPECT_EQ(FreeSpace().text, freeBefore);
        EXPECT_EQ(session.History().RedoText(), QString::fromUtf8(c.undoText).replace(0, 4, QStringLiteral("Redo")));
        ASSERT_TRUE(session.Redo());
        EXPECT_EQ(DescribeEditState(session), after);
        EXPECT_EQ(FreeSpace().text, freeAfter);
    }
}

TEST_F(UndoTest, RefusedOrEmptyCommandsLeaveNoStep)
{
    // Without a deleted picture a larger picture does not fit; nothing to restore or discard.
    ASSERT_TRUE(ReplaceImage(session, 0, PngFile(Noise(40, 40, 9), QStringLiteral("big.png"))).Refused());
    session.RestoreOriginal(1);
    session.DiscardEdits();
    EXPECT_TRUE(session.LinkImage(1, QStringLiteral("ABCDEF")).Refused());
    EXPECT_FALSE(session.History().CanUndo());

    // The shared deleted picture cannot be restored while another picture is deleted.
    Delete({0, 1});
    ASSERT_TRUE(session.RestoreOriginal(0).Refused());
    EXPECT_EQ(session.History().UndoNames(), QStringList{QStringLiteral("delete 2 images")});
}

TEST_F(UndoTest, UndoingBackToWhatWasSavedLeavesNoUnsavedEdits)
{
    Delete({0});
    SaveProject(session, dir.filePath(QStringLiteral("saved.imt")));
    EXPECT_FALSE(session.HasUnsavedEdits());
    Delete({1});
    EXPECT_TRUE(session.HasUnsavedEdits());
    // Goes back exactly one step, to the revision that SaveProject marked.
    session.Undo(1);
    EXPECT_FALSE(session.HasUnsavedEdits());
    session.Redo(1);
    EXPECT_TRUE(session.HasUnsavedEdits());
    // Undone past the save and done again: a new revision, which the save does not hold.
    session.Undo(2);
    // The pictures are the same as those saved, yet the edits count as unsaved, because revisions
    // are compared and not contents.
    Delete({0});
    EXPECT_TRUE(session.HasUnsavedEdits());
}

TEST_F(UndoTest, TheHistoryListsStepsMovesSeveralAtOnceAndStartsAgainWithAnotherFirmware)
{
    Delete({0});
    ASSERT_FALSE(ReplaceImage(session, 1, pictures[0]).Refused());
    Delete({2});
    EXPECT_EQ(session.History().UndoNames(),
              (QStringList{QStringLiteral("delete image 1200"), QStringLiteral("replace image 1100"),
                           QStringLiteral("delete image 1000")}));
    ASSERT_TRUE(session.Undo(2));
    EXPECT_EQ(session.History().UndoNames(), QStringList{QStringLiteral("delete image 1000")});
    EXPECT_EQ(session.History().RedoNames(),
              (QStringList{QStringLiteral("replace image 1100"), QStringLiteral("delete image 1200")}));
    // Undoing past the start stops there; a new edit drops what could be redone.
    EXPECT_TRUE(session.Undo(5));
    EXPECT_FALSE(session.Undo());
    EXPECT_TRUE(session.WorkingImages().empty());
    EXPECT_TRUE(WritePatch(session, dir.filePath(QStringLiteral("none.vkp"))).Refused(NoticeKind::NothingToWrite));
    Delete({5});
    EXPECT_FALSE(session.History().CanRedo());
    EXPECT_EQ(session.History().UndoText(), QStringLiteral("Undo delete image 1500"));

    Open(fw.bytes);
    EXPECT_FALSE(session.History().CanUndo());
    EXPECT_FALSE(session.History().CanRedo());
    EXPECT_TRUE(session.History().UndoText().isEmpty());
}

// One edit command of the randomised sequences.
struct Op {
    // The order matters: the random test makes a kind by casting 0 to 4.
    enum Kind { Delete, Replace, Restore, Link, Clear } kind;
    // The picture the command works on; Clear ignores it.
    int a;
    // For Replace an index into the replacement files, for Link the picture to link to; the other
    // kinds ignore it.
    int b;
};

void RunOp(EditSession& s, const Op& op, const std::vector<QString>& pictures)
{
    try {
        switch (op.kind) {
        case Op::Delete: s.DeleteImages({{op.a, op.a}}, s.ImageCount()); break;
        case Op::Replace: ReplaceImage(s, op.a, pictures[static_cast<std::size_t>(op.b)]); break;
        case Op::Restore: s.RestoreOriginal(op.a); break;
        case Op::Link: s.LinkImage(op.a, Hex6(s.ShownImages()[static_cast<std::size_t>(op.b)].Offset)); break;
        case Op::Clear: s.DiscardEdits(); break;
        }
    } catch (const GlyphError&) {
    }
}

// Both sessions start with every original decoded: which pictures a command decodes is a
// cache, not an edit, and the undone commands of one session decoded pictures the other
// never touches.
void DecodeOriginals(EditSession& s)
{
    for (int i = 0; i < s.ImageCount(); ++i)
        s.GetImagePicture(i);
}

QByteArray Patch(EditSession& s, const QString& file)
{
    const QString written = WritePatch(s, file).vkpFile;
    return written.isEmpty() ? QByteArray() : ReadWholeFile(written);
}

TEST_F(UndoTest, AnySequenceOfEditsAndUndosPatchesLikeItsNetEditsDoneDirectly)
{
    int patches = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Open(fw.bytes);
        DecodeOriginals(session);
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return static_cast<int>(random() % std::uint32_t(n)); };
        std::vector<Op> net, redo;
        for (int step = 0; step < 30; ++step) {
            const int roll = pick(20);
            if (roll < 5) {
                if (session.Undo()) {
                    redo.push_back(net.back());
                    net.pop_back();
                }
            } else if (roll < 7) {
                if (session.Redo()) {
                    net.push_back(redo.back());
                    redo.pop_back();
                }
            } else {
                const Op op{static_cast<Op::Kind>(roll < 11   ? 0
                                                  : roll < 15 ? 1
                                                  : roll < 17 ? 2
                                                  : roll < 19 ? 3
                                                              : 4),
                            pick(session.ImageCount()), pick(3)};
                const Op sized{op.kind, op.a, op.kind == Op::Link ? pick(session.ImageCount()) : op.b};
                const qsizetype steps = session.History().UndoNames().size();
                RunOp(session, sized, pictures);
                if (session.History().UndoNames().size() == steps + 1) {
                    net.push_back(sized);
                    redo.clear();
                }
            }
        }
        const QByteArray withUndos = Patch(session, dir.filePath(QStringLiteral("undo%1.vkp").arg(seed)));

        RecordingHost directHost;
        EditSession direct(directHost);
        direct.Options.FixColors = false;
        direct.Options.ToolFolder = session.Options.ToolFolder;
        direct.OpenFirmware(session.FirmwareFileName());
        for (const Op& op : net)
            RunOp(direct, op, pictures);
        DecodeOriginals(direct);
        EXPECT_EQ(Patch(direct, dir.filePath(QStringLiteral("direct%1.vkp").arg(seed))), withUndos);
        patches += withUndos.isEmpty() ? 0 : 1;
    }
    // Most sequences end in edits that make a patch.
    EXPECT_GE(patches, 6);
}

} // namespace
} // namespace glyphsmith::test
