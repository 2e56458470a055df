/*
 * Compares an original buffer with a patched one and checks the patch lines that result, each
 * holding a position, the old bytes and the new bytes in hex. MakePatchLines works from the
 * differences, while RestoreLines repeats the firmware's own bytes on both sides; both give their
 * text for any run of lines through AppendLines. The headers that precede such lines are compared
 * byte by byte, because their code page and line ends are part of the format.
 */
#include "../Fixtures.h"
#include "../TestHost.h"
#include "core/base/ProgramFiles.h"
#include "core/formats/PatchLines.h"
#include "core/formats/VkpFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace glyphsmith::test {
namespace {

// Line gives a line without its CR LF; only AppendLines adds that, so the expected texts here have
// no line ends.
QStringList Lines(const PatchLines& lines)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.Count(); ++i)
        out.append(QString::fromLatin1(lines.Line(i)));
    return out;
}

// Both ends of the range are included: 0x123FF is the last byte of the 0x12400-byte buffer. With
// all set, unchanged bytes are listed too.
struct LinesCase {
    const char* what;
    std::vector<std::pair<qsizetype, char>> changes; // position, new byte
    bool all;
    QStringList expected;
    PatchRange range{0x12300, 0x123FF};
};

TEST(PatchLinesTest, RunsOfChangedBytesBecomeLinesOfAtMostSixteen)
{
    QByteArray original(0x12400, '\x0A');
    // The run covers 0x12310 to 0x12320, one byte more than a line holds, so a second line starts
    // at 0x12320.
    std::vector<std::pair<qsizetype, char>> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back({0x12310 + i, '\x01'});
    // A single unchanged byte, as at 0x12351, is enough to split a run in two. In the case outside
    // the range, 0x122FF lies just before its first byte, and 0x123FF is given the 0x0A it already
    // holds, so neither makes a line. In the slice case the range starts at 0x100, so its first 64
    // KiB end with 0x100FF, the last byte of the run.
    const std::vector<LinesCase> cases{
        {"one byte", {{0x12345, '\xFF'}}, false, {QStringLiteral("00012345: 0A FF")}},
        {"seventeen bytes",
         seventeen,
         false,
         {QStringLiteral("00012310: 0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A 01010101010101010101010101010101"),
          QStringLiteral("00012320: 0A 01")}},
        {"two runs one byte apart",
         {{0x12350, '\x01'}, {0x12352, '\x02'}},
         false,
         {QStringLiteral("00012350: 0A 01"), QStringLiteral("00012352: 0A 02")}},
        {"a run ending on the last byte",
         {{0x123FE, '\x01'}, {0x123FF, '\x02'}},
         false,
         {QStringLiteral("000123FE: 0A0A 0102")}},
        {"outside the range", {{0x122FF, '\x01'}, {0x12400 - 1 + 0, '\x0A'}}, false, {}},
        {"nothing changed", {}, false, {}},
        // The range is compared in slices of 64 KiB, and those without changes are skipped.
        {"a run ending where a slice ends",
         {{0x100FE, '\x01'}, {0x100FF, '\x02'}},
         false,
         {QStringLiteral("000100FE: 0A0A 0102")},
         {0x100, 0x123FF}},
    };
    for (const LinesCase& c : cases) {
        QByteArray patched = original;
        for (const auto& [pos, value] : c.changes)
            patched[pos] = value;
        RecordingHost host;
        const PatchLines lines = MakePatchLines(AsBytes(original), AsBytes(patched), c.range, c.all, host);
        EXPECT_EQ(Lines(lines), c.expected) << c.what;
        // Progress must end at 100 even when no line was made.
        EXPECT_EQ(host.progress.back(), 100) << c.what;
    }
}

TEST(PatchLinesTest, AllPositionsListTheWholeRangeInSixteens)
{
    QByteArray original(0x200, '\x0A');
    QByteArray patched = original;
    // 'X' is 0x58 and lands as the sixth new byte of the first line. The range has 40 bytes, so
    // the lines hold 16, 16 and 8.
    patched[0x105] = 'X';
    RecordingHost host;
    const PatchLines lines = MakePatchLines(AsBytes(original), AsBytes(patched), {0x100, 0x127}, true, host);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Line(0), QByteArray("00000100: 0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A 0A0A0A0A0A580A0A0A0A0A0A0A0A0A0A"));
    EXPECT_EQ(lines.Line(2), QByteArray("00000120: 0A0A0A0A0A0A0A0A 0A0A0A0A0A0A0A0A"));
    std::string text;
    lines.AppendLines(0, lines.Count(), text);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(PatchLinesTest, RestoreLinesCoverTheRangeWithOldAndNewAlike)
{
    QByteArray firmware(0x200, '\0');
    // The step of 7 gives neighbouring bytes different values, so a line taken from a wrong
    // position would show.
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<char>(i * 7);
    // Forty bytes give lines of 16, 16 and 8 at T, T + 16 and T + 32.
    const RestoreLines restore(AsBytes(firmware), {0x40, 0x67});
    ASSERT_EQ(restore.Count(), 3);
    std::string text;
    restore.AppendLines(0, 3, text);
    const QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].isEmpty()); // the text ends with the short line's CR LF
    EXPECT_TRUE(lines[1].startsWith("00000050: "));
    // The split is at LF only, so each piece keeps its CR.
    EXPECT_EQ(lines[2], "00000060: " + firmware.mid(0x60, 8).toHex().toUpper() + " "
                            + firmware.mid(0x60, 8).toHex().toUpper() + "\r");
    // Any run of them is the same text as the whole, cut at line ends.
    std::string middle;
    restore.AppendLines(1, 2, middle);
    EXPECT_EQ(QByteArray::fromStdString(middle), lines[1] + "\n");
    // A range of a whole number of lines ends with a full line.
    EXPECT_EQ(RestoreLines(AsBytes(firmware), {0x40, 0x5F}).Count(), 2);
}

TEST(VkpFileTest, HeadersAreExactBytes)
{
    const QByteArray header = VkpPatchHeader(QStringLiteral("X100_R1AA001"), 0x44140000);
    const QList<QByteArray> lines = header.split('\n');
    ASSERT_EQ(lines.size(), 16); // fifteen lines, each ended by CR LF
    EXPECT_EQ(lines[0], ";X100_R1AA001\r");
    EXPECT_EQ(lines[1], ";replace system graphics of db2020 phones\r");
    EXPECT_EQ(lines[2], ";" + QByteArray(45, '-') + "\r");
    EXPECT_EQ(lines[4], ";Glyphsmith " + ProgramVersion().toLatin1() + "\r");
    // Windows-1251: "замена ..." and "заміна ... зґенерований".
    EXPECT_EQ(lines[6].left(7), QByteArray::fromHex("3BE7E0ECE5EDE0"));
    EXPECT_EQ(lines[10].left(5), QByteArray::fromHex("3BE7E0ECB3"));
    EXPECT_TRUE(lines[11].contains(QByteArray::fromHex("E7B4E5EDE5F0")));
    EXPECT_EQ(lines[14], "+44140000\r");
    EXPECT_TRUE(lines[15].isEmpty());
    EXPECT_FALSE(header.startsWith("\xEF\xBB\xBF"));

    // An empty version still leaves its ";" line, so the lines after it keep their places. This
    // header has fourteen lines, one fewer than the other.
    const QList<QByteArray> restore = RestorePatchHeader(QString(), 0x44140000).split('\n');
    ASSERT_EQ(restore.size(), 15);
    EXPECT_EQ(restore[0], ";\r");
    EXPECT_EQ(restore[1], ";restore original graphics of db2020 phones\r");
    EXPECT_EQ(restore[2], ";automatically generated by\r");
    EXPECT_EQ(restore[13], "+44140000\r");

    // Another image base is the offset line, so the buffer positions address the flash.
    EXPECT_TRUE(VkpPatchHeader(QString(), 0x45140000).endsWith("\r\n+45140000\r\n"));
    EXPECT_TRUE(RestorePatchHeader(QString(), 0xA0000).endsWith("\r\n+000A0000\r\n"));
}

TEST(VkpFileTest, TheVersionLineIsInTheHeadersCodePage)
{
    // "Версия 1" in Windows-1251; a character it cannot hold becomes "?".
    EXPECT_TRUE(VkpPatchHeader(QStringLiteral("Версия 1 日"), 0x44140000)
                    .startsWith(";" + QByteArray::fromHex("C2E5F0F1E8FF") + " 1 ?\r\n"));
}

TEST(VkpFileTest, AVersionCannotAddLinesToAPatch)
{
    // Both line-end characters are dropped and the rest runs on behind the ";". Kept, they would
    // make the text after them an offset line and a patch line of their own.
    const QByteArray header = VkpPatchHeader(QStringLiteral("evil\r\n+00000000\n00000000: 00 FF"), 0x44140000);
    EXPECT_EQ(header.count('\n'), 15);
    EXPECT_TRUE(header.startsWith(";evil+00000000"));
}

} // namespace
} // namespace glyphsmith::test
