// Reading VKP patches (every construct, the files this program writes, broken ones) and
// applying them to a copy of a firmware.
#include "../Fixtures.h"
#include "../TestHost.h"
#include "core/base/Error.h"
#include "core/firmware/FirmwareBuffer.h"
#include "core/formats/PatchLines.h"
#include "core/formats/VkpApply.h"
#include "core/formats/VkpFile.h"
#include "core/formats/VkpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace glyphsmith::test {
namespace {

// A write as "line address [old] new", bytes in hexadecimal, for comparing whole patches.
QStringList Writes(const VkpPatch& patch)
{
    QStringList out;
    for (const VkpWrite& w : patch.writes) {
        const auto hex = [](const std::uint8_t* bytes, std::size_t length) {
            return QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length)).toHex().toUpper());
        };
        // The old part brings its own blank, so a write without one reads as three words. A write
        // of no bytes ends in the blank after the address, as in "1 00000010 ".
        out.append(QStringLiteral("%1 %2 %3%4")
                       .arg(w.line)
                       .arg(AddressText(w.address))
                       .arg(w.hasOld ? hex(patch.OldBytes(w), w.oldLength) + QLatin1Char(' ') : QString(),
                            hex(patch.NewBytes(w), w.length)));
    }
    return out;
}

// Returns the message of the failure, or an empty text when the patch was read. A broken patch
// that is accepted therefore fails the caller's check of how the message begins.
QString ErrorOf(const QByteArray& text)
{
    try {
        ReadVkp(text);
    } catch (const GlyphError& e) {
        return e.message();
    }
    return {};
}

struct ReadCase {
    const char* what;
    // Held as bytes because patches are Windows-1251 and the cases contain single bytes above 7F.
    QByteArray text;
    QStringList writes;
};

TEST(VkpReaderTest, EveryConstructReadsAsFlashersReadIt)
{
    const auto l = [](const char* text) { return QString::fromLatin1(text); };
    // An offset replaces the one before it: after +44140000, address 10 is 44140010; after -10,
    // address 20 is 10. Numbers are stored low byte first: 0x1234 gives 34 12, and 0x123 is padded
    // to 0123 and gives 23 01. The digit count sets the width of the others: 0i255 is the byte FF,
    // 0i00256 the two bytes 00 01, 0n101 the byte 05, and nine binary digits take two bytes.
    // Single quotes give UTF-16, so byte E9 becomes 39 04; double quotes give one byte for each
    // character.
    const std::vector<ReadCase> cases{
        {"old and new, CR LF",
         "00000010: AABB 1122\r\n00000020: 01 02\r\n",
         {l("1 00000010 AABB 1122"), l("2 00000020 01 02")}},
        {"LF, lower case, no old part, no line end at the end",
         "10: aabb\n1a:0C",
         {l("1 00000010 AABB"), l("2 0000001A 0C")}},
        {"CR alone ends a line, also inside one",
         "10: 01 02\r20: 03\r\r30: 04 05\r40: 06 07\r50: 08",
         {l("1 00000010 01 02"), l("2 00000020 03"), l("4 00000030 04 05"), l("5 00000040 06 07"), l("6 00000050 08")}},
        {"comments of every kind, before, after and around the data",
         "; header\r\n// note\r\n# remark\r\n10: 01 02 ; why\r\n/* one\r\ntwo */ 20: 03 04 // end\r\n"
         "30: 05 06 # more\r\n40: 07 08 /* inline */\r\n60: 0B;c\r\n",
         {l("4 00000010 01 02"), l("6 00000020 03 04"), l("7 00000030 05 06"), l("8 00000040 07 08"),
          l("9 00000060 0B")}},
        {"offset lines add to every later address until the next",
         "+44140000\r\n10: 01 02\r\n-10\r\n20: 03 04\r\n+0\r\n30: 05 06\r\n+0x100\r\n1: 07 08\r\n",
         {l("2 44140010 01 02"), l("4 00000010 03 04"), l("6 00000030 05 06"), l("8 00000101 07 08")}},
        {"0x data is a little-endian number of up to 4 bytes, an odd digit count padded; a 0x address is "
         "plain hexadecimal",
         "0x10: 0x1234 0xABCD\r\n0X20: 0xA0B0C0D0 0x01020304\r\n30: 0x123 0x5\r\n",
         {l("1 00000010 3412 CDAB"), l("2 00000020 D0C0B0A0 04030201"), l("3 00000030 2301 05")}},
        {"commas join values into one part; a comma and a blank end the old part",
         "10: AA,BB\r\n20: 0x11223344,0x55\r\n30: AA, BB\r\n40: 01,,02,\r\n",
         {l("1 00000010 AABB"), l("2 00000020 4433221155"), l("3 00000030 AA BB"), l("4 00000040 0102")}},
        {"a backslash ending a line joins the words; after a blank it separates the parts",
         "10: AABB\\\r\nCCDD\r\n20: 01\\\n02\\\n03\\\n04 05\\\n06\\\n07\\\n08\r\n30: 0102 \\\n  0304\r\n",
         {l("1 00000010 AABBCCDD"), l("3 00000020 01020304 05060708"), l("10 00000030 0102 0304")}},
        {"an old part longer than the new one", "10: 010203 0405\r\n", {l("1 00000010 010203 0405")}},
        {"strings, UTF-16 and Windows-1251, with escapes",
         "10: 'a\\u0432\xE9' \"A\\x42\\103\\t\"\r\n",
         {l("1 00000010 610032043904 41424309")}},
        {"decimal and binary numbers",
         "10: 0i255,0i-1,0i00256,0n101,0n100000000\r\n",
         {l("1 00000010 FFFF0001050001")}},
        {"a placeholder in the old part stands for zero bytes", "10: XX?? 0102\r\n", {l("1 00000010 0000 0102")}},
        {"old_equal_ff stands for a missing old part until it is disabled",
         "#pragma enable old_equal_ff\r\n10: 0102\r\n20: 03 04\r\n#pragma disable old_equal_ff\r\n30: 05\r\n",
         {l("2 00000010 FFFF 0102"), l("3 00000020 03 04"), l("5 00000030 05")}},
        {"Windows-1251 comments",
         "; \xE7\xE0\xEC\xE5\xED\xE0\r\n10: 01 02 ; \xB3\xBA\xBF\r\n",
         {l("2 00000010 01 02")}},
        {"leading zeros do not count as digits", "0000000000010: 01\r\n", {l("1 00000010 01")}},
        {"a bare \"#pragma\" and a stray \"*/\" between lines are nothing",
         "#pragma\r\n*/ 10: 01\r\n",
         {l("2 00000010 01")}},
        {"an empty string writes nothing", "10: \"\"\r\n", {l("1 00000010 ")}},
        {"nothing but comments", "; only\r\n/* words */\r\n", {}},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(Writes(ReadVkp(c.text)), c.writes) << c.what;
}

TEST(VkpReaderTest, ACommentLeftOpenRunsToTheEndWithAWarning)
{
    const VkpPatch patch = ReadVkp("10: 01\r\n/* open\r\n20: 02\r\n");
    EXPECT_EQ(Writes(patch), QStringList{QStringLiteral("1 00000010 01")});
    ASSERT_EQ(patch.warnings.size(), 1u);
    // The warning names the line where the comment opens, not the end of the text where the reader
    // noticed.
    EXPECT_EQ(patch.warnings[0].line, 2);
    EXPECT_TRUE(patch.warnings[0].text.contains(QLatin1String("never closed")));
}

TEST(VkpReaderTest, PragmasAreRecognisedAndReported)
{
    const VkpPatch patch = ReadVkp(
        "#pragma disable warn_no_old_on_apply\r\n#pragma enable undo ; yes\r\n"
        "#pragma enable old_equal_ff\r\n10: 01\r\n");
    ASSERT_EQ(patch.pragmas.size(), 3u);
    EXPECT_EQ(patch.pragmas[0].name, QStringLiteral("warn_no_old_on_apply"));
    EXPECT_FALSE(patch.pragmas[0].enable);
    EXPECT_EQ(patch.pragmas[1].line, 2);
    EXPECT_TRUE(patch.pragmas[2].enable);
}

TEST(VkpReaderTest, ThePatchesThisProgramWritesReadBack)
{
    // A patch of scattered runs and a restore patch, each behind its own header.
    QByteArray original(0x300, '\x10');
    QByteArray patched = original;
    // The new value is the low byte of the position, such as 20 at 0x120. None of these equals the
    // fill value 10, so all six positions really change.
    for (int p : {0x100, 0x101, 0x120, 0x150, 0x151, 0x152})
        patched[p] = static_cast<char>(p & 0xFF);
    // Twenty changed bytes are more than a line holds, so this run becomes a line of 16 and one of
    // 4.
    patched.replace(0x200, 20, QByteArray(20, '\x7E'));
    RecordingHost host;
    const PatchLines lines = MakePatchLines(AsBytes(original), AsBytes(patched), PatchRange{0x100, 0x2FF}, false, host);
    std::string text;
    lines.AppendLines(0, lines.Count(), text);
    const VkpPatch patch
        = ReadVkp(VkpPatchHeader(QStringLiteral("R1A"), kRawImageBase) + QByteArray::fromStdString(text));
    // Each data line must come back as exactly one write: five here, for the runs at 0x100, 0x120
    // and 0x150 and the two lines from 0x200.
    ASSERT_EQ(static_cast<qsizetype>(patch.writes.size()), lines.Count());
    QByteArray applied = original;
    for (const VkpWrite& w : patch.writes) {
        // The header's offset line has been added to the address, so it is taken off again to
        // reach the position in the buffer.
        const qsizetype position = w.address - 0x44140000;
        ASSERT_TRUE(w.hasOld);
        // The new part's length serves for the old bytes too, because the lines written here have
        // both parts equally long.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(patch.OldBytes(w)), static_cast<qsizetype>(w.length)),
                  original.mid(position, static_cast<qsizetype>(w.length)));
        applied.replace(position, static_cast<qsizetype>(w.length),
                        QByteArray(reinterpret_cast<const char*>(patch.NewBytes(w)), static_cast<qsizetype>(w.length)));
    }
    EXPECT_EQ(applied, patched);
    EXPECT_EQ(patch.writes.front().line, 16); // after the fifteen header lines

    const RestoreLines restore(AsBytes(patched), PatchRange{0x100, 0x128});
    std::string restoreText;
    restore.AppendLines(0, restore.Count(), restoreText);
    const VkpPatch back
        = ReadVkp(RestorePatchHeader(QStringLiteral("R1A"), kRawImageBase) + QByteArray::fromStdString(restoreText));
    EXPECT_EQ(Writes(back).last(),
              QStringLiteral("17 44140120 %1 %1").arg(QString::fromLatin1(patched.mid(0x120, 9).toHex().toUpper())));
}

struct BrokenCase {
    QByteArray text;
    int line;
    // Stored as UTF-8. Control characters appear as \x and two digits, Windows-1251 letters as the
    // characters they stand for, and blanks at the end of the line are left out.
    const char* quoted; // the line's text as the message quotes it
    // Only a part of the explanation, so its wording can change around these words.
    const char* reason;
};

TEST(VkpReaderTest, BrokenLinesAreNamedWithTheirNumberTextAndFault)
{
    const std::vector<BrokenCase> cases{
        {"10: 01 02\r\n20: 01 XX\r\n", 2, "20: 01 XX", "placeholder"},
        {"10: 01 0x??\r\n", 1, "10: 01 0x??", "placeholder"},
        {"10: ABC\r\n", 1, "10: ABC", "odd number"},
        {"10: 0x123456789\r\n", 1, "10: 0x123456789", "at most 8 hexadecimal digits"},
        {"10: 0i1234\r\n", 1, "10: 0i1234", "0i number has"},
        {"10: 0i256\r\n", 1, "10: 0i256", "does not fit"},
        {"10: GG 01\r\n", 1, "10: GG 01", "not hexadecimal"},
        {"10: 0X12\r\n", 1, "10: 0X12", "small x"},
        {"10: 01 0102\r\n", 1, "10: 01 0102", "old data is shorter"},
        {"10: 01 02 03\r\n", 1, "10: 01 02 03", "at most two parts"},
        {"10: 01 /* why */ 02\r\n", 1, "10: 01 /* why */ 02", "follow a comment"},
        {"10 : 01 02\r\n", 1, "10 : 01 02", "between the address and its colon"},
        {"10 01 02\r\n", 1, "10 01 02", "a line holds a data line"},
        {"10:\r\n", 1, "10:", "ADDRESS: NEW"},
        {"10: 0xBB;c\r\n", 1, "10: 0xBB;c", "between a number and a comment"},
        {"10: 01\f02\r\n", 1, "10: 01\\x0C02", "control character"},
        {"10: 01 02\v\r\n", 1, "10: 01 02\\x0B", "control character"},
        {QByteArray("\r\n10: AA\0\r\n", 11), 2, "10: AA\\x00", "control character"},
        {"10: 01 #pragma enable undo\r\n", 1, "10: 01 #pragma enable undo", "line of its own"},
        {"10: 01 02 \\\r\n03\r\n", 1, "10: 01 02 \\", "backslash"},
        {"10: 01 02\\", 1, "10: 01 02\\", "backslash"},
        {"10: 01,\\ \r\n", 1, "10: 01,\\", "backslash"},
        {"10: 01-02\r\n", 1, "10: 01-02", "sign"},
        {"10: 01 ,02\r\n", 1, "10: 01 ,02", "comma"},
        {"10: \"open\r\n", 1, "10: \"open", "never closed"},
        {"10: \"a//b\"\r\n", 1, "10: \"a//b\"", "\\/"},
        {"10: \"\\q\"\r\n", 1, "10: \"\\q\"", "escape"},
        {"123456789: 01\r\n", 1, "123456789: 01", "greater than FFFFFFFF"},
        {"+144140000\r\n", 1, "+144140000", "greater than FFFFFFFF"},
        {"+44140000 junk\r\n", 1, "+44140000 junk", "offset line"},
        {"#pragma enable\r\n", 1, "#pragma enable", "#pragma enable NAME"},
        {"#pragma switch old_equal_ff\r\n", 1, "#pragma switch old_equal_ff", "#pragma enable NAME"},
        {"#pragma enable fast_flash\r\n", 1, "#pragma enable fast_flash", "no flasher knows"},
        {"; \xE7\xE0\r\n10: 0\xE7\r\n", 2, "10: 0\xD0\xB7", "odd number"},
        {"\xEF\xBB\xBF"
         "10: 01\r\n",
         1,
         "\xD0\xBF\xC2\xBB\xD1\x97"
         "10: 01",
         "UTF-8 byte order mark"},
        {QByteArray("\xFF\xFE"
                    "1\0"
                    "0\0:\0 \0"
                    "0\0"
                    "1\0",
                    14),
         1,
         "\xD1\x8F\xD1\x8E"
         "1\\x000\\x00:\\x00 \\x000\\x001\\x00",
         "UTF-16"},
        {QByteArray(";\0 \0c\0\r\0\n\0"
                    "1\0"
                    "0\0",
                    14),
         2, "\\x00", "UTF-16"},
    };
    for (const BrokenCase& c : cases) {
        const QString error = ErrorOf(c.text);
        // Adds the patch text to any failure below, since the checks themselves do not say which
        // case they belong to.
        SCOPED_TRACE(c.text.toStdString());
        // Checks the whole beginning of the message, with line number and closing quote, so a
        // quotation that runs on or stops early fails.
        EXPECT_TRUE(error.startsWith(
            QStringLiteral("The patch cannot be read: line %1, \"%2\": ").arg(c.line).arg(QString::fromUtf8(c.quoted))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        // The message is one whole line: no control character cuts or breaks it.
        EXPECT_FALSE(std::any_of(error.begin(), error.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
            << error.toStdString();
    }
}

TEST(VkpReaderTest, AGiantLineIsReadWithoutTrouble)
{
    // A single line of 100,000 bytes: nothing is limited but by the file itself.
    const QByteArray data = QByteArray(100000, '\x5A').toHex();
    // The data stands there twice, as old and as new part, so the line has more than 400,000
    // characters. The length checked below is that of the new part in bytes, not in digits.
    const VkpPatch patch = ReadVkp("0: " + data + " " + data + "\r\n");
    ASSERT_EQ(patch.writes.size(), 1u);
    EXPECT_EQ(patch.writes[0].length, 100000u);
}

// The firmware is 0x3000 bytes of 11 that begin at phone address 44140000, so the last valid
// address is 44142FFF. Old data made of 11 matches, and other values do not.
class VkpApplyTest : public ::testing::Test {
protected:
    QByteArray firmware = QByteArray(0x3000, '\x11');
    static constexpr std::uint32_t kBase = 0x44140000;

    // Reads and applies in one step, so an exception may come from the reader or from ApplyVkp.
    VkpApplication Apply(const QByteArray& text) { return ApplyVkp(ReadVkp(text), AsBytes(firmware), kBase); }
    QByteArray Result(const VkpApplication& a)
    {
        // Builds the whole patched image, so a comparison also covers the bytes that no line
        // should have touched.
        const std::vector<std::uint8_t> bytes = a.firmware.Materialize();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
};

TEST_F(VkpApplyTest, AddressesArePhoneAddressesAndLinesApplyInOrder)
{
    // A later line's bytes stay where lines overlap; a line across a page edge.
    const VkpApplication a = Apply(
        "+44140000\r\n0FFE: 11111111 AABBCCDD\r\n0FFF: 1111 0102\r\n-10\r\n"
        "44142010: 11 22\r\n");
    // The second line expects 11 11 at 0FFF, where the first has already written BB CC. It still
    // matches, because old data is compared with the loaded firmware.
    EXPECT_EQ(a.mismatchedLines, 0);
    EXPECT_FALSE(a.alreadyHeld);
    // The first line puts AA BB CC DD at 0xFFE, and the second replaces the middle two with 01 02.
    // The offset of -10 moves 44142010 to 44142000, which is position 0x2000.
    QByteArray expected = firmware;
    expected.replace(0xFFE, 4, QByteArray::fromHex("AA0102DD"));
    expected[0x2000] = '\x22';
    EXPECT_EQ(Result(a), expected);
    // The four bytes across 0x1000 are reported as one span, and the two overlapping lines do not
    // give two.
    EXPECT_EQ(a.firmware.ChangedSpans(), (std::vector<ByteSpan>{{0xFFE, 4}, {0x2000, 1}}));
    // The loaded firmware is not touched.
    EXPECT_EQ(firmware, QByteArray(0x3000, '\x11'));
}

TEST_F(VkpApplyTest, OldBytesAreComparedWithTheFirmwareNeverWithEarlierLines)
{
    // A line written twice, as when two patches are joined: both match the firmware.
    const VkpApplication twice = Apply("+44140000\r\n10: 1111 2222\r\n10: 1111 2222\r\n");
    EXPECT_EQ(twice.mismatchedLines, 0);
    // The count is asserted because the next lines read the first entry.
    ASSERT_EQ(twice.overlappingLines, 1);
    EXPECT_EQ(twice.overlaps[0].line, 3);
    EXPECT_EQ(twice.overlaps[0].address, 0x44140010);
    EXPECT_EQ(twice.overlaps[0].earlierLine, 2);
    // A chain whose second line expects what the first wrote, which the firmware does not hold.
    const VkpApplication chain = Apply("+44140000\r\n10: 1111 2222\r\n11: 22 33\r\n");
    ASSERT_EQ(chain.mismatchedLines, 1);
    EXPECT_EQ(chain.mismatches[0].line, 3);
    EXPECT_EQ(chain.mismatches[0].found, QByteArray("\x11"));
    EXPECT_EQ(chain.overlappingLines, 1);
}

TEST(VkpOverlapTest, EachLineNamesTheFirstByteWrittenBeforeAndItsLastWriter)
{
    // Lines 1..5 write [0,8), [2,4), [3,10), [0,1) and [8,12); line 6 writes apart, and
    // lines 7 and 8 only touch what lines 6 and 5 wrote: [1F,20) and [C,D).
    const VkpPatch patch = ReadVkp(
        "0: 0000000000000000\r\n2: 0000\r\n3: 00000000000000\r\n0: 00\r\n8: 00000000\r\n20: 00\r\n1F: 00\r\nC: 00\r\n");
    const std::vector<VkpOverlap> overlaps = FindOverlaps(patch);
    std::vector<std::array<std::int64_t, 3>> found;
    for (const VkpOverlap& o : overlaps)
        found.push_back({o.line, o.address, o.earlierLine});
    EXPECT_EQ(found, (std::vector<std::array<std::int64_t, 3>>{{2, 2, 1}, {3, 3, 2}, {4, 0, 1}, {5, 8, 3}}));
}

TEST_F(VkpApplyTest, MismatchesAndUncheckedLinesAreCountedAndTheFirstFiveNamed)
{
    QByteArray text = "+44140000\r\n#pragma enable old_equal_ff\r\n";
    for (int i = 0; i < 7; ++i)
        text += QByteArray::number(0x100 + i * 16, 16) + ": 22\r\n"; // FF expected, 11 found
    text += "#pragma disable old_equal_ff\r\n200: 11 33\r\n300: 44\r\n400: 1122 33\r\n";
    const VkpApplication a = Apply(text);
    EXPECT_EQ(a.mismatchedLines, 8);
    // The count goes on to eight while the list stops at five, so the two must not be expected to
    // agree.
    ASSERT_EQ(a.mismatches.size(), 5u);
    EXPECT_EQ(a.mismatches[0].line, 3);
    EXPECT_EQ(a.mismatches[0].address, 0x44140100);
    EXPECT_EQ(a.mismatches[0].expected, QByteArray("\xFF"));
    EXPECT_EQ(a.mismatches[0].found, QByteArray("\x11"));
    // The line without old bytes is not checked, and says so.
    EXPECT_EQ(Result(a)[0x300], '\x44');
    ASSERT_EQ(a.uncheckedLines, 1);
    EXPECT_EQ(a.unchecked[0].line, 12);
    EXPECT_EQ(a.unchecked[0].address, 0x44140300);
}

TEST_F(VkpApplyTest, APatchTheFirmwareHoldsAlreadySaysSo)
{
    // Compares new bytes with the firmware: both lines would write the 11 that is there already.
    EXPECT_TRUE(Apply("+44140000\r\n10: 11 11\r\n20: 1111\r\n").alreadyHeld);
    EXPECT_FALSE(Apply("+44140000\r\n10: 11 12\r\n").alreadyHeld);
    // A patch without writes does not count as held, although there is no byte in it that differs.
    EXPECT_FALSE(Apply("; nothing\r\n").alreadyHeld);
}

TEST_F(VkpApplyTest, ALineOutsideTheFirmwareIsAnError)
{
    // In turn: a good line at the last byte followed by one just past the end; two bytes that
    // start on the last byte and run over by one; an address without an offset, far below the
    // base; and 44140008 less 10, which is 4413FFF8, eight bytes below the base. One bad line is
    // enough to fail the whole patch.
    for (const QByteArray& text :
         {QByteArray("+44140000\r\n2FFF: 11 22\r\n3000: 11 22\r\n"), QByteArray("+44140000\r\n2FFF: 1111 2222\r\n"),
          QByteArray("3: 11 22\r\n"), QByteArray("-10\r\n44140008: 11 22\r\n")}) {
        try {
            Apply(text);
            // Reached only if the patch was applied; the loop then goes on to the other texts.
            ADD_FAILURE() << text.toStdString();
        } catch (const GlyphError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Line "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("writes outside the firmware"))) << text.toStdString();
        }
    }
}

} // namespace
} // namespace glyphsmith::test
