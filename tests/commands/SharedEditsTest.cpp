// Edits of pictures that share one entry of the firmware, and of pictures a patch points at
// places of their own: a later edit either keeps an earlier one or says which it replaces.
#include "../SessionFixture.h"
#include "core/base/HexText.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/firmware/FirmwareBuffer.h"

#include <gtest/gtest.h>

#include <functional>

namespace glyphsmith::test {
namespace {

// A packed entry whose pixels do not compress much, so that small pictures fit in its place.
QByteArray Packed(int w, int h, char seed)
{
    QByteArray pixels(w * h * 4, '\0');
    for (qsizetype k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<char>((k * 37 + seed) * (k % 7 + 1));
    return PackedEntry(w, h, pixels);
}

QByteArray Le24(std::int32_t v)
{
    QByteArray a(3, '\0');
    for (int k = 0; k < 3; ++k)
        a[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return a;
}

// Pictures: 0 and 1 share an entry; 2 packed; 3 packed, large enough to give space.
class SharedEditsTest : public ::testing::Test, public SessionFixture {
public: // the cases of a table call the edits
    TableFirmware fw;

    void SetUp() override
    {
        fw = BuildTableFirmware({Packed(6, 6, '\x21'), Packed(5, 5, '\x22'), Packed(12, 12, '\x23')},
                                {{0x1A00, 0}, {0x1A01, 0}, {0x1B00, 1}, {0x1C00, 2}});
        Open(fw.bytes);
        session.Options.FixColors = false;
    }
    qint64 Slot(int picture) const { return fw.OffsetSlot(picture); }

    // A flat picture of the picture's own size.
    Outcome Replace(int picture, std::uint32_t color)
    {
        const auto own = session.GetImagePicture(picture);
        Outcome replaced
            = ReplaceImage(session, picture,
                           PngFile(MakePicture(own->Width(), own->Height(), [color](int, int) { return color; }),
                                   QStringLiteral("p%1.png").arg(color, 0, 16)));
        EXPECT_TRUE(replaced.changed) << Said(replaced);
        return replaced;
    }
    Outcome Delete(std::vector<int> pictures)
    {
        std::vector<SelectedRow> rows;
        for (int p : pictures)
            rows.push_back({p, p});
        return session.DeleteImages(rows, session.ImageCount());
    }
    Outcome Link(int picture, int to)
    {
        Outcome linked = session.LinkImage(picture, Hex6(Original(to).Offset));
        EXPECT_TRUE(linked.changed) << Said(linked);
        return linked;
    }
};

TEST_F(SharedEditsTest, ALaterEditKeepsAnEarlierOneOrSaysWhichItReplaces)
{
    GLYPHSMITH_SKIP_WITHOUT_TOOLS("pngcrush");
    constexpr std::uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u;
    const struct {
        const char* sequence;
        std::function<Outcome(SharedEditsTest&)> edits; // the outcome of the last edit
        const char* said;                               // what the last edit says, or nothing
    } cases[] = {
        {"replace 0, replace 1",
         [](SharedEditsTest& t) {
             t.Replace(0, red);
             return t.Replace(1, green);
         },
         "Image 1A01 shares its entry with image 1A00, so this edit of image 1A01 replaces the new picture of image "
         "1A00."},
        // Picture 2 holds the shared deleted entry, which only a full undo gives back.
        {"delete 2, delete 0, replace 1",
         [](SharedEditsTest& t) {
             t.Delete({2});
             t.Delete({0});
             return t.Replace(1, green);
         },
         "Image 1A01 shares its entry with image 1A00, so this edit of image 1A01 replaces the deletion of image "
         "1A00."},
        {"replace 0, delete 1",
         [](SharedEditsTest& t) {
             t.Replace(0, red);
             return t.Delete({1});
         },
         "Image 1A01 shares its entry with image 1A00, so this edit of image 1A01 replaces the new picture of image "
         "1A00."},
        {"replace 0, restore 1",
         [](SharedEditsTest& t) {
             t.Replace(0, red);
             return t.session.RestoreOriginal(1);
         },
         "Image 1A01 shares its entry with image 1A00, so this edit of image 1A01 replaces the new picture of image "
         "1A00."},
        {"replace 0, link 1",
         [](SharedEditsTest& t) {
             t.Replace(0, red);
             return t.Link(1, 2);
         },
         "Image 1A01 shares its entry with image 1A00, so this edit of image 1A01 replaces the new picture of image "
         "1A00."},
        // Kept: one command for both, an edit of the same picture, a link into the shared
        // entry (a copy of it) and then a replacement there.
        {"delete 0 and 1",
         [](SharedEditsTest& t) {
             return t.Delete({0, 1});
         },
         nullptr},
        {"replace 0, replace 0",
         [](SharedEditsTest& t) {
             t.Replace(0, red);
             return t.Replace(0, green);
         },
         nullptr},
        {"link 2 to 0, replace 0",
         [](SharedEditsTest& t) {
             t.Link(2, 0);
             Outcome replaced = t.Replace(0, red);
             EXPECT_EQ(t.session.GetNewImagePicture(2)->Rgba(), t.session.GetImagePicture(0)->Rgba());
             return replaced;
         },
         nullptr},
        {"replace 2, open a patch",
         [](SharedEditsTest& t) {
             t.Replace(2, red);
             const qint64 slot = t.Slot(3);
             return OpenPatchData(t.session, "+44140000\r\n" + QByteArray::number(slot, 16) + ": "
                                                 + t.fw.bytes.mid(slot, 3).toHex() + " "
                                                 + Le24(t.fw.entryOffsets[0]).toHex() + "\r\n");
         },
         "The edits of the patch take the place of the edits before it, of 1 picture: #2 1B00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        session.DiscardEdits();
        const Outcome last = c.edits(*this);
        if (c.said) {
            ASSERT_FALSE(last.notices.empty());
            EXPECT_EQ(last.notices.back().text, QString::fromUtf8(c.said));
            EXPECT_EQ(last.notices.back().icon, MessageIcon::Warning);
        } else {
            EXPECT_TRUE(last.notices.empty()) << Said(last);
        }
    }
}

TEST_F(SharedEditsTest, PicturesAPatchPartsKeepTheirOwnPicturesThroughTheNextPatch)
{
    // The patch points picture 1 at picture 2's entry: picture 0 keeps its own.
    const qint64 slot = Slot(1);
    ASSERT_TRUE(OpenPatchData(session, "+44140000\r\n" + QByteArray::number(slot, 16) + ": "
                                           + fw.bytes.mid(slot, 3).toHex() + " " + Le24(fw.entryOffsets[1]).toHex()
                                           + "\r\n")
                    .changed);
    Replace(3, 0xFF112233u);
    // Saved as a project and loaded again, they still hold their own edits.
    const QString project = dir.filePath(QStringLiteral("parted.imt"));
    SaveProject(session, project);
    RecordingHost loadedHost;
    EditSession loaded(loadedHost);
    loaded.OpenFirmware(session.FirmwareFileName());
    const ProjectLoadOutcome loadedProject = LoadProject(loaded, project);
    ASSERT_TRUE(loadedProject.changed) << Said(loadedProject);
    for (EditSession* s : {&session, &loaded}) {
        const PatchMade made = WritePatch(*s, dir.filePath(QStringLiteral("parted.vkp")));
        ASSERT_FALSE(made.vkpFile.isEmpty()) << Said(made);
        const QStringList after = DecodedPictures(ApplyVkp(fw.bytes, ReadWholeFile(made.vkpFile)));
        const QStringList before = DecodedPictures(fw.bytes);
        ASSERT_EQ(after.size(), 4);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], before[2]);
        EXPECT_EQ(after[2], before[2]);
    }
}

} // namespace
} // namespace glyphsmith::test
