#include "DemoFirmware.h"

#include "DemoLayout.h"

#include "core/base/CheckedSaveFile.h"
#include "core/base/Error.h"
#include "core/base/SystemFiles.h"
#include "core/base/Translation.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/Inflate.h"
#include "core/firmware/BabeContainer.h"
#include "core/firmware/FirmwareBuffer.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace glyphsmith::demo {

namespace {

constexpr std::array kSizes{std::pair{16, 16},  std::pair{18, 18}, std::pair{24, 24},   std::pair{32, 32},
                            std::pair{40, 40},  std::pair{48, 48}, std::pair{56, 56},   std::pair{64, 64},
                            std::pair{76, 76},  std::pair{96, 96}, std::pair{128, 128}, std::pair{176, 24},
                            std::pair{176, 32}, std::pair{24, 16}, std::pair{60, 44},   std::pair{176, 176},
                            std::pair{32, 24},  std::pair{120, 90}};
// Small icons are far more common than large ones.
constexpr std::array kSizeWeights{10, 8, 12, 14, 9, 9, 5, 6, 3, 3, 2, 2, 2, 6, 3, 1, 4, 2};

std::pair<int, int> PickSize(Random& random, bool blackWhite)
{
    int total = 0;
    for (int w : kSizeWeights)
        total += w;
    int r = random.Below(total);
    std::size_t i = 0;
    while (r >= kSizeWeights[i])
        r -= kSizeWeights[i++];
    auto size = kSizes[i];
    if (blackWhite) // one byte each for width and height
        size = {std::min(size.first, 96), std::min(size.second, 96)};
    return size;
}

TImageKind PickKind(Random& random)
{
    const int r = random.Below(100);
    if (r < 40)
        return TImageKind::ikPacked;
    if (r < 82)
        return TImageKind::ikPng;
    if (r < 95)
        return TImageKind::ikBlackWhite;
    return TImageKind::ikUnknown;
}

constexpr std::array kAreas{"DESKTOP", "MESSAGING", "CALL",  "CAMERA",   "MEDIA",     "SETTINGS", "STATUS",
                            "BATTERY", "SIGNAL",    "ALARM", "CALENDAR", "CONTACTS",  "GAMES",    "MUSIC",
                            "RADIO",   "BLUETOOTH", "WAP",   "JAVA",     "ORGANIZER", "PHONEBOOK"};
constexpr std::array kObjects{"ICN",       "SMALL_ICN", "LARGE_ICN", "TAB_ICN",   "SELECTED_ICN", "BACKGROUND",
                              "INDICATOR", "LIST_ICN",  "SOFTKEY",   "TITLE_ICN", "ANIM_FRAME",   "NOTIFICATION"};

// The entry bytes of one picture and its data length.
std::pair<QByteArray, std::int32_t> MakeEntry(const DemoPicture& p, std::uint64_t artSeed, Random& random)
{
    const bool blackWhite = p.kind == TImageKind::ikBlackWhite;
    if (p.kind == TImageKind::ikUnknown) {
        QByteArray data(40, '\0');
        for (char& byte : data)
            byte = static_cast<char>(random.Next());
        return {HeadedEntry(p.width, p.height, 0x41, data), 40};
    }
    const PngPicture drawn = DrawDemoPicture(artSeed, p.width, p.height, blackWhite);
    if (blackWhite) {
        const std::int32_t bytes = (p.width * p.height + 7) / 8;
        QByteArray bits(bytes, '\0');
        for (int n = 0; n < p.width * p.height; ++n)
            if ((drawn.Pixel(n % p.width, n / p.width) & 0xFFFFFF) == 0)
                bits[n / 8] = static_cast<char>(bits[n / 8] | (1 << (n % 8)));
        return {BlackWhiteEntry(p.width, p.height, bits), bytes};
    }
    const QByteArray entry = ColourEntry(drawn, p.kind);
    return {entry, static_cast<std::int32_t>(entry.size() - kEntryHeaderSize)};
}

std::uint32_t UniqueHash(Random& random, std::set<std::uint32_t>& used)
{
    for (;;) {
        const std::uint32_t hash = random.NonZeroByte() | (std::uint32_t(random.NonZeroByte()) << 8);
        if (!used.count(hash)) {
            used.insert(hash);
            return hash;
        }
    }
}

QString Hash6(std::uint32_t hash) { return QStringLiteral("%1").arg(hash, 6, 16, QLatin1Char('0')).toUpper(); }

QByteArray NamesXml(const std::map<std::uint32_t, QString>& knownByHash, std::uint32_t overriddenHash)
{
    QByteArray xml
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IconsHash Version=\"1\" KnownID=\"root is not read\">\n";
    xml += "  <Group Name=\"Ignored entries\">\n";
    xml += "    <Icon KnownID=\"   \" Hash=\"000101\"/>\n";
    xml += "    <Icon KnownID=\"NO_HASH_ICN\"/>\n";
    xml += "    <Icon KnownID=\"OLD_NAME_REPLACED_BELOW\" Hash=\"" + Hash6(overriddenHash).toLatin1() + "\"/>\n";
    xml += "  </Group>\n  <Group Name=\"Known icons\">\n";
    int n = 0;
    for (const auto& [hash, name] : knownByHash) {
        // Some entries sit deeper, as in hand-kept files.
        const bool nested = (n++ % 17) == 0;
        if (nested)
            xml += "    <Section>\n  ";
        xml += "    <Icon KnownID=\"" + name.toUtf8() + "\" Hash=\"" + Hash6(hash).toLatin1() + "\"/>\n";
        if (nested)
            xml += "    </Section>\n";
    }
    xml += "  </Group>\n</IconsHash>\n";
    return xml;
}

} // namespace

DemoFirmware BuildDemoFirmware(const DemoOptions& options)
{
    Random random(options.seed);
    DemoFirmware fw;
    const int count = options.pictureCount;

    // Pictures: ids, kinds, sizes, shared entries and shared ids. Pictures of one id have one
    // readable name, so with a names seed the ids follow the places too: each is drawn from
    // that seed, place by place, after the draw from the main seed that leaves the rest of
    // the demo as it is.
    const auto drawId = [&fw](Random& from, int i, std::set<std::uint32_t>& drawn) {
        if (i > 4 && from.Below(100) < 3) // the same id as an earlier picture, with an entry of its own
            return fw.pictures[static_cast<std::size_t>(from.Below(i))].id;
        std::uint32_t id;
        do {
            // A few ids below 0x1000, as old firmware has them.
            id = from.Below(100) < 3 ? std::uint32_t(0x0101 + from.Below(0x0E00)) | 0x0001
                                     : std::uint32_t(0x1000 + from.Below(0xF000));
        } while (drawn.count(id) || (id & 0xFF) == 0);
        drawn.insert(id);
        return static_cast<std::uint16_t>(id);
    };
    std::set<std::uint32_t> drawnIds, namesSeedIds;
    std::set<std::uint32_t>& usedIds = options.namesSeed == 0 ? drawnIds : namesSeedIds;
    Random idsOfPlaces(options.namesSeed ^ 0x1D5);
    for (int i = 0; i < count; ++i) {
        DemoPicture p;
        p.id = drawId(random, i, drawnIds);
        if (options.namesSeed != 0)
            p.id = drawId(idsOfPlaces, i, namesSeedIds);
        p.kind = PickKind(random);
        std::tie(p.width, p.height) = PickSize(random, p.kind == TImageKind::ikBlackWhite);
        if (i > 2 && random.Below(100) < 3) {
            const int target = random.Below(i);
            const DemoPicture& t = fw.pictures[static_cast<std::size_t>(target)];
            p.sharesEntryWith = t.sharesEntryWith >= 0 ? t.sharesEntryWith : target;
            p.kind = t.kind;
            p.width = t.width;
            p.height = t.height;
        }
        fw.pictures.push_back(p);
    }

    // Readable names for most ids; the rest stay unknown to the names file.
    std::map<std::uint16_t, QString> nameOfId;
    // The object is drawn before the area: the demo has always been made so.
    const auto drawName = [](Random& from, int serial) {
        const auto object = QLatin1String(kObjects[static_cast<std::size_t>(from.Below(int(kObjects.size())))]);
        const auto area = QLatin1String(kAreas[static_cast<std::size_t>(from.Below(int(kAreas.size())))]);
        return QStringLiteral("%1_%2_%3").arg(area, object).arg(serial);
    };
    if (options.namesSeed == 0) {
        int serial = 0;
        for (const DemoPicture& p : fw.pictures) {
            if (nameOfId.count(p.id) || random.Below(100) < 8)
                continue;
            nameOfId[p.id] = drawName(random, ++serial);
        }
    } else {
        // Every place draws alike, named or not, so that the places stay in step.
        Random names(options.namesSeed);
        for (int i = 0; i < count; ++i) {
            const bool known = names.Below(100) >= 8;
            const QString name = drawName(names, i + 1);
            const std::uint16_t id = fw.pictures[static_cast<std::size_t>(i)].id;
            if (known && !nameOfId.count(id))
                nameOfId[id] = name;
        }
    }
    for (DemoPicture& p : fw.pictures)
        if (auto it = nameOfId.find(p.id); it != nameOfId.end())
            p.readableName = it->second;

    // Entries.
    QByteArray area;
    for (int i = 0; i < count; ++i) {
        DemoPicture& p = fw.pictures[static_cast<std::size_t>(i)];
        if (p.sharesEntryWith >= 0) {
            const DemoPicture& owner = fw.pictures[static_cast<std::size_t>(p.sharesEntryWith)];
            p.offset = owner.offset;
            p.dataSize = owner.dataSize;
            p.artSeed = owner.artSeed;
            continue;
        }
        p.artSeed = options.seed * 7919 + std::uint64_t(i);
        const auto [entry, dataSize] = MakeEntry(p, p.artSeed, random);
        p.offset = static_cast<std::int32_t>(area.size());
        p.dataSize = dataSize;
        area += entry;
        while (area.size() % 4)
            area += '\0';
    }

    // Layout: code, the image table with the picture area behind it, more code, the
    // look-alike run and the names table near the end, and code again.
    const std::int64_t picBaseOffset = PicBaseOffsetFor(count);
    const std::int64_t namesBytes = 8 * std::int64_t(count + 8);
    // Room for code before the table, the look-alike run and the names table behind it.
    const std::int64_t minimum = 1024 + picBaseOffset + area.size() + 2048 + namesBytes + 1024;
    const std::int64_t size = std::max(options.firmwareSize, minimum) / 4 * 4;

    QByteArray raw(static_cast<qsizetype>(size), '\0');
    fw.tableStart = TableStartFor(size);
    fw.picBase = fw.tableStart + picBaseOffset;
    const std::int64_t areaEnd = fw.picBase + area.size();
    fw.namesTable = (size - namesBytes - std::min<std::int64_t>(8 * 1024, size / 64)) / 4 * 4;
    fw.decoyRun = (fw.namesTable - std::min<std::int64_t>(32 * 1024, (fw.namesTable - areaEnd) / 2)) / 4 * 4;
    LayOutImageTable(raw, fw.tableStart, area, fw.pictures, random);

    // Names table: one record per id, known names first so the search finds its start.
    std::set<std::uint32_t> usedHashes;
    std::map<std::uint32_t, QString> knownByHash;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records; // hash, id
    for (const auto& [id, name] : nameOfId) {
        const std::uint32_t hash = UniqueHash(random, usedHashes);
        knownByHash[hash] = name;
        records.emplace_back(hash, id);
    }
    for (std::uint32_t id : usedIds)
        if (!nameOfId.count(static_cast<std::uint16_t>(id)))
            records.emplace_back(UniqueHash(random, usedHashes), id);
    std::int64_t q = fw.namesTable;
    for (const auto& [hash, id] : records) {
        WriteLe32(raw, q, hash);
        WriteLe32(raw, q + 4, id);
        q += 8;
    }
    WriteLe32(raw, q, 0xFFFFFFFF); // a record of another shape ends the table
    WriteLe32(raw, q + 4, 0xFFFFFFFF);

    // The look-alike: known hashes with ids that name no picture, then an unknown hash.
    q = fw.decoyRun;
    for (int k = 0; k < 6; ++k) {
        std::uint32_t id;
        do
            id = 0x0101 + std::uint32_t(random.Below(0xFE00));
        while (usedIds.count(id) || (id & 0xFF) == 0 || (id >> 8) == 0);
        WriteLe32(raw, q, records[static_cast<std::size_t>(k) % records.size()].first);
        WriteLe32(raw, q + 4, id);
        q += 8;
    }
    WriteLe32(raw, q, 0xE59F0000);

    const std::uint32_t overridden = records.empty() ? 0x0101 : records.front().first;
    fw.namesXml = NamesXml(knownByHash, overridden);
    fw.raw = raw;
    return fw;
}

QByteArray WrapInBabe(const QByteArray& raw, std::uint32_t imageBase, std::int64_t blockSize)
{
    const std::int64_t numblocks = (raw.size() + blockSize - 1) / blockSize;
    QByteArray mbn(static_cast<qsizetype>(TBabeHeader::kSize + TBabeHeader::kBlockRecordSize * numblocks), '\0');
    mbn[0] = static_cast<char>(0xBA);
    mbn[1] = static_cast<char>(0xBE);
    mbn[2] = 0x03;
    mbn[3] = 0x04;
    WriteLe32(mbn, 16, 0x31);
    WriteLe32(mbn, 744, static_cast<std::uint32_t>(numblocks));
    for (std::int64_t k = 0; k < numblocks; ++k) {
        const std::int64_t record = TBabeHeader::kSize + TBabeHeader::kBlockRecordSize * k;
        WriteLe32(mbn, record, imageBase + static_cast<std::uint32_t>(k * blockSize));
        WriteLe32(mbn, record + 4,
                  static_cast<std::uint32_t>(std::min<std::int64_t>(blockSize, raw.size() - k * blockSize)));
    }
    for (std::int64_t k = 0; k < numblocks; ++k) {
        const std::int64_t length = std::min<std::int64_t>(blockSize, raw.size() - k * blockSize);
        QByteArray head(8, '\0');
        WriteLe32(head, 0, imageBase + static_cast<std::uint32_t>(k * blockSize));
        WriteLe32(head, 4, static_cast<std::uint32_t>(length));
        mbn += head;
        mbn += raw.mid(static_cast<qsizetype>(k * blockSize), static_cast<qsizetype>(length));
    }
    return mbn;
}

QStringList DemoFileNames()
{
    return {QStringLiteral("demo_MAIN.raw"), QStringLiteral("demo_MAIN.mbn"), QStringLiteral("IconsHash.xml")};
}

void WriteDemoFiles(const QString& folder, const DemoOptions& options)
{
    if (const QString reason = MakeFolders(folder); !reason.isEmpty())
        throw GlyphError(Tr("Cannot create the folder"), folder, reason);
    const DemoFirmware fw = BuildDemoFirmware(options);
    const QDir dir(folder);
    const QStringList names = DemoFileNames();
    SaveFileAtomically(dir.filePath(names[0]), fw.raw);
    SaveFileAtomically(dir.filePath(names[1]), WrapInBabe(fw.raw, kRawImageBase));
    SaveFileAtomically(dir.filePath(names[2]), fw.namesXml);
}

} // namespace glyphsmith::demo
