// Project files: the item format, a save and load that give back the same editing
// state and patch, and damaged files that leave the state as it was.
#include "../DemoPictures.h"
#include "../SessionFixture.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/codec/Inflate.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/formats/ProjectFile.h"
#include "demo/DemoFirmware.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace glyphsmith::test {
namespace {

// A project file is one compressed stream of items. The tests join items by hand, intact or
// damaged, and turn them into a file with this.
QByteArray Deflate(const QByteArray& items) { return CompressToBytes(AsBytes(items), -1); }

// The way back: the plain items of a saved file, to compare or to alter before they are compressed
// again.
QByteArray Inflate(const QByteArray& file) { return InflateAt(AsBytes(file), 0, file.size(), 1 << 30).bytes; }

// The changed working records and the shared deleted picture; and all of the editing state
// a project load may change. (Unchanged records differ only in what has been decoded of
// them so far.)
QString Records(const EditSession& s) { return DescribeRecords(s, Shown::ChangedRecords); }
QString State(const EditSession& s) { return DescribeEditState(s, Shown::ChangedRecords); }

TEST(ProjectItemTest, LengthFieldsAreTenBytes)
{
    // An item is a ten-byte length field and then the payload. The field starts with a byte that
    // counts the length's digits, then has the digits, then spaces. The text "203" is 3 bytes
    // long, so the field is 01, '3' and eight spaces.
    EXPECT_EQ(ProjectInt(203).toHex(' '), QByteArray("01 33 20 20 20 20 20 20 20 20 32 30 33"));
    // Here the payload itself is 203 bytes long, so the length has three digits and six spaces are
    // left.
    EXPECT_EQ(ProjectItem(QByteArray(203, 'x')).left(10).toHex(' '), QByteArray("03 32 30 33 20 20 20 20 20 20"));
    // The length field holds the payload's length: "-1" is two bytes long.
    EXPECT_EQ(ProjectInt(-1).toHex(' '), QByteArray("01 32 20 20 20 20 20 20 20 20 2d 31"));
}

TEST(ProjectItemTest, NoProjectIsBuiltThatCouldNotBeReadBack)
{
    TfnImage r;
    r.State = PictureState::Replaced;
    r.Name = QStringLiteral("1A2B");
    // The picture data alone reaches the limit, so with the other items around it the content is
    // over. The limit applies to the content before compression; these zeros would shrink to a
    // small file.
    r.NewData = QByteArray(static_cast<qsizetype>(kMaxProjectContentBytes), '\0');
    EXPECT_THROW(BuildProjectFile(QStringLiteral("fw.raw"), {r}, -1, -1), GlyphError);
    // Just under the limit it is written, and read back.
    r.NewData.resize(r.NewData.size() - 200);
    EXPECT_LE(InflateProjectFile(BuildProjectFile(QStringLiteral("fw.raw"), {r}, -1, -1)).size(),
              kMaxProjectContentBytes);
}

TEST(ProjectItemTest, RecordTextsHaveTenFieldsAndSwappedKindDigits)
{
    TfnImage r;
    r.Kind = TImageKind::ikPng;
    r.Offset = 100;
    r.Size = -1;
    r.NewSize = 7;
    r.Width = 2;
    r.Height = 3;
    r.State = PictureState::Replaced;
    r.Name = QStringLiteral("1A2B");
    r.OrigOffset = 100;
    // The fields are parted by zero bytes, shown here as bars. After the height come the deleted
    // mark and the replaced mark, with -1 for set and 0 for not set; the name and the original
    // offset end the record.
    EXPECT_EQ(ImageRecordText(r).replace('\0', '|'), QByteArray("1|100|-1|7|2|3|0|-1|1A2B|100"));
    TfnImage back;
    ParseImageRecordText(ImageRecordText(r), back);
    EXPECT_EQ(DescribeRecord(back), DescribeRecord(r));
    // The two marks, as written and as a file may hold them: a deleted mark is a deletion
    // whatever the other says.
    for (const auto& [marks, state] :
         {std::pair{"0|0", PictureState::Unchanged}, std::pair{"0|-1", PictureState::Replaced},
          std::pair{"-1|-1", PictureState::Deleted}, std::pair{"-1|0", PictureState::Deleted}}) {
        QByteArray text = QByteArray("1|100|-1|7|2|3|") + marks + "|1A2B|100";
        ParseImageRecordText(text.replace('|', '\0'), back);
        EXPECT_EQ(back.State, state) << marks;
    }
    r.State = PictureState::Deleted;
    // A deletion is written with both marks set, although the reader needs only the first.
    EXPECT_EQ(ImageRecordText(r).replace('\0', '|'), QByteArray("1|100|-1|7|2|3|-1|-1|1A2B|100"));

    // An empty or blank name leaves nine fields.
    r.Name = QStringLiteral("  ");
    EXPECT_THROW(ParseImageRecordText(ImageRecordText(r), back), GlyphError);
}

// Gives each test the demo firmware, a fixed mix of edits and a way to save them. OpenDemo has to
// come first, since Edit and Save work on the session's open firmware.
class ProjectTest : public ::testing::Test, public SessionFixture {
protected:
    // The description and the bytes come from one build, so the picture indexes found in it are
    // valid for the firmware that OpenDemo opens.
    demo::DemoFirmware demo = demo::BuildDemoFirmware();

    void OpenDemo(const QString& name = QStringLiteral("demo_MAIN.raw"))
    {
        Open(demo.raw, name);
        session.Options.FixColors = false;
    }
    // Passing an earlier result as the second argument moves on to the next picture of that kind.
    // Edit uses this to replace another packed picture than the one it deletes.
    int First(TImageKind kind, int after = -1) const { return FirstDemoPicture(demo, kind, after, EntryUse::Any); }
    // Replacements, deletions of shared and single entries, and a link.
    void Edit()
    {
        // Looks for the first picture that shares its entry with another. The demo must have one,
        // as nothing else ends the loop.
        int shared = 0;
        while (demo.pictures[static_cast<std::size_t>(shared)].sharesEntryWith < 0)
            ++shared;
        session.DeleteImages({{0, First(TImageKind::ikPacked)}, {1, shared}}, 2);
        // A failed ASSERT leaves only this method, not the test that called it, so the test would
        // go on with fewer edits.
        ASSERT_TRUE(ReplaceImage(session, First(TImageKind::ikPng),
                                 PngFile(MakePicture(9, 9, [](int x, int) { return 0xFF000000u | std::uint32_t(x); })))
                        .changed);
        ASSERT_TRUE(ReplaceImage(session, First(TImageKind::ikPacked, First(TImageKind::ikPacked)),
                                 PngFile(MakePicture(40, 5, [](int, int y) { return 0x7F000000u | std::uint32_t(y); })))
                        .changed);
        // The link target is given as text, six hex digits of the offset from the picture base;
        // here it is where the first black and white picture originally lies.
        ASSERT_TRUE(session
                        .LinkImage(First(TImageKind::ikPng, First(TImageKind::ikPng)),
                                   Hex6(Original(First(TImageKind::ikBlackWhite)).Offset))
                        .changed);
    }
    // Calls with the same name write to the same path, so a later save takes the place of an
    // earlier one.
    QString Save(const QString& name = QStringLiteral("work.imt"))
    {
        const QString path = dir.filePath(name);
        SaveProject(session, path);
        return path;
    }
};

TEST_F(ProjectTest, AnUneditedProjectHoldsOnlyItsFrame)
{
    OpenDemo();
    const QByteArray items = Inflate(ReadWholeFile(Save()));
    // The frame is the version, the firmware's path, the number of picture records and two closing
    // numbers, which are -1 when nothing has been edited.
    EXPECT_EQ(items, ProjectInt(203) + ProjectItem(session.FirmwareFileName().toLocal8Bit()) + ProjectInt(0)
                         + ProjectInt(-1) + ProjectInt(-1));
    // A project without any pictures still counts as loaded.
    ASSERT_TRUE(LoadProject(session, dir.filePath(QStringLiteral("work.imt"))).changed);
    for (int i = 0; i < session.ImageCount(); ++i)
        ASSERT_FALSE(session.IsChanged(i));
}

TEST_F(ProjectTest, AProjectLoadsBackIntoTheSameStateAndTheSamePatch)
{
    OpenDemo();
    Edit();
    const QString project = Save();
    const QString before = Records(session);
    session.RebuildFreeBlocks(); // a link leaves the free blocks as they were
    const TBlockArray blocks = session.FreeBlocks();
    ASSERT_FALSE(WritePatch(session, dir.filePath(QStringLiteral("first.vkp"))).vkpFile.isEmpty());

    // A second session on the same firmware, with no edits, loads the project.
    RecordingHost otherHost;
    EditSession other(otherHost);
    // The firmware has the name the project holds, so the load needs no answer about another
    // firmware.
    other.OpenFirmware(session.FirmwareFileName());
    ASSERT_TRUE(LoadProject(other, project).changed);
    // The need counters count every loaded replacement, not only those made after a deletion.
    EXPECT_EQ(Records(other), before);
    EXPECT_EQ(other.FreeBlocks(), blocks);
    ASSERT_FALSE(WritePatch(other, dir.filePath(QStringLiteral("second.vkp"))).vkpFile.isEmpty());
    // Equal records could still lead to different output, so the patches are compared byte for
    // byte as well.
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("second.vkp"))),
              ReadWholeFile(dir.filePath(QStringLiteral("first.vkp"))));
}

TEST_F(ProjectTest, LoadingWithoutAFirmwareOpensTheProjectsOwn)
{
    OpenDemo();
    Edit();
    const QString project = Save();
    RecordingHost otherHost;
    EditSession other(otherHost);
    const ProjectLoadOutcome opened = LoadProject(other, project);
    ASSERT_TRUE(opened.changed);
    // Tells the caller that the load opened a firmware by itself, besides loading the edits.
    EXPECT_TRUE(opened.openedFirmware);
    EXPECT_EQ(other.FirmwareFileName(), session.FirmwareFileName());
    EXPECT_EQ(other.ImageCount(), session.ImageCount());

    // The project's firmware is gone: say where it was, and load nothing.
    QByteArray items = Inflate(ReadWholeFile(project));
    const QByteArray path = session.FirmwareFileName().toLocal8Bit();
    // The whole item is swapped, not just the path, because the length field has to grow with it:
    // a path of 20 bytes becomes 25. A wrong length would fail as a damaged file before the
    // firmware was looked for.
    items.replace(ProjectItem(path), ProjectItem(path + ".gone"));
    RecordingHost thirdHost;
    EditSession third(thirdHost);
    const QString gone = WriteFile(dir, QStringLiteral("gone.imt"), Deflate(items));
    try {
        LoadProject(third, gone);
        FAIL();
    } catch (const GlyphError& e) {
        // It names the project too.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot load firmware file: %1.gone\n\rOpen it manually and then load "
                                              "project\n\r%2")
                                   .arg(session.FirmwareFileName(), QDir::toNativeSeparators(gone)));
    }
    // The failed load must leave the session with no firmware at all.
    EXPECT_TRUE(third.FirmwareFileName().isEmpty());
    EXPECT_EQ(third.ImageCount(), 0);
}

TEST_F(ProjectTest, AFirmwareOpenedByARelativePathIsFoundFromAnyFolder)
{
    OpenDemo();
    const QString folderBefore = QDir::currentPath();
    const QFileInfo firmware(session.FirmwareFileName());
    QDir::setCurrent(firmware.absolutePath());
    // Opens the same firmware again by its bare file name, which means something only while its
    // folder is the current one.
    session.OpenFirmware(firmware.fileName());
    Edit();
    const QString project = Save();
    QDir::setCurrent(dir.path());
    RecordingHost otherHost;
    EditSession other(otherHost);
    const bool loaded = LoadProject(other, project).changed;
    // The folder is put back before the first ASSERT. A failing ASSERT returns at once and would
    // leave the tests that follow in the wrong folder.
    QDir::setCurrent(folderBefore);
    ASSERT_TRUE(loaded);
    // The full path comes back, so the bare name was completed somewhere before the project was
    // read.
    EXPECT_EQ(other.FirmwareFileName(), firmware.absoluteFilePath());
    EXPECT_EQ(Records(other), Records(session));
}

TEST_F(ProjectTest, AnotherFirmwareNameIsAskedAboutIgnoringFolderExtensionAndCase)
{
    OpenDemo(QStringLiteral("X100.raw"));
    const QByteArray frame = ProjectInt(0) + ProjectInt(-1) + ProjectInt(-1);
    // Only "x100" is left of this path to compare with "X100". The backslashes have to count as
    // folder separators on every platform.
    const QString sameName
        = WriteFile(dir, QStringLiteral("same.imt"), Deflate(ProjectInt(203) + ProjectItem("D:\\a\\x100.mbn") + frame));
    const ProjectLoadOutcome same = LoadProject(session, sameName);
    EXPECT_TRUE(same.changed);
    EXPECT_TRUE(same.notices.empty()) << Said(same);

    Edit();
    const QString before = State(session);
    const QString otherName
        = WriteFile(dir, QStringLiteral("other.imt"), Deflate(ProjectInt(203) + ProjectItem("/fw/K750.raw") + frame));
    // Without an answer the load stops at the question, and the edits made above must survive it.
    const ProjectLoadOutcome asked = LoadProject(session, otherName);
    ASSERT_TRUE(asked.Refused(NoticeKind::ProjectOtherFirmware));
    EXPECT_EQ(asked.refusal->caption, QStringLiteral("Different firmware file"));
    EXPECT_FALSE(asked.changed);
    EXPECT_EQ(State(session), before);
    // With the answer given in advance the same file loads. A load replaces the edits and does not
    // add to them: this project has no pictures, so the PNG picture that Edit replaced is
    // unchanged again.
    EXPECT_TRUE(LoadProject(session, otherName, {.otherFirmware = true}).changed);
    EXPECT_TRUE(session.WorkingImages().size() == static_cast<std::size_t>(session.ImageCount()));
    EXPECT_FALSE(session.IsChanged(First(TImageKind::ikPng)));
}

TEST_F(ProjectTest, AProjectLoadedIntoAnotherFirmwareSaysWhatItTook)
{
    OpenDemo();
    Edit();
    const QString project = Save();
    const QString edited = Records(session);
    // The first number is how many pictures were taken, the second how many the project holds.
    static const QRegularExpression loaded(QStringLiteral("^Loaded (\\d+) of the project's (\\d+) pictures\\."));

    // The same pictures under another name: every one is taken, and that is said.
    RecordingHost copyHost;
    EditSession copy(copyHost);
    copy.OpenFirmware(WriteFile(dir, QStringLiteral("other_MAIN.raw"), demo.raw));
    const ProjectLoadOutcome copied = LoadProject(copy, project, {.otherFirmware = true});
    ASSERT_TRUE(copied.changed);
    EXPECT_EQ(Records(copy), edited);
    ASSERT_EQ(copied.notices.size(), std::size_t(1));
    EXPECT_EQ(copied.notices[0].kind, NoticeKind::ProjectLoaded);
    const QRegularExpressionMatch all = loaded.match(copied.notices[0].text);
    ASSERT_TRUE(all.hasMatch()) << Said(copied);
    // Equal numbers mean that no picture was left out.
    EXPECT_EQ(all.captured(1), all.captured(2));
    EXPECT_EQ(copied.notices[0].icon, MessageIcon::Information);

    // A firmware with none of its pictures' entries: nothing changes, no step is left to
    // undo, and the message names what was not loaded.
    RecordingHost otherHost;
    EditSession other(otherHost);
    // Its one picture lies where no edited picture of the demo does.
    const QByteArray entry = PngEntry(MakePicture(3, 3, [](int, int) { return 0xFF0000FFu; }).Save());
    // The entry is laid down twice, but the only id points at the second one. The first just
    // pushes the picture to an offset that no edited picture uses.
    const TableFirmware small = BuildTableFirmware({entry, entry}, {{0x1001, 1}});
    other.OpenFirmware(WriteFile(dir, QStringLiteral("K750_MAIN.raw"), small.bytes));
    // Answering the question does not force the load. A project that has pictures, none of which
    // fits, is refused, unlike one with no pictures at all.
    const ProjectLoadOutcome nothing = LoadProject(other, project, {.otherFirmware = true});
    ASSERT_TRUE(nothing.Refused(NoticeKind::ProjectNothingFits));
    EXPECT_FALSE(nothing.changed);
    EXPECT_TRUE(other.WorkingImages().empty());
    EXPECT_FALSE(other.History().CanUndo());
    const QString said = nothing.refusal->text;
    const QRegularExpressionMatch none = loaded.match(said);
    ASSERT_TRUE(none.hasMatch()) << said.toStdString();
    EXPECT_EQ(none.captured(1), QStringLiteral("0"));
    // With none loaded, the number of pictures left out must equal the project's total.
    EXPECT_TRUE(said.contains(QStringLiteral("\n\r%1 pictures were not loaded: this firmware has no pictures at their "
                                             "places (")
                                  .arg(none.captured(2))))
        << said.toStdString();
    EXPECT_EQ(nothing.refusal->icon, MessageIcon::Warning);
}

TEST_F(ProjectTest, VersionsDecideWhetherAProjectLoads)
{
    OpenDemo();
    const QByteArray rest
        = ProjectItem(session.FirmwareFileName().toLocal8Bit()) + ProjectInt(0) + ProjectInt(-1) + ProjectInt(-1);
    // Only version 200 raises the question, and 204, above the 203 written today, is refused
    // outright. A version that is no number, such as "abc", loads.
    const struct {
        QByteArray version;
        bool answer; // the question of the version with bugs answered in advance
        bool loads;
        bool asks;  // refused with that question
        bool tells; // refused as too new
    } cases[] = {
        {"203", true, true, false, false}, {"202", true, true, false, false},  {"150", true, true, false, false},
        {"abc", true, true, false, false}, {"200", false, false, true, false}, {"200", true, true, true, false},
        {"204", true, false, false, true},
    };
    for (const auto& c : cases) {
        // The project written here has no pictures, so a load that succeeds clears the edits. Each
        // round therefore makes them again, to have something to lose.
        session.DiscardEdits();
        Edit();
        const QString before = State(session);
        const QString file = WriteFile(dir, QStringLiteral("v.imt"), Deflate(ProjectItem(c.version) + rest));
        const ProjectLoadOutcome loaded = LoadProject(session, file, {.oldVersion = c.answer});
        EXPECT_EQ(loaded.changed, c.loads) << c.version.constData();
        // The question appears only when it stops the load. For version 200 answered in advance,
        // asks is true but no refusal is expected.
        EXPECT_EQ(loaded.Refused(NoticeKind::ProjectOldVersion), !c.loads && c.asks) << c.version.constData();
        EXPECT_EQ(loaded.Refused(NoticeKind::ProjectTooNew), c.tells) << c.version.constData();
        if (!c.loads && c.asks) {
            // Version 200 is shown as 2.00, with the decimal sign of the user's locale, so the
            // expected text is formatted the same way.
            EXPECT_TRUE(loaded.refusal->text.contains(QLatin1String("version ") + QLocale().toString(2.0, 'f', 2)));
        }
        if (!c.loads) {
            EXPECT_EQ(State(session), before) << c.version.constData();
        }
    }
}

TEST_F(ProjectTest, DamagedFilesFailWithAMessageAndChangeNothing)
{
    OpenDemo();
    Edit();
    const QByteArray good = Inflate(ReadWholeFile(Save()));
    session.DiscardEdits();
    Edit();
    const QString before = State(session);

    // The first two files break the compressed stream itself. Those added below are compressed
    // properly, so that the damage reaches the code that reads the items.
    std::vector<std::pair<std::string, QByteArray>> files{
        {"not zlib", "this is no project"}, {"damaged zlib", ReadWholeFile(Save()).left(40) + QByteArray(40, 'x')}};
    // Cut off at every item boundary and inside items.
    for (qsizetype cut = 1; cut < good.size(); cut += std::max<qsizetype>(1, good.size() / 97))
        files.emplace_back("cut at " + std::to_string(cut), Deflate(good.left(cut)));
    // Wraps one record text in an otherwise well-formed project, so that a failure can come only
    // from the record.
    const auto withRecord = [&](const QByteArray& record) {
        return Deflate(ProjectInt(203) + ProjectItem(session.FirmwareFileName().toLocal8Bit()) + ProjectInt(1)
                       + ProjectItem(record) + ProjectInt(0) + ProjectInt(-1) + ProjectInt(-1));
    };
    QByteArray badDigits = good;
    // Byte 0 counts the digits of the first item's length, and byte 1 is the first of those
    // digits.
    badDigits[1] = 'x';
    QByteArray zeroCount = good;
    // The ten-byte field has room for one to nine digits after the count byte, so 0 and 10 lie
    // just outside on either side.
    zeroCount[0] = 0;
    QByteArray tenCount = good;
    tenCount[0] = 10;
    files.emplace_back("non-digit length", Deflate(badDigits));
    files.emplace_back("count byte 0", Deflate(zeroCount));
    files.emplace_back("count byte 10", Deflate(tenCount));
    // The item claims 999999999 bytes and only five follow, so the length has to be held against
    // what is left.
    files.emplace_back("length past the end", Deflate(QByteArray("\x09"
                                                                 "999999999",
                                                                 10)
                                                      + "short"));
    // The size is given because the text holds zero bytes: nine digits and eight separators make
    // 17. The literal is cut after each separator, since "\0" followed directly by a digit would
    // be read as one octal escape.
    files.emplace_back("nine fields", withRecord(QByteArray("0\0"
                                                            "1\0"
                                                            "2\0"
                                                            "3\0"
                                                            "4\0"
                                                            "5\0"
                                                            "0\0"
                                                            "0\0"
                                                            "9",
                                                            17)));
    // All ten fields are present, so only "x2" can be the reason for the failure; the same goes
    // for "yes" in the next file.
    files.emplace_back("non-numeric field", withRecord(QByteArray("0\0"
                                                                  "1\0"
                                                                  "x2\0"
                                                                  "3\0"
                                                                  "4\0"
                                                                  "5\0"
                                                                  "0\0"
                                                                  "0\0"
                                                                  "AB\0"
                                                                  "9",
                                                                  21)));
    files.emplace_back("non-numeric flag", withRecord(QByteArray("0\0"
                                                                 "1\0"
                                                                 "2\0"
                                                                 "3\0"
                                                                 "4\0"
                                                                 "5\0"
                                                                 "yes\0"
                                                                 "0\0"
                                                                 "AB\0"
                                                                 "9",
                                                                 22)));
    // There are no picture records here, so the closing numbers have to be checked on their own.
    files.emplace_back("deleted picture out of range",
                       Deflate(ProjectInt(203) + ProjectItem(session.FirmwareFileName().toLocal8Bit()) + ProjectInt(0)
                               + ProjectInt(5) + ProjectInt(99999)));

    for (const auto& [what, bytes] : files) {
        const QString file = WriteFile(dir, QStringLiteral("bad.imt"), bytes);
        try {
            LoadProject(session, file);
            // Records the failure without leaving the test, so the remaining files are still
            // tried.
            ADD_FAILURE() << what << " loaded";
        } catch (const GlyphError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << what;
        }
        // The session is not set up again between files, so a change made by one of them would be
        // noticed at once.
        EXPECT_EQ(State(session), before) << what;
    }
}

// Keeps a file from being replaced while it lives: Windows ignores a folder's read-only
// mark but does not replace a file that is held open, as another program may hold a
// project; elsewhere the file's folder is made read-only.
class ReplacingBlocked {
public:
    explicit ReplacingBlocked(const QString& path)
        : held_(path)
        , folder_(QFileInfo(path).path())
    {
#ifdef Q_OS_WIN
        held_.open(QIODevice::ReadOnly);
#else
        // Without the write right no file can be created or renamed in the folder, while the
        // project in it can still be read.
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
#endif
    }
    // Gives the folder its write right back, without which its files could not be removed either.
    // The file held open is closed after this, when the member is destroyed.
    ~ReplacingBlocked() { QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

private:
    QFile held_;
    QString folder_;
};

TEST_F(ProjectTest, AFailedSaveKeepsTheOldFile)
{
    OpenDemo();
    EXPECT_THROW(SaveProject(session, dir.filePath(QStringLiteral("missing/folder/work.imt"))), GlyphError);
#ifndef Q_OS_WIN
    // This comes after the check for a missing folder, so that check runs for the superuser too.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
#endif
    const QString path = Save();
    const QByteArray before = ReadWholeFile(path);
    {
        const ReplacingBlocked blocked(path);
        // The edits make the session differ from the saved project, so a file that was replaced or
        // half written would not match the bytes read before.
        Edit();
        EXPECT_THROW(SaveProject(session, path), GlyphError);
    }
    EXPECT_EQ(ReadWholeFile(path), before);
}

} // namespace
} // namespace glyphsmith::test
