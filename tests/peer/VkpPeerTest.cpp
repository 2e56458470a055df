// The VKP reader against an independent one: @sie-js/vkp, the parser of a set of flashing
// tools (tests/peer, installed by scripts/setup.sh). Both read the same random patches; a
// patch the peer reads must give the same byte map here, and one it refuses must be refused
// here, naming the line the peer names.
#include "../TestFolders.h"
#include "PatchGrammar.h"
#include "PeerReader.h"
#include "core/base/Error.h"
#include "core/base/HexText.h"
#include "core/formats/VkpApply.h"
#include "core/formats/VkpReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <iostream>

namespace glyphsmith::test {
namespace {

constexpr int kPatches = 24000;
constexpr std::uint32_t kSeed = 20240521;
// Addresses past this are "far" on both sides: the peer's numbers are no longer exact there.
constexpr std::int64_t kFar = std::int64_t(1) << 52;

QJsonValue AddressValue(std::int64_t address)
{
    return address > kFar || address < -kFar ? QJsonValue(QStringLiteral("far")) : QJsonValue(qint64(address));
}

QJsonValue Hex(const std::uint8_t* bytes, std::size_t length)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length)).toHex().toUpper());
}

// What this program reads, in the form the peer's script prints.
QJsonObject ReadHere(const QByteArray& text)
{
    QJsonObject out;
    try {
        const VkpPatch patch = ReadVkp(text);
        QJsonArray writes;
        bool far = false;
        for (const VkpWrite& w : patch.writes) {
            writes.append(QJsonArray{qint64(w.line), AddressValue(w.address),
                                     w.hasOld ? Hex(patch.OldBytes(w), w.oldLength) : QJsonValue(),
                                     Hex(patch.NewBytes(w), w.length)});
            far = far || AddressValue(w.address).isString();
        }
        QJsonArray overlaps;
        for (const VkpOverlap& o : FindOverlaps(patch))
            overlaps.append(QJsonArray{qint64(o.line), qint64(o.address), qint64(o.earlierLine)});
        QJsonArray warnings;
        for (const VkpWarning& w : patch.warnings)
            warnings.append(qint64(w.line));
        out[QStringLiteral("valid")] = true;
        out[QStringLiteral("writes")] = writes;
        out[QStringLiteral("overlaps")] = far ? QJsonValue() : QJsonValue(overlaps);
        out[QStringLiteral("unclosed")] = warnings;
    } catch (const GlyphError& e) {
        out[QStringLiteral("valid")] = false;
        out[QStringLiteral("error")] = e.message();
    }
    return out;
}

// The peer's result, brought to the same form: the lines of its warnings about comments left
// open, and only the first error, the one this reader stops at.
QJsonObject Comparable(const QJsonObject& peer)
{
    QJsonObject out;
    out[QStringLiteral("valid")] = peer.value(QStringLiteral("valid"));
    if (!peer.value(QStringLiteral("valid")).toBool()) {
        out[QStringLiteral("line")] = peer.value(QStringLiteral("errors")).toArray().at(0).toArray().at(0);
        return out;
    }
    QJsonArray unclosed;
    for (const QJsonValue& w : peer.value(QStringLiteral("warnings")).toArray())
        if (w.toArray().at(1).toString().startsWith(QLatin1String("Unfinished multiline comment")))
            unclosed.append(w.toArray().at(0));
    out[QStringLiteral("writes")] = peer.value(QStringLiteral("writes"));
    out[QStringLiteral("overlaps")] = peer.value(QStringLiteral("overlaps"));
    out[QStringLiteral("unclosed")] = unclosed;
    return out;
}

// This program's result in the comparable form: a refusal is the line its message names.
QJsonObject Comparable(const QJsonObject& here, bool keepMessage)
{
    if (here.value(QStringLiteral("valid")).toBool())
        return here;
    static const QRegularExpression line(QStringLiteral("^The patch cannot be read: line (\\d+), \".*\": .+$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QString message = here.value(QStringLiteral("error")).toString();
    const QRegularExpressionMatch m = line.match(message);
    QJsonObject out{{QStringLiteral("valid"), false},
                    {QStringLiteral("line"), m.hasMatch() ? QJsonValue(m.captured(1).toInt()) : QJsonValue(message)}};
    if (keepMessage)
        out[QStringLiteral("message")] = message;
    return out;
}

QString Shown(const QByteArray& text)
{
    QString out;
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        out += b == '\n' ? QStringLiteral("\\n\n")
                         : (b < 0x20 || b >= 0x7F ? QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'))
                                                  : QString(QLatin1Char(c)));
    }
    return out;
}

TEST(VkpPeerTest, EveryPatchReadsAsThePeerReadsIt)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the peer parser is a node package installed for the build machine (tests/peer); the reader "
                    "it checks is the same code in the Linux build, whose tests run it";
#endif
    PatchGrammar grammar(kSeed);
    QList<QByteArray> patches;
    for (int k = 0; k < kPatches; ++k) {
        const QByteArray patch = grammar.Patch();
        patches.append(k % 2 ? grammar.Mutate(patch) : patch);
    }
    const QList<QJsonObject> peer = ReadWithPeer(patches);
    ASSERT_EQ(peer.size(), patches.size());

    int disagreements = 0;
    int valid = 0;
    for (qsizetype k = 0; k < patches.size(); ++k) {
        const QJsonObject theirs = Comparable(peer[k]);
        const QJsonObject ours = ReadHere(patches[k]);
        valid += theirs.value(QStringLiteral("valid")).toBool();
        if (Comparable(ours, false) == theirs)
            continue;
        if (++disagreements <= 10)
            ADD_FAILURE() << "patch " << k << ":\n"
                          << Shown(patches[k]).toStdString()
                          << "\npeer: " << QJsonDocument(peer[k]).toJson(QJsonDocument::Compact).toStdString()
                          << "\nhere: "
                          << QJsonDocument(Comparable(ours, true)).toJson(QJsonDocument::Compact).toStdString();
    }
    std::cout << patches.size() << " patches, " << valid << " valid for the peer, " << disagreements
              << " read otherwise here\n";
    EXPECT_EQ(disagreements, 0);
    // Both kinds of patch are well represented, or the comparison says little.
    EXPECT_GT(valid, kPatches / 4);
    EXPECT_GT(kPatches - valid, kPatches / 4);
}

} // namespace
} // namespace glyphsmith::test
