// Deleting, restoring, discarding and linking pictures, and the free blocks they leave.
#include "../ForgeEdits.h"
#include "../SessionFixture.h"
#include "core/base/HexText.h"
#include "core/codec/EntryEncoder.h"
#include "core/commands/ProjectCommands.h"

#include <QFile>

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// Each pixel gets four bytes of the same value, so Packed(4, 4) is built from 64 bytes and
// Packed(7, 7) from 196.
QByteArray Packed(int w, int h) { return PackedEntry(w, h, QByteArray(w * h * 4, '\x22')); }

// Pictures: 0, 1, 2 packed; 3 and 4 share one entry; 5 black-and-white; 6 a packed
// picture whose data is 300 bytes long, to link to.
class EditCommandsTest : public ::testing::Test, public SessionFixture {
protected:
    TableFirmware fw;

    void SetUp() override
    {
        fw = BuildTableFirmware(
            {Packed(4, 4), Packed(5, 5), Packed(6, 6), Packed(7, 7), BlackWhiteEntry(8, 8, QByteArray(8, '\x0F')),
             HeadedEntry(3, 3, 0x5A, StoredZlibStream(300))},
            {{0x1A00, 0}, {0x1B00, 1}, {0x1C00, 2}, {0x1D00, 3}, {0x1D01, 3}, {0x1E00, 4}, {0x1F00, 5}});
        Open(fw.bytes);
    }
    Outcome Delete(std::initializer_list<int> pictures)
    {
        std::vector<SelectedRow> rows;
        for (int p : pictures)
            rows.push_back({p, p});
        return session.DeleteImages(rows, session.ImageCount());
    }
    Outcome LinkTo(int picture, std::int32_t offset) { return session.LinkImage(picture, Hex6(offset)); }
};

TEST_F(EditCommandsTest, TheFirstDeletedPictureIsSharedByTheLaterOnes)
{
    EXPECT_TRUE(Delete({0, 1, 2}).changed);
    EXPECT_EQ(session.GlobalDeletedIndex(), 0);
    EXPECT_EQ(session.GlobalDeletedOffset(), fw.entryOffsets[0]);
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(Working(i).Offset, fw.entryOffsets[0]) << i;
        EXPECT_EQ(Working(i).Kind, TImageKind::ikPacked);
        EXPECT_EQ(Working(i).Width, 1);
        EXPECT_TRUE(Working(i).Deleted() && Working(i).Changed());
        EXPECT_EQ(Working(i).NewSize, 12);
        EXPECT_EQ(Working(i).NewData.size(), 24);
        EXPECT_EQ(Working(i).OrigOffset, Original(i).OrigOffset);
    }
    // Three neighbouring entries merge into one block; the free line shows it.
    ASSERT_EQ(session.FreeBlocks().size(), 1u);
    EXPECT_EQ(session.FreeBlocks()[0].Length,
              FreedLength(Original(0)) + FreedLength(Original(1)) + FreedLength(Original(2)));
    EXPECT_TRUE(FreeSpace().text.startsWith(QLatin1String("Free space: ")));
}

TEST_F(EditCommandsTest, DeletingASharedEntryMarksEverySharerAndSkipsBlackAndWhite)
{
    // The black-and-white picture of the selection is said, not passed over; alone, it is
    // refused.
    const Outcome deleted = Delete({3, 5});
    EXPECT_TRUE(deleted.changed);
    ASSERT_EQ(deleted.notices.size(), 1u);
    EXPECT_EQ(deleted.notices[0].kind, NoticeKind::KindNotDeletable);
    EXPECT_EQ(deleted.notices[0].picture, 5);
    EXPECT_TRUE(Delete({5}).Refused(NoticeKind::KindNotDeletable));
    EXPECT_TRUE(Working(3).Deleted());
    EXPECT_TRUE(Working(4).Deleted());
    EXPECT_EQ(Working(4).Name, QStringLiteral("1D01"));
    EXPECT_FALSE(Working(5).Deleted());
    EXPECT_EQ(Working(5).Kind, TImageKind::ikBlackWhite);
}

TEST_F(EditCommandsTest, AGlobalDeletedPictureAtOffsetZeroExists)
{
    Delete({0});
    ASSERT_EQ(session.GlobalDeletedOffset(), 0);
    Delete({2});
    EXPECT_EQ(Working(2).Offset, 0);
    EXPECT_EQ(session.GlobalDeletedIndex(), 0);
}

TEST_F(EditCommandsTest, RestoringTheSharedDeletedPictureEndsItOnlyWhenItIsTheLastEdit)
{
    Delete({0, 1});
    const Outcome refused = session.RestoreOriginal(0);
    EXPECT_TRUE(refused.Refused(NoticeKind::GlobalDeletedInUse));
    EXPECT_FALSE(refused.changed);
    EXPECT_TRUE(Working(0).Deleted());
    EXPECT_EQ(session.GlobalDeletedIndex(), 0);

    EXPECT_TRUE(session.RestoreOriginal(1).changed);
    EXPECT_FALSE(Working(1).Deleted());
    EXPECT_FALSE(session.RestoreOriginal(0).Refused());
    EXPECT_EQ(session.GlobalDeletedOffset(), -1);
    EXPECT_EQ(session.GlobalDeletedIndex(), -1);
    Delete({2});
    EXPECT_EQ(session.GlobalDeletedIndex(), 2);
}

TEST_F(EditCommandsTest, RestoreRawDiscardsEveryEdit)
{
    Delete({0, 1});
    ForgeEdits(session, [](EditState& edits) { edits.NeedCount = 3; });
    EXPECT_TRUE(session.DiscardEdits().changed);
    EXPECT_TRUE(session.WorkingImages().empty());
    EXPECT_TRUE(session.FreeBlocks().empty());
    EXPECT_EQ(session.GlobalDeletedOffset(), -1);
    EXPECT_EQ(session.NeedCount(), 0);
    EXPECT_TRUE(FreeSpace().text.isEmpty());
}

TEST_F(EditCommandsTest, LinkCopiesTheEntryAtTheAddress)
{
    ASSERT_TRUE(LinkTo(0, fw.entryOffsets[5]).changed);
    const TfnImage& linked = Working(0);
    EXPECT_TRUE(linked.Changed());
    EXPECT_EQ(linked.Kind, TImageKind::ikPacked);
    EXPECT_EQ(linked.Offset, fw.entryOffsets[5]);
    EXPECT_EQ(linked.OrigOffset, Original(0).OrigOffset);
    EXPECT_EQ(linked.Name, QStringLiteral("1A00"));
    EXPECT_EQ(linked.NewData.size(), 312); // Size 300 + the 12-byte header
    EXPECT_EQ(linked.NewData, fw.bytes.mid(static_cast<qsizetype>(fw.picBase + fw.entryOffsets[5]), 312));
}

TEST_F(EditCommandsTest, LinkTakesThePositionThePanelShowsAndAPhoneAddress)
{
    const PictureOffset target{fw.entryOffsets[5]};
    const FirmwareLayout layout = session.Layout();
    const PhoneAddress address = layout.AddressOf(target);
    const BufferPosition position = layout.PositionOf(target);
    // Each with "0x" in front or not, in either letter case.
    for (const auto& [typed, meaning] :
         {std::pair{address.Text(), QStringLiteral("%1 is a phone address: picture offset %2")},
          std::pair{position.Text(), QStringLiteral("%1 is a position in the firmware file: picture offset %2")}})
        for (const QString& prefix : {QString(), QStringLiteral("0x"), QStringLiteral(" 0X")}) {
            session.RestoreOriginal(0);
            ASSERT_TRUE(session.LinkImage(0, prefix + typed).changed) << (prefix + typed).toStdString();
            EXPECT_EQ(Working(0).Offset, target.value);
            EXPECT_EQ(host.log.last(), QStringLiteral("Link image 1A00: ") + meaning.arg(typed, target.Text()));
        }
}

TEST_F(EditCommandsTest, LinkRefusesAddressesWithoutAnUnchangedPicture)
{
    // Neither as an offset nor as a phone address: the message says how the number was read.
    const FirmwareLayout layout = session.Layout();
    const PhoneAddress outside{std::int64_t(layout.imageBase) + layout.size + 0x100};
    for (const auto& [typed, meaning] :
         {std::pair{QStringLiteral("1A2B00"),
                    QStringLiteral("1A2B00 is an offset from the picture base: phone address %1")
                        .arg(layout.AddressOf(PictureOffset{0x1A2B00}).Text())},
          std::pair{outside.Text(), outside.Text() + QStringLiteral(" is a phone address outside the picture area")}}) {
        const Outcome linked = session.LinkImage(0, typed);
        EXPECT_TRUE(linked.Refused(NoticeKind::NoImageAtAddress)) << typed.toStdString();
        // Said with how the number was read.
        EXPECT_TRUE(linked.refusal && linked.refusal->text.endsWith(QStringLiteral("\n\r") + meaning));
        EXPECT_FALSE(session.IsChanged(0));
    }

    Delete({2});
    const Outcome toChanged = LinkTo(0, fw.entryOffsets[2]);
    EXPECT_TRUE(toChanged.Refused(NoticeKind::LinkTargetChanged));
    EXPECT_EQ(toChanged.refusal->picture, 2);
    EXPECT_FALSE(session.IsChanged(0));

    for (const char* notPlainHex : {"12G4", "0x", "0x-10", "1A 00", "-10", "+10", "", "123456789", "x1A00"})
        EXPECT_TRUE(session.LinkImage(0, QString::fromLatin1(notPlainHex)).Refused(NoticeKind::NotAnAddress))
            << notPlainHex;
    EXPECT_FALSE(session.IsChanged(0));
}

TEST_F(EditCommandsTest, LinkingTheSharedDeletedPictureFollowsTheRulesOfRestoringIt)
{
    // With another deleted picture pointing at it, it must stay deleted.
    Delete({0, 2});
    EXPECT_TRUE(LinkTo(0, fw.entryOffsets[5]).Refused(NoticeKind::GlobalDeletedInUse));
    EXPECT_TRUE(Working(0).Deleted());
    // Alone, linking ends it.
    session.RestoreOriginal(2);
    EXPECT_TRUE(LinkTo(0, fw.entryOffsets[5]).changed);
    EXPECT_FALSE(Working(0).Deleted());
    EXPECT_EQ(session.GlobalDeletedIndex(), -1);
    EXPECT_EQ(session.GlobalDeletedOffset(), -1);
}

TEST_F(EditCommandsTest, ShowImageAddressLogsTheOriginal)
{
    // Until a picture has been decoded its length is unknown and logged as -1. GetImagePicture
    // below finds it, and the second log line gives 300, the data without its 12-byte header.
    session.ShowImageAddress(6);
    EXPECT_EQ(host.log.last(), QStringLiteral("Image 1F00: offset=%1; length=-1 bytes").arg(Hex6(fw.entryOffsets[5])));
    // Guards the number expected below: the stream has to be exactly 300 bytes long.
    ASSERT_EQ(StoredZlibStream(300).size(), 300);
    session.GetImagePicture(6);
    session.ShowImageAddress(6);
    EXPECT_EQ(host.log.last(), QStringLiteral("Image 1F00: offset=%1; length=300 bytes").arg(Hex6(fw.entryOffsets[5])));
}

TEST_F(EditCommandsTest, UnsavedEditsFollowTheRevisionOfTheEdits)
{
    EXPECT_FALSE(session.HasUnsavedEdits()); // just opened
    Delete({5});                             // black-and-white: refused, nothing changed
    EXPECT_FALSE(session.HasUnsavedEdits());
    Delete({0});
    EXPECT_TRUE(session.HasUnsavedEdits());

    const QString project = dir.filePath(QStringLiteral("saved.imt"));
    SaveProject(session, project);
    EXPECT_FALSE(session.HasUnsavedEdits());
    const EditSession::Revision saved = session.EditRevision();
    Delete({1});
    EXPECT_TRUE(session.HasUnsavedEdits());
    // Back at the saved revision (as an undo step puts it back), nothing is unsaved; the
    // next edit is a revision of its own, never the saved one again.
    session.SetEditRevision(saved);
    EXPECT_FALSE(session.HasUnsavedEdits());
    Delete({2});
    EXPECT_NE(session.EditRevision(), saved);
    EXPECT_TRUE(session.HasUnsavedEdits());

    // A refused load keeps the state and its mark; a loaded project is saved work.
    const QString otherName = dir.filePath(QStringLiteral("other.imt"));
    QFile::copy(project, otherName);
    EditSession other(host);
    other.Options.ToolFolder = dir.path();
    other.OpenFirmware(WriteFile(dir, QStringLiteral("elsewhere.raw"), fw.bytes));
    EXPECT_TRUE(LoadProject(other, otherName).Refused(NoticeKind::ProjectOtherFirmware)); // not answered Yes
    EXPECT_FALSE(other.HasUnsavedEdits());
    ASSERT_FALSE(LoadProject(session, project).Refused());
    EXPECT_FALSE(session.HasUnsavedEdits());
    EXPECT_TRUE(Working(0).Deleted());

    // Without changed pictures there is nothing to lose, whatever was saved before.
    session.DiscardEdits();
    EXPECT_FALSE(session.HasUnsavedEdits());
    ASSERT_TRUE(LinkTo(0, fw.entryOffsets[5]).changed);
    EXPECT_TRUE(session.HasUnsavedEdits());
}

TEST_F(EditCommandsTest, FreeSpaceLogSortsByOffset)
{
    // Blocks out of order, as no edit leaves them: two at one offset, whose order the
    // exchange sort turns round, and neighbours that the log does not merge.
    ForgeEdits(session, [](EditState& edits) {
        edits.FreeBlocks = {{0x121, 8, 0}, {0x200, 16, 0}, {0x200, 32, 0}, {0x100, 0x20, 0}};
    });
    host.log.clear();
    session.LogFreeSpace();
    EXPECT_EQ(host.log,
              QStringList({QStringLiteral("----------- Free blocks sorted by offset -------------"),
                           QStringLiteral("Block 1: offset=000100, end=000120, length=32 bytes"),
                           QStringLiteral("Block 2: offset=000121, end=000129, length=8 bytes"),
                           QStringLiteral("Block 3: offset=000200, end=000220, length=32 bytes"),
                           QStringLiteral("Block 4: offset=000200, end=000210, length=16 bytes"),
                           QStringLiteral("Total size: 88 bytes in 4 blocks"), QString(54, QLatin1Char('-'))}));
    // The list itself is left sorted so.
    EXPECT_EQ(session.FreeBlocks(), TBlockArray({{0x100, 0x20, 0}, {0x121, 8, 0}, {0x200, 32, 0}, {0x200, 16, 0}}));
}

} // namespace
} // namespace glyphsmith::test
