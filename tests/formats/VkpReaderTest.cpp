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

namespace glyphsmith::test {
namespace {

// A write as "line address [old] new", bytes in hexadecimal, for comparing whole patches.
QStringList Writes(const VkpPatch& patch)
{
    QStringList out;
    for (const VkpWrite& w : patch.writes) {
        const auto hex = [&](const std::uint8_t* bytes) {
            return QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(w.length)).toHex().toUpper());
        };
        out.append(QStringLiteral("%1 %2 %3%4")
                       .arg(w.line)
                       .arg(AddressText(w.address))
                       .arg(w.hasOld ? hex(patch.OldBytes(w)) + QLatin1Char(' ') : QString(), hex(patch.NewBytes(w))));
    }
    return out;
}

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
    QByteArray text;
    QStringList writes;
};

TEST(VkpReaderTest, EveryConstructReadsAsFlashersReadIt)
{
    const std::vector<ReadCase> cases{
        {"old and new, CR LF",
         "00000010: AABB 1122\r\n00000020: 01 02\r\n",
         {QStringLiteral("1 00000010 AABB 1122"), QStringLiteral("2 00000020 01 02")}},
        {"LF, lower case, no old part, no line end at the end",
         "10: aabb\n1a:0C",
         {QStringLiteral("1 00000010 AABB"), QStringLiteral("2 0000001A 0C")}},
        {"comments of every kind",
         "; header\r\n// note\r\n# remark\r\n10: 01 02 ; why\r\n/* one\r\ntwo */\r\n20: 03 04 // end\r\n"
         "30: 05 06 # more\r\n40: /* inline */ 07 08\r\n",
         {QStringLiteral("4 00000010 01 02"), QStringLiteral("7 00000020 03 04"), QStringLiteral("8 00000030 05 06"),
          QStringLiteral("9 00000040 07 08")}},
        {"offset lines add to every later address until the next",
         "+44140000\r\n10: 01 02\r\n-10\r\n20: 03 04\r\n+0\r\n30: 05 06\r\n+0x100\r\n1: 07 08\r\n",
         {QStringLiteral("2 44140010 01 02"), QStringLiteral("4 00000010 03 04"), QStringLiteral("6 00000030 05 06"),
          QStringLiteral("8 00000101 07 08")}},
        {"0x data is a little-endian number; a 0x address is plain hexadecimal",
         "0x10: 0x1234 0xABCD\r\n20: 0xA0B0C0D0 0x01020304\r\n",
         {QStringLiteral("1 00000010 3412 CDAB"), QStringLiteral("2 00000020 D0C0B0A0 04030201")}},
        {"old_equal_ff stands for a missing old part until it is disabled",
         "#pragma enable old_equal_ff\r\n10: 0102\r\n20: 03 04\r\n#pragma disable old_equal_ff\r\n30: 05\r\n",
         {QStringLiteral("2 00000010 FFFF 0102"), QStringLiteral("3 00000020 03 04"), QStringLiteral("5 00000030 05")}},
        {"a backslash at a line's end continues it",
         "10: 0102\\\r\n 0304 \\  \r\n\r\n20: 05\\\n 06\r\n",
         {QStringLiteral("1 00000010 0102 0304"), QStringLiteral("4 00000020 05 06")}},
        {"Windows-1251 comments",
         "; \xE7\xE0\xEC\xE5\xED\xE0\r\n10: 01 02 ; \xB3\xBA\xBF\r\n",
         {QStringLiteral("2 00000010 01 02")}},
        {"leading zeros do not count as digits", "0000000000010: 01\r\n", {QStringLiteral("1 00000010 01")}},
        {"nothing but comments", "; only\r\n/* words */\r\n", {}},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(Writes(ReadVkp(c.text)), c.writes) << c.what;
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
    for (int p : {0x100, 0x101, 0x120, 0x150, 0x151, 0x152})
        patched[p] = static_cast<char>(p & 0xFF);
    patched.replace(0x200, 20, QByteArray(20, '\x7E'));
    RecordingHost host;
    const PatchLines lines = MakePatchLines(AsBytes(original), AsBytes(patched), PatchRange{0x100, 0x2FF}, false, host);
    std::string text;
    lines.AppendLines(0, lines.Count(), text);
    const VkpPatch patch
        = ReadVkp(VkpPatchHeader(QStringLiteral("R1A"), kRawImageBase) + QByteArray::fromStdString(text));
    ASSERT_EQ(static_cast<qsizetype>(patch.writes.size()), lines.Count());
    QByteArray applied = original;
    for (const VkpWrite& w : patch.writes) {
        const qsizetype position = w.address - 0x44140000;
        ASSERT_TRUE(w.hasOld);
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
    const char* quoted; // the line's text as the message quotes it
    const char* reason;
};

TEST(VkpReaderTest, BrokenLinesAreNamedWithTheirNumberTextAndFault)
{
    const std::vector<BrokenCase> cases{
        {"10: 01 02\r\n20: XX 01\r\n", 2, "20: XX 01", "placeholder"},
        {"10: 0102\r\n20: 01?? 0102\r\n", 2, "20: 01?? 0102", "placeholder"},
        {"10: \"text\" 01\r\n", 1, "10: \"text\" 01", "strings"},
        {"10: 0i123\r\n", 1, "10: 0i123", "0i, 0n"},
        {"10: 0n1010\r\n", 1, "10: 0n1010", "0i, 0n"},
        {"10: ABC\r\n", 1, "10: ABC", "odd number"},
        {"10: 0x123\r\n", 1, "10: 0x123", "odd number"},
        {"10: 0x0102030405\r\n", 1, "10: 0x0102030405", "at most 4 bytes"},
        {"10: GG 01\r\n", 1, "10: GG 01", "not hexadecimal"},
        {"10: 0x\r\n", 1, "10: 0x", "not hexadecimal"},
        {"10: 0xXXXX\r\n", 1, "10: 0xXXXX", "placeholder"},
        {"10: 010203 0102\r\n", 1, "10: 010203 0102", "old data is longer"},
        {"10: 01 0102\r\n", 1, "10: 01 0102", "old data is shorter"},
        {"10: 01 02 03\r\n", 1, "10: 01 02 03", "at most two parts"},
        {"10 01 02\r\n", 1, "10 01 02", "ADDRESS: NEW"},
        {"10:\r\n", 1, "10:", "ADDRESS: NEW"},
        {"\r\n: 01\r\n", 2, ": 01", "ADDRESS: NEW"},
        {"1G: 01\r\n", 1, "1G: 01", "address is no hexadecimal"},
        {"123456789: 01\r\n", 1, "123456789: 01", "more than 8"},
        {"+44140000 junk\r\n", 1, "+44140000 junk", "offset line"},
        {"+4414000G\r\n", 1, "+4414000G", "offset line"},
        {"-\r\n", 1, "-", "offset line"},
        {"#pragma enable\r\n", 1, "#pragma enable", "#pragma enable NAME"},
        {"#pragma switch old_equal_ff\r\n", 1, "#pragma switch old_equal_ff", "#pragma enable NAME"},
        {"#pragma enable fast_flash\r\n", 1, "#pragma enable fast_flash", "no flasher knows"},
        {"10: 01\r\n/* open\r\n20: 02\r\n", 2, "/* open", "never closed"},
        {"10: 01 \\ 02\r\n", 1, "10: 01 \\ 02", "backslash"},
        {"; \xE7\xE0\r\n10: 0\xE7\r\n", 2, "10: 0\xD0\xB7", "not hexadecimal"},
    };
    for (const BrokenCase& c : cases) {
        const QString error = ErrorOf(c.text);
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(error.startsWith(
            QStringLiteral("The patch cannot be read: line %1, \"%2\": ").arg(c.line).arg(QString::fromUtf8(c.quoted))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST(VkpReaderTest, AGiantLineIsReadWithoutTrouble)
{
    // A single line of 100,000 bytes: nothing is limited but by the file itself.
    const QByteArray data = QByteArray(100000, '\x5A').toHex();
    const VkpPatch patch = ReadVkp("0: " + data + " " + data + "\r\n");
    ASSERT_EQ(patch.writes.size(), 1u);
    EXPECT_EQ(patch.writes[0].length, 100000u);
}

class VkpApplyTest : public ::testing::Test {
protected:
    QByteArray firmware = QByteArray(0x3000, '\x11');
    static constexpr std::uint32_t kBase = 0x44140000;

    VkpApplication Apply(const QByteArray& text) { return ApplyVkp(ReadVkp(text), AsBytes(firmware), kBase); }
    QByteArray Result(const VkpApplication& a)
    {
        const std::vector<std::uint8_t> bytes = a.firmware.Materialize();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
};

TEST_F(VkpApplyTest, AddressesArePhoneAddressesAndLinesApplyInOrder)
{
    // The second line's old part is what the first one wrote; a line across a page edge.
    const VkpApplication a = Apply(
        "+44140000\r\n0FFE: 11111111 AABBCCDD\r\n0FFF: BBCC 0102\r\n-10\r\n"
        "44142010: 11 22\r\n");
    EXPECT_EQ(a.mismatchedLines, 0);
    EXPECT_FALSE(a.alreadyHeld);
    QByteArray expected = firmware;
    expected.replace(0xFFE, 4, QByteArray::fromHex("AA0102DD"));
    expected[0x2000] = '\x22';
    EXPECT_EQ(Result(a), expected);
    EXPECT_EQ(a.firmware.ChangedSpans(), (std::vector<ByteSpan>{{0xFFE, 4}, {0x2000, 1}}));
    // The loaded firmware is not touched.
    EXPECT_EQ(firmware, QByteArray(0x3000, '\x11'));
}

TEST_F(VkpApplyTest, MismatchesAreCountedAndTheFirstFiveNamed)
{
    QByteArray text = "+44140000\r\n#pragma enable old_equal_ff\r\n";
    for (int i = 0; i < 7; ++i)
        text += QByteArray::number(0x100 + i * 16, 16) + ": 22\r\n"; // FF expected, 11 found
    text += "#pragma disable old_equal_ff\r\n200: 11 33\r\n300: 44\r\n";
    const VkpApplication a = Apply(text);
    EXPECT_EQ(a.mismatchedLines, 7);
    ASSERT_EQ(a.mismatches.size(), 5u);
    EXPECT_EQ(a.mismatches[0].line, 3);
    EXPECT_EQ(a.mismatches[0].address, 0x44140100);
    EXPECT_EQ(a.mismatches[0].expected, QByteArray("\xFF"));
    EXPECT_EQ(a.mismatches[0].found, QByteArray("\x11"));
    EXPECT_EQ(Result(a)[0x300], '\x44');
}

TEST_F(VkpApplyTest, APatchTheFirmwareHoldsAlreadySaysSo)
{
    EXPECT_TRUE(Apply("+44140000\r\n10: 11 11\r\n20: 1111\r\n").alreadyHeld);
    EXPECT_FALSE(Apply("+44140000\r\n10: 11 12\r\n").alreadyHeld);
    EXPECT_FALSE(Apply("; nothing\r\n").alreadyHeld);
}

TEST_F(VkpApplyTest, ALineOutsideTheFirmwareIsAnError)
{
    for (const QByteArray& text :
         {QByteArray("+44140000\r\n2FFF: 11 22\r\n3000: 11 22\r\n"), QByteArray("+44140000\r\n2FFF: 1111 2222\r\n"),
          QByteArray("3: 11 22\r\n"), QByteArray("-10\r\n44140008: 11 22\r\n")}) {
        try {
            Apply(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const GlyphError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Line "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("writes outside the firmware"))) << text.toStdString();
        }
    }
}

} // namespace
} // namespace glyphsmith::test
