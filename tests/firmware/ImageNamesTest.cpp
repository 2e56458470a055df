#include "../Fixtures.h"
#include "../TestHost.h"
#include "core/base/Error.h"
#include "core/firmware/ImageNames.h"

#include <gtest/gtest.h>
#include <random>

namespace glyphsmith::test {
namespace {

QByteArray Records(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& records)
{
    QByteArray a(static_cast<qsizetype>(records.size()) * 8, '\0');
    for (std::size_t k = 0; k < records.size(); ++k) {
        WriteLe32(a, qsizetype(k) * 8, records[k].first);
        WriteLe32(a, qsizetype(k) * 8 + 4, records[k].second);
    }
    return a;
}

// The search exactly as the names step describes it: every position, the shape test,
// then the content test.
std::int64_t LiteralSearch(const QByteArray& fw, const TKnownIdsMap& known, const QSet<QString>& ids)
{
    const auto* d = reinterpret_cast<const std::uint8_t*>(fw.constData());
    const auto hex = [](std::uint32_t v, int digits) {
        return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    };
    const auto le32 = [d](std::int64_t p) {
        return std::uint32_t(d[p]) | std::uint32_t(d[p + 1]) << 8 | std::uint32_t(d[p + 2]) << 16
               | std::uint32_t(d[p + 3]) << 24;
    };
    for (std::int64_t p = 0; p + 40 < fw.size(); ++p) {
        bool shape = true;
        for (int k : {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29})
            shape = shape && d[p + k] != 0;
        for (int k : {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27})
            shape = shape && d[p + k] == 0;
        if (!shape)
            continue;
        bool content = true;
        for (int k = 0; k < 3 && content; ++k)
            content = known.contains(hex(le32(p + 8 * k), 6)) && ids.contains(hex(le32(p + 8 * k + 4), 4));
        if (content)
            return p;
    }
    return -1;
}

TEST(NamesFileTest, ElementsBelowTheRootWithANonBlankKnownIdMapTheirHash)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("IconsHash.xml"), R"(<?xml version="1.0"?>
<Root KnownID="ROOT" Hash="000001">
  <Icon KnownID="FIRST" Hash="00AB01"/>
  <Group><Deeper><Icon KnownID="DEEP" Hash="00AB02">text is not read</Icon></Deeper></Group>
  <Icon KnownID="   " Hash="00AB03"/>
  <Icon KnownID="NO_HASH"/>
  <Icon KnownID="OLD" Hash="00AB04"/>
  <Other KnownID=" NEW " Hash="00AB04"/>
</Root>)");
    const TKnownIdsMap known = ReadNamesFile(path);
    EXPECT_EQ(known.size(), 3);
    EXPECT_EQ(known.value(QStringLiteral("00AB01")), QStringLiteral("FIRST"));
    EXPECT_EQ(known.value(QStringLiteral("00AB02")), QStringLiteral("DEEP"));
    EXPECT_EQ(known.value(QStringLiteral("00AB04")), QStringLiteral(" NEW ")); // as written, later wins
    EXPECT_FALSE(known.contains(QStringLiteral("000001")));
    EXPECT_FALSE(known.contains(QStringLiteral("00AB03")));
}

TEST(NamesFileTest, UnreadableOrMalformedFilesRaiseAClearError)
{
    QTemporaryDir dir;
    EXPECT_THROW(ReadNamesFile(dir.filePath(QStringLiteral("missing.xml"))), GlyphError);
    for (const char* text : {"<Root><Icon KnownID=\"A\" Hash=\"00AB01\"></Root>", "not xml at all", "",
                             "<Root><Icon KnownID=\"A\" Hash=\"00AB01\"/></Root><Second/>"}) {
        const QString path = WriteFile(dir, QStringLiteral("bad.xml"), text);
        try {
            ReadNamesFile(path);
            ADD_FAILURE() << text;
        } catch (const GlyphError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("bad.xml"))) << e.message().toStdString();
        }
    }
}

TEST(NamesSearchTest, MatchesTheLiteralSearchOnRecordShapedNoise)
{
    // Buffers full of words with two zero high bytes make many shape candidates; a small
    // known set lets some of them pass the content test too.
    std::mt19937 random(7);
    TKnownIdsMap known;
    QSet<QString> ids;
    for (std::uint32_t v = 0x0101; v < 0x0108; ++v) {
        known.insert(QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper(), QStringLiteral("N"));
        ids.insert(QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper());
    }
    for (int round = 0; round < 300; ++round) {
        QByteArray fw(static_cast<qsizetype>(40 + random() % 700), '\0');
        for (qsizetype p = 0; p + 4 <= fw.size(); p += 4) {
            const auto r = static_cast<unsigned>(random() % 10);
            const auto word = static_cast<std::uint32_t>(r < 6 ? 0x0101 + random() % 8 : r < 8 ? random() : 0);
            WriteLe32(fw, p, word);
        }
        if (random() % 2)
            fw = fw.mid(static_cast<qsizetype>(random() % 4)); // every alignment
        const std::int64_t literal = LiteralSearch(fw, known, ids);
        EXPECT_EQ(FindNamesTable(AsBytes(fw), known, ids), literal) << "round " << round;
        // Reporting progress, the search goes in shorter runs.
        EXPECT_EQ(FindNamesTable(AsBytes(fw), known, ids, [](int) {}), literal) << "round " << round;
    }
}

struct NamesFixture {
    QByteArray firmware;
    QStringList originals;
    QTemporaryDir dir;
    QString namesFile;
};

// 120 pictures with ids 0x1111.., of which the first 100 have a known hash in the names
// table, behind a look-alike run whose ids name no picture.
void Build(NamesFixture& f, bool withUnknownFirstRecord = false)
{
    QByteArray xml = "<IconsHash>";
    std::vector<std::pair<std::uint32_t, std::uint32_t>> table;
    if (withUnknownFirstRecord)
        table.emplace_back(0x7777, 0x1111);
    for (std::uint32_t i = 0; i < 120; ++i) {
        f.originals.append(QStringLiteral("%1").arg(0x1111 + i, 0, 16).toUpper());
        const std::uint32_t hash = 0x2101 + i;
        table.emplace_back(hash, 0x1111 + i);
        if (i < 100)
            xml += "<Icon KnownID=\"NAME_" + QByteArray::number(i) + "\" Hash=\""
                   + QStringLiteral("%1").arg(hash, 6, 16, QLatin1Char('0')).toUpper().toLatin1() + "\"/>";
    }
    xml += "</IconsHash>";
    f.namesFile = WriteFile(f.dir, QStringLiteral("IconsHash.xml"), xml);
    // A record of another shape ends the table.
    table.emplace_back(0xFFFFFFFF, 0xFFFFFFFF);
    const QByteArray decoy = Records({{0x2101, 0x0F0F}, {0x2102, 0x0E0E}, {0x2103, 0x0D0D}, {0x2104, 0x0C0C}});
    f.firmware = QByteArray(1000, '\x33') + decoy + QByteArray(8, '\x44') + Records(table) + QByteArray(100, '\x55');
}

TEST(NamesSearchTest, FindsTheTableBehindALookAlikeAndWalksItToItsEnd)
{
    NamesFixture f;
    Build(f, true);
    RecordingHost host;
    const auto result = BuildNamesTable(AsBytes(f.firmware), f.originals, f.namesFile, host);
    ASSERT_TRUE(result);
    // The table's first record has an unknown hash: the search starts one record later.
    EXPECT_EQ(result->start, 1000 + 32 + 8 + 8);
    EXPECT_EQ(result->names.size(), 100);
    EXPECT_EQ(result->names.value(QStringLiteral("1112")), QStringLiteral("NAME_1"));
    EXPECT_EQ(host.log,
              (QStringList{QStringLiteral("Building names table... ok"), QStringLiteral("Loading names file... ok"),
                           QStringLiteral("Searching for names table... ok"), QStringLiteral("Offset: $000418"),
                           QStringLiteral("Loaded 100 icon names, not found 20 names")}));
}

TEST(NamesSearchTest, ProgressRisesInWholePercentages)
{
    NamesFixture f;
    Build(f);
    f.firmware = QByteArray(300000, '\x33') + f.firmware;
    RecordingHost host;
    ASSERT_TRUE(BuildNamesTable(AsBytes(f.firmware), f.originals, f.namesFile, host));
    EXPECT_GT(host.progress.size(), 90u);
    // Progress moves in whole, rising percentages and never more than 101 times.
    EXPECT_LE(host.progress.size(), 102u);
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
}

TEST(NamesSearchTest, IdsBelow0x1000FindTheirNames)
{
    QTemporaryDir dir;
    const QString names = WriteFile(dir, QStringLiteral("n.xml"),
                                    "<R><I KnownID=\"A\" Hash=\"000A0A\"/><I KnownID=\"B\" Hash=\"000B0B\"/>"
                                    "<I KnownID=\"C\" Hash=\"000C0C\"/></R>");
    const QStringList originals{QStringLiteral("123"), QStringLiteral("F0F"), QStringLiteral("1010")};
    // The shape test also looks at the hash and the id's low bytes of a fourth record.
    const QByteArray fw = QByteArray(64, '\x01')
                          + Records({{0x0A0A, 0x0123}, {0x0B0B, 0x0F0F}, {0x0C0C, 0x1010}, {0x0D0D, 0x0E0E}})
                          + QByteArray(8, '\x01') + QByteArray(64, '\x02');
    RecordingHost host;
    const auto result = BuildNamesTable(AsBytes(fw), originals, names, host);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->found, 3);
    EXPECT_EQ(ReadableName(result->names, QStringLiteral("123")), QStringLiteral("A"));
    EXPECT_EQ(ReadableName(result->names, QStringLiteral("F0F")), QStringLiteral("B"));
}

TEST(NamesSearchTest, ANotFoundTableLogsFailed)
{
    NamesFixture f;
    Build(f);
    RecordingHost host;
    EXPECT_FALSE(BuildNamesTable(AsBytes(f.firmware.left(40)), f.originals, f.namesFile, host));
    EXPECT_EQ(host.log.last(), QStringLiteral("Searching for names table... failed!"));
}

} // namespace
} // namespace glyphsmith::test
