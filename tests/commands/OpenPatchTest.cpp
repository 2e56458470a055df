// Opening a VKP patch as edits: what each picture becomes, the questions and messages,
// and the round trip from a patch through its edits to a patch that shows the same.
#include "../DemoPictures.h"
#include "../SessionFixture.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/EntryEncoder.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/firmware/FirmwareBuffer.h"
#include "demo/DemoFirmware.h"

#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

// Builds patch texts by hand or with the patch command, opens them on a session and checks the
// edits that result. The small firmware has known slots and entries, so a test can write the data
// line for an exact byte and predict the edit, the question or the message. The round trip tests
// edit the demo firmware, turn the edits into a patch, open it in a second session and compare
// pictures decoded from the applied patches. A patch that is declined or cannot be read has to
// leave the edit state as it was.
QByteArray Packed(int w, int h, char fill) { return PackedEntry(w, h, QByteArray(w * h * 4, fill)); }

// One data line at a buffer position, the offset line being +44140000.
QByteArray Line(qint64 position, const QByteArray& oldBytes, const QByteArray& newBytes)
{
    // For position 10 and new bytes 1, 2, 3 the line reads `0000000a: `, the three old bytes in
    // hex, a space and `010203`. Under the offset line +44140000 the program reports that address
    // as 4414000A.
    return QByteArray::number(position, 16).rightJustified(8, '0') + ": " + oldBytes.toHex() + " " + newBytes.toHex()
           + "\r\n";
}

QByteArray Le24(std::int32_t v)
{
    // Lowest byte first, as the offset slots of the table store it: 0x012345 becomes 45 23 01.
    // Bits above the 24th are dropped.
    QByteArray a(3, '\0');
    a[0] = static_cast<char>(v & 0xFF);
    a[1] = static_cast<char>((v >> 8) & 0xFF);
    a[2] = static_cast<char>((v >> 16) & 0xFF);
    return a;
}

// Pictures: 0 and 1 packed; 2 and 3 share a packed entry; 4 black-and-white; 5 packed.
class OpenPatchTest : public ::testing::Test, public SessionFixture {
protected:
    TableFirmware fw;

    void SetUp() override
    {
        fw = BuildTableFirmware({Packed(4, 4, '\x21'), Packed(5, 5, '\x22'), Packed(6, 6, '\x23'),
                                 BlackWhiteEntry(8, 8, QByteArray(8, '\x0F')), Packed(3, 3, '\x24')},
                                {{0x1A00, 0}, {0x1B00, 1}, {0x1C00, 2}, {0x1C01, 2}, {0x1E00, 3}, {0x1F00, 4}});
        Open(fw.bytes);
    }
    qint64 Slot(int picture) const { return fw.OffsetSlot(picture); }
    qint64 Entry(int entry) const { return fw.picBase + fw.entryOffsets[static_cast<std::size_t>(entry)]; }
    Outcome OpenText(const QByteArray& lines, bool overMismatch = false)
    {
        return OpenPatchData(session, "+44140000\r\n" + lines, overMismatch);
    }
    // Points picture p's slot at entry e.
    QByteArray PointAt(int picture, int entry) const
    {
        return Line(Slot(picture), fw.bytes.mid(Slot(picture), 3),
                    Le24(fw.entryOffsets[static_cast<std::size_t>(entry)]));
    }
};

TEST_F(OpenPatchTest, EachChangedEntryBecomesADeletionALinkOrAReplacement)
{
    // Picture 0 points at the black-and-white entry; picture 1's entry becomes the empty
    // picture; picture 5's entry gets other pixels.
    const QByteArray empty = PackedEntry(1, 1, QByteArray(4, '\0'));
    const QByteArray other = Packed(3, 3, '\x55');
    ASSERT_EQ(other.size(), Packed(3, 3, '\x24').size());
    const QByteArray patch = PointAt(0, 3) + Line(Entry(1), fw.bytes.mid(Entry(1), empty.size()), empty)
                             + Line(Entry(4), fw.bytes.mid(Entry(4), other.size()), other);
    const Outcome opened = OpenText(patch);
    ASSERT_TRUE(opened.changed) << Said(opened);

    EXPECT_EQ(Working(0).State, PictureState::Replaced);
    EXPECT_EQ(Working(0).Offset, fw.entryOffsets[3]); // linked: the black-and-white entry
    EXPECT_EQ(Working(0).Kind, TImageKind::ikBlackWhite);
    EXPECT_EQ(Working(0).NewData, fw.bytes.mid(Entry(3), 8 + 12));

    EXPECT_TRUE(Working(1).Deleted() && Working(1).Changed());
    EXPECT_EQ(session.GlobalDeletedIndex(), 1);
    EXPECT_EQ(session.GlobalDeletedOffset(), fw.entryOffsets[1]);

    EXPECT_EQ(Working(5).State, PictureState::Replaced);
    EXPECT_EQ(Working(5).NewData, other);
    EXPECT_EQ(Working(5).Offset, fw.entryOffsets[4]);
    EXPECT_EQ(session.GetNewImagePicture(5)->Pixel(0, 0), 0x555555u);
    // The link's copy and the replacement wait to be placed, as the same edits made in the
    // window would.
    EXPECT_EQ(session.NeedCount(), 2);
    EXPECT_EQ(session.NeedBytes(), other.size() + Working(0).NewData.size());

    for (int untouched : {2, 3, 4})
        EXPECT_FALSE(session.IsChanged(untouched)) << untouched;
    // Freed: the entries of pictures 0, 1 and 5.
    ASSERT_FALSE(session.FreeBlocks().empty());
    EXPECT_TRUE(FreeSpace().text.startsWith(QLatin1String("Free space: ")));
    EXPECT_EQ(session.History().UndoText(), QStringLiteral("Undo open patch"));
}

TEST_F(OpenPatchTest, PicturesOfOneEntryThatThePatchPartsEachKeepTheirPlace)
{
    // Only picture 3's slot moves, to picture 0's entry: picture 3 is linked there, picture
    // 2 keeps the picture of its entry as an edit of its own.
    ASSERT_TRUE(OpenText(PointAt(3, 0)).changed);
    for (const auto& [picture, entry] : {std::pair{2, 2}, std::pair{3, 0}}) {
        EXPECT_TRUE(Working(picture).Changed()) << picture;
        EXPECT_EQ(Working(picture).Offset, fw.entryOffsets[static_cast<std::size_t>(entry)]) << picture;
        EXPECT_EQ(Working(picture).NewData, fw.bytes.mid(Entry(entry), Working(picture).Size + 12)) << picture;
    }
    EXPECT_EQ(Working(2).Name, QStringLiteral("1C00"));
    EXPECT_EQ(Working(3).Name, QStringLiteral("1C01"));
    EXPECT_EQ(host.log.filter(QStringLiteral("Image 1C01 shares its entry with image 1C00")).size(), 1)
        << host.log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OpenPatchTest, LinesThatDoNotMatchAreAskedAboutAndNamed)
{
    session.DeleteImages({{0, 0}}, session.ImageCount());
    const QString before = DescribeEditState(session);
    // Seven lines whose old bytes are wrong (in the names area, outside the pictures), then
    // one that deletes picture 1.
    QByteArray patch;
    for (int i = 0; i < 7; ++i) {
        const qint64 at = fw.NameSlot(0) + i;
        patch += Line(at, QByteArray(1, static_cast<char>(fw.bytes[at] ^ 0x80)),
                      QByteArray(1, static_cast<char>(fw.bytes[at] ^ 0x40)));
    }
    const QByteArray empty = PackedEntry(1, 1, QByteArray(4, '\0'));
    patch += Line(Entry(1), fw.bytes.mid(Entry(1), empty.size()), empty);
    const Outcome asked = OpenText(patch);
    ASSERT_TRUE(asked.Refused(NoticeKind::PatchMismatch));
    EXPECT_FALSE(asked.changed);
    EXPECT_EQ(asked.refusal->caption, QStringLiteral("Patch does not match"));
    const QString question = asked.refusal->text;
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("The patch does not match this firmware: 7 lines differ.\n\rLine 2, address 44140148: ")))
        << question.toStdString();
    EXPECT_EQ(question.count(QStringLiteral(": expected ")), 5);
    EXPECT_TRUE(question.endsWith(QStringLiteral("\n\rOpen it anyway?")));
    EXPECT_EQ(host.log.filter(QStringLiteral(": expected ")).size(), 5);
    EXPECT_EQ(DescribeEditState(session), before);
    EXPECT_EQ(session.History().UndoNames(), QStringList{QStringLiteral("delete image 1A00")});

    // Going on opens what the patch makes: its edits take the place of the deletion.
    const Outcome opened = OpenText(patch, true);
    ASSERT_TRUE(opened.changed);
    EXPECT_FALSE(opened.Refused());
    EXPECT_FALSE(session.IsChanged(0));
    EXPECT_TRUE(Working(1).Deleted());
    ASSERT_FALSE(opened.notices.empty());
    EXPECT_EQ(opened.notices.back().kind, NoticeKind::PatchAlsoChanges);
    EXPECT_EQ(opened.notices.back().text,
              QStringLiteral("The edits of the patch take the place of the edits before it, of 1 picture: #0 1A00"
                             "\n\rThis patch also changes 7 bytes outside the pictures; they are not part of the edits."
                             "\n\r7 bytes at 44140148"));
}

TEST_F(OpenPatchTest, NothingToOpenIsSaid)
{
    const struct {
        const char* what;
        QByteArray text;
        NoticeKind kind;
        const char* message;
    } cases[] = {
        {"no data lines", "; just a comment\r\n", NoticeKind::PatchHoldsNothing, "The patch holds no data lines."},
        {"held already", Line(Entry(1), fw.bytes.mid(Entry(1), 4), fw.bytes.mid(Entry(1), 4)),
         NoticeKind::PatchAlreadyHeld, "This firmware already holds the patch: every byte it writes is there already."},
        // The byte after an entry belongs to no picture's entry but lies in the picture area.
        {"no picture", Line(fw.picBase - 2, fw.bytes.mid(fw.picBase - 2, 1), "\x01"), NoticeKind::PatchChangesNoPicture,
         "The patch changes no picture of this firmware."},
    };
    for (const auto& c : cases) {
        const Outcome nothing = OpenText(c.text);
        ASSERT_TRUE(nothing.Refused(c.kind)) << c.what;
        EXPECT_FALSE(nothing.changed) << c.what;
        EXPECT_EQ(nothing.refusal->caption, QStringLiteral("Nothing to open")) << c.what;
        EXPECT_EQ(nothing.refusal->text, QString::fromUtf8(c.message)) << c.what;
        EXPECT_FALSE(session.History().CanUndo()) << c.what;
    }
}

TEST_F(OpenPatchTest, BytesOutsideThePicturesAreNamedAndLeftOut)
{
    const QByteArray other = Packed(3, 3, '\x56');
    const qint64 end = fw.bytes.size() - 1;
    const QByteArray patch = Line(10, fw.bytes.mid(10, 3), "\x01\x02\x03")
                             + Line(Entry(4), fw.bytes.mid(Entry(4), other.size()), other)
                             + Line(end, fw.bytes.mid(end, 1), "\x09");
    const Outcome opened = OpenText(patch);
    ASSERT_TRUE(opened.changed);
    ASSERT_EQ(opened.notices.size(), 1u);
    EXPECT_EQ(opened.notices[0].kind, NoticeKind::PatchAlsoChanges);
    EXPECT_EQ(opened.notices[0].icon, MessageIcon::Warning);
    EXPECT_EQ(opened.notices[0].text,
              QStringLiteral("This patch also changes 4 bytes outside the pictures; they are not part of the edits."
                             "\n\r3 bytes at 4414000A\n\r1 byte at %1")
                  .arg(Hex8(0x44140000 + end)));
    EXPECT_TRUE(host.log.contains(QStringLiteral("Not a picture: 3 bytes at 4414000A")));
    EXPECT_TRUE(session.IsChanged(5));
}

TEST_F(OpenPatchTest, NewEntriesAnywhereInAnyOrderAreThePicturesBytes)
{
    // A patch of another tool: pictures 0 and 1 get new entries in the filler after the last
    // entry, picture 1's before picture 0's, and no byte of theirs is outside the pictures.
    const QByteArray first = Packed(1, 1, '\x61');
    const QByteArray second = Packed(1, 1, '\x62');
    const qint64 low = fw.bytes.size() - 64;
    const qint64 high = low + second.size() + 8;
    ASSERT_LE(high + first.size(), fw.bytes.size());
    const auto pointAt = [this](int picture, qint64 position) {
        return Line(Slot(picture), fw.bytes.mid(Slot(picture), 3),
                    Le24(static_cast<std::int32_t>(position - fw.picBase)));
    };
    const QByteArray patch = pointAt(0, high) + pointAt(1, low) + Line(high, fw.bytes.mid(high, first.size()), first)
                             + Line(low, fw.bytes.mid(low, second.size()), second);
    const Outcome opened = OpenText(patch);
    ASSERT_TRUE(opened.changed) << Said(opened);
    EXPECT_EQ(Working(0).NewData, first);
    EXPECT_EQ(Working(1).NewData, second);
    EXPECT_TRUE(host.log.filter(QStringLiteral("Not a picture")).isEmpty())
        << host.log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OpenPatchTest, NonZeroBytesBetweenEntriesOrInsideUnknownEntriesAreOutsideThePictures)
{
    // Entries: picture 0's, eight bytes of no picture, picture 1's of unknown kind, picture 2's.
    fw = BuildTableFirmware({Packed(2, 2, '\x21'), QByteArray(8, '\x11'),
                             HeadedEntry(2, 2, 0x77, QByteArray(16, '\x33')), Packed(3, 3, '\x24')},
                            {{0x1A00, 0}, {0x1B00, 2}, {0x1C00, 3}});
    Open(fw.bytes);
    ASSERT_EQ(Original(1).Kind, TImageKind::ikUnknown);
    const QByteArray other = Packed(3, 3, '\x57');
    // Cleared bytes between entries are free space, not counted.
    const QByteArray patch = Line(Entry(1), fw.bytes.mid(Entry(1), 3), "\x05\x06\x07")
                             + Line(Entry(1) + 5, fw.bytes.mid(Entry(1) + 5, 2), QByteArray(2, '\0'))
                             + Line(Entry(2) + 14, fw.bytes.mid(Entry(2) + 14, 2), "\x0A\x0B")
                             + Line(Entry(3), fw.bytes.mid(Entry(3), other.size()), other);
    const Outcome opened = OpenText(patch);
    ASSERT_TRUE(opened.changed) << Said(opened);
    EXPECT_TRUE(session.IsChanged(2));
    EXPECT_FALSE(session.IsChanged(0) || session.IsChanged(1));
    ASSERT_FALSE(opened.notices.empty());
    EXPECT_EQ(opened.notices.back().text,
              QStringLiteral("This patch also changes 5 bytes outside the pictures; they are not part of the edits."
                             "\n\r3 bytes at %1\n\r2 bytes at %2")
                  .arg(Hex8(0x44140000 + Entry(1)), Hex8(0x44140000 + Entry(2) + 14)));
}

TEST_F(OpenPatchTest, AChangedPictureThatCannotBeReadStopsTheOpenAndChangesNothing)
{
    session.DeleteImages({{0, 0}}, session.ImageCount());
    const QString before = DescribeEditState(session);
    // Picture 5's zlib stream broken.
    const QByteArray patch = Line(Entry(4) + 12, fw.bytes.mid(Entry(4) + 12, 2), QByteArray(2, '\0'));
    try {
        OpenText(patch);
        ADD_FAILURE() << "no error";
    } catch (const GlyphError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("The patch cannot be opened as edits:\n\rImage #5 1F00 cannot be read after the patch: ")))
            << e.message().toStdString();
    }
    EXPECT_EQ(DescribeEditState(session), before);
}

// A patch this program writes, opened on the firmware it was made for, gives edits whose
// patch shows the same pictures.
class PatchRoundTripTest : public ::testing::Test, public SessionFixture {
protected:
    demo::DemoFirmware demo = demo::BuildDemoFirmware({.pictureCount = 60, .firmwareSize = 0, .seed = 31});

    // Deletes, replaces and links pictures of every kind, pictures sharing an entry among them.
    void Edit(EditSession& s)
    {
        s.Options.FixColors = false;
        const auto first = [this](TImageKind kind, int after, EntryUse use = EntryUse::Alone) {
            return FirstDemoPicture(demo, kind, after, use);
        };
        const int deletedA = first(TImageKind::ikPng, -1);
        const int deletedB = first(TImageKind::ikPacked, -1, EntryUse::Shared);
        ASSERT_GE(deletedB, 0);
        const int packed = first(TImageKind::ikPacked, deletedB);
        const int png = first(TImageKind::ikPng, deletedA);
        const int linked = first(TImageKind::ikPacked, packed);
        const int target = first(TImageKind::ikBlackWhite, -1);
        s.DeleteImages({{0, deletedB}, {1, deletedA}}, 2);
        ASSERT_TRUE(ReplaceImage(s, packed,
                                 PngFile(MakePicture(14, 9,
                                                     [](int x, int y) {
                                                         return 0x90000000u | std::uint32_t(x * 9) << 8
                                                                | std::uint32_t(y * 20);
                                                     })))
                        .changed);
        ASSERT_TRUE(ReplaceImage(s, png,
                                 PngFile(MakePicture(
                                     10, 12, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * y * 3); })))
                        .changed);
        ASSERT_TRUE(s.LinkImage(linked, Hex6(s.OriginalImages()[static_cast<std::size_t>(target)].Offset)).changed);
    }

    QByteArray MakePatch(EditSession& s, const char* name)
    {
        const PatchMade result = WritePatch(s, dir.filePath(QLatin1String(name)));
        EXPECT_FALSE(result.vkpFile.isEmpty()) << Said(result);
        return ReadWholeFile(result.vkpFile);
    }

    // Opens `patch` in a fresh session on `firmware`, makes its patch and checks that both
    // patches show the same pictures.
    void RoundTrip(const QString& firmware, const QByteArray& raw, const QByteArray& patch)
    {
        RecordingHost otherHost;
        EditSession other(otherHost);
        other.OpenFirmware(firmware);
        const Outcome opened = OpenPatchData(other, patch);
        ASSERT_TRUE(opened.changed) << Said(opened);
        const QByteArray again = MakePatch(other, "again.vkp");
        ASSERT_FALSE(again.isEmpty());
        const QByteArray first = ApplyVkp(raw, patch);
        const QByteArray second = ApplyVkp(raw, again);
        ASSERT_EQ(first.size(), raw.size());
        ASSERT_EQ(second.size(), raw.size());
        EXPECT_EQ(DecodedPictures(second), DecodedPictures(first));
    }
};

TEST_F(PatchRoundTripTest, RawAndMbnPatchesOpenIntoEditsThatPatchTheSamePictures)
{
    for (const bool mbn : {false, true}) {
        SCOPED_TRACE(mbn ? "MBN" : "RAW");
        Open(mbn ? demo::WrapInBabe(demo.raw, kRawImageBase, 4096) : demo.raw,
             mbn ? QStringLiteral("demo_MAIN.mbn") : QStringLiteral("demo_MAIN.raw"));
        Edit(session);
        const QByteArray patch = MakePatch(session, "first.vkp");
        ASSERT_FALSE(patch.isEmpty());
        RoundTrip(session.FirmwareFileName(), demo.raw, patch);
    }
}

TEST_F(PatchRoundTripTest, OpeningAPatchFindsTheEditsItWasMadeOf)
{
    Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
    Edit(session);
    const QByteArray patch = MakePatch(session, "first.vkp");

    RecordingHost otherHost;
    EditSession other(otherHost);
    other.OpenFirmware(session.FirmwareFileName());
    const Outcome opened = OpenPatchData(other, patch);
    ASSERT_TRUE(opened.changed);
    for (int i = 0; i < other.ImageCount(); ++i) {
        const TfnImage& w = other.WorkingImages()[static_cast<std::size_t>(i)];
        EXPECT_EQ(w.Deleted(), session.WorkingImages()[static_cast<std::size_t>(i)].Deleted()) << i;
        EXPECT_EQ(w.Changed(), session.IsChanged(i)) << i;
        if (w.HasNewEntry()) {
            EXPECT_EQ(other.GetNewImagePicture(i)->Rgba(), session.GetNewImagePicture(i)->Rgba()) << i;
        }
    }
    // The first deleted picture in table order holds the shared deleted entry.
    int firstDeleted = -1;
    for (int i = 0; i < other.ImageCount() && firstDeleted < 0; ++i)
        if (other.WorkingImages()[static_cast<std::size_t>(i)].Deleted())
            firstDeleted = i;
    EXPECT_EQ(other.GlobalDeletedIndex(), firstDeleted);
    EXPECT_TRUE(opened.notices.empty()) << Said(opened);
}

TEST_F(PatchRoundTripTest, TheRestorePatchOfAPatchedFirmwareOpensAsThatPatch)
{
    // The restore patch made on the patched firmware writes its whole picture area; opened
    // on the original firmware (over the lines that differ) it is the first patch again.
    Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
    const QString original = session.FirmwareFileName();
    Edit(session);
    const QByteArray patched = ApplyVkp(demo.raw, MakePatch(session, "first.vkp"));
    ASSERT_EQ(patched.size(), demo.raw.size());

    Open(patched, QStringLiteral("patched_MAIN.raw"));
    ASSERT_TRUE(MakeRestorePatch(session, QStringLiteral("patched"), dir.filePath(QStringLiteral("restore.vkp"))));
    const QByteArray restore = ReadWholeFile(dir.filePath(QStringLiteral("restore.vkp")));

    RecordingHost otherHost;
    EditSession other(otherHost);
    other.OpenFirmware(original);
    EXPECT_TRUE(OpenPatchData(other, restore).Refused(NoticeKind::PatchMismatch));
    ASSERT_TRUE(OpenPatchData(other, restore, true).changed);
    const QByteArray again = MakePatch(other, "again.vkp");
    EXPECT_EQ(DecodedPictures(ApplyVkp(demo.raw, again)), DecodedPictures(patched));
}

TEST_F(PatchRoundTripTest, TheRestorePatchOpenedOnAPatchedFirmwareGivesEveryPictureItsOwnOriginal)
{
    // In the patched firmware the deleted pictures share one entry; the restore patch of the
    // original points each back at its own, and each shows its original picture.
    Open(demo.raw, QStringLiteral("demo_MAIN.raw"));
    ASSERT_TRUE(MakeRestorePatch(session, QStringLiteral("demo"), dir.filePath(QStringLiteral("restore.vkp"))));
    const QByteArray restore = ReadWholeFile(dir.filePath(QStringLiteral("restore.vkp")));
    Edit(session);
    const QByteArray patched = ApplyVkp(demo.raw, MakePatch(session, "first.vkp"));
    ASSERT_EQ(patched.size(), demo.raw.size());

    Open(patched, QStringLiteral("patched_MAIN.raw"));
    const Outcome opened = OpenPatchData(session, restore, true);
    ASSERT_TRUE(opened.changed) << Said(opened);
    const QStringList original = DecodedPictures(demo.raw);
    ASSERT_EQ(original.size(), session.ImageCount());
    for (int i = 0; i < session.ImageCount(); ++i) {
        const auto shown = session.IsChanged(i) ? session.GetNewImagePicture(i) : session.GetImagePicture(i);
        const std::vector<std::uint8_t>& rgba = shown->Rgba();
        EXPECT_EQ(QStringLiteral("%1x%2 %3")
                      .arg(shown->Width())
                      .arg(shown->Height())
                      .arg(qHash(QByteArrayView(reinterpret_cast<const char*>(rgba.data()),
                                                static_cast<qsizetype>(rgba.size())))),
                  original[i])
            << i;
    }
}

} // namespace
} // namespace glyphsmith::test
