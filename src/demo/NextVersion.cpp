// A next version of a demo firmware: the first's entries copied into a new layout.
#include "DemoFirmware.h"

#include "DemoLayout.h"
#include "core/codec/PngPicture.h"
#include "core/firmware/ImageTable.h"
#include "core/firmware/PictureKinds.h"

#include <QHash>
#include <algorithm>
#include <set>

namespace glyphsmith::demo {

namespace {

// The first's picture whose entry picture `i` uses.
int OwnerOf(const DemoFirmware& fw, int i)
{
    // Follows one link only, so sharesEntryWith must name the picture that owns the entry, not
    // another sharer.
    const DemoPicture& p = fw.pictures[static_cast<std::size_t>(i)];
    return p.sharesEntryWith >= 0 ? p.sharesEntryWith : i;
}

QByteArray EntryOf(const DemoFirmware& fw, int owner)
{
    // The offset counts from the picture base and dataSize leaves out the header, so the header's
    // size is added back. The padding behind an entry is not copied.
    const DemoPicture& p = fw.pictures[static_cast<std::size_t>(owner)];
    return fw.raw.mid(static_cast<qsizetype>(fw.picBase + p.offset),
                      static_cast<qsizetype>(KindOf(p.kind).headerSize + p.dataSize));
}

// The PNG entry's picture in other bytes: other compression, other filters.
QByteArray StoredAnew(const QByteArray& entry)
{
    const QByteArray data = entry.mid(static_cast<qsizetype>(kEntryHeaderSize));
    PngPicture picture = PngPicture::Load(
        Bytes(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())));
    picture.compressionLevel = 1;
    picture.filters = 0x08; // None alone
    // The header is carried over as it was: the size and kind it holds do not change, only the PNG
    // stream behind it does.
    return entry.left(static_cast<qsizetype>(kEntryHeaderSize)) + picture.Save();
}

// A new picture, told apart from every drawing of the demo by its corner, which the demo
// leaves see-through.
QByteArray NewEntry(Random& random, int serial, DemoPicture& p)
{
    constexpr int kSides[] = {16, 24, 32, 48};
    p.width = p.height = kSides[random.Below(4)];
    p.kind = random.Below(2) == 0 ? TImageKind::ikPng : TImageKind::ikPacked;
    p.artSeed = random.Next();
    PngPicture drawn = DrawDemoPicture(p.artSeed, p.width, p.height, false);
    std::uint8_t* corner = drawn.Row(0);
    // The serial goes into two colour bytes, low byte first: 300 gives 44 and 1. The alpha of 0xFF
    // makes this pixel opaque, unlike the demo's own corners.
    corner[0] = static_cast<std::uint8_t>(serial);
    corner[1] = static_cast<std::uint8_t>(serial >> 8);
    corner[2] = 0x5A;
    corner[3] = 0xFF;
    const QByteArray entry = ColourEntry(drawn, p.kind);
    p.dataSize = static_cast<std::int32_t>(entry.size() - kEntryHeaderSize);
    return entry;
}

} // namespace

// In the result, `gone` and `twice` hold indexes in the first firmware, while `storedAnew` holds
// indexes in the new one. `from` has one value per new picture: its index in the first, or -1.
NextVersion BuildNextVersion(const DemoFirmware& first, const NextVersionOptions& options)
{
    // Each choice below draws from this one generator, so an added, dropped or moved draw changes
    // everything chosen after it.
    Random random(options.seed);
    const auto count = static_cast<int>(first.pictures.size());
    NextVersion next;

    // The pictures it keeps, and the new ones (-1 - k for the k-th), in a new order.
    std::set<int> goneOwners;
    for (int i = 0; i < count; ++i)
        if (OwnerOf(first, i) == i && random.Below(100) < options.gonePercent)
            goneOwners.insert(i);
    // A slot's range tells its origin. With 200 pictures in the first, 5 is picture 5 kept, 205
    // its second copy and -3 the third new picture.
    std::vector<int> slots;
    for (int i = 0; i < count; ++i) {
        // Pictures sharing an entry go or stay together, as the draw was made for the owner alone.
        if (goneOwners.count(OwnerOf(first, i)))
            next.gone.push_back(i);
        else
            slots.push_back(i);
    }
    // At least one picture is new: 10 pictures at 5 percent would round down to 0.
    const int added = std::max(1, count * options.newPercent / 100);
    for (int k = 0; k < added; ++k)
        slots.push_back(-1 - k);
    // Held twice: a picture with an entry of its own, kept, of a kind that has a picture.
    for (int i = 0; i < count && static_cast<int>(next.twice.size()) < options.heldTwice; ++i) {
        const DemoPicture& p = first.pictures[static_cast<std::size_t>(i)];
        if ((p.kind == TImageKind::ikPng || p.kind == TImageKind::ikPacked) && p.sharesEntryWith < 0
            && !goneOwners.count(i) && random.Below(20) == 0) {
            next.twice.push_back(i);
            slots.push_back(count + i); // the copy
        }
    }
    // A shuffle from the back: position k - 1 swaps with one drawn from 0 to k - 1.
    for (std::size_t k = slots.size(); k > 1; --k)
        std::swap(slots[k - 1], slots[static_cast<std::size_t>(random.Below(static_cast<int>(k)))]);

    // Entries in the order their first pictures come; ids drawn anew.
    QByteArray area;
    QHash<int, int> placedOwner; // owner in the first -> its first picture here
    std::set<std::uint32_t> ids;
    DemoFirmware& fw = next.firmware;
    for (const int slot : slots) {
        DemoPicture p;
        std::uint32_t id;
        // Ids run from 0x1000 to 0xFFFF and so fit 16 bits. One already taken, or with a low byte
        // of 0 such as 0x1200, is drawn again.
        do
            id = 0x1000 + static_cast<std::uint32_t>(random.Below(0xF000));
        while (ids.count(id) || (id & 0xFF) == 0);
        ids.insert(id);
        p.id = static_cast<std::uint16_t>(id);
        QByteArray entry;
        const bool copy = slot >= count;
        if (slot < 0) {
            entry = NewEntry(random, -slot, p);
        } else {
            const DemoPicture& source = first.pictures[static_cast<std::size_t>(copy ? slot - count : slot)];
            p.kind = source.kind;
            p.width = source.width;
            p.height = source.height;
            p.artSeed = source.artSeed;
            p.dataSize = source.dataSize;
            // A copy is keyed by its own slot, which equals no owner's index, so it gets a second
            // entry instead of sharing the first.
            const int owner = copy ? slot : OwnerOf(first, slot);
            if (const auto placed = placedOwner.constFind(owner); placed != placedOwner.constEnd()) {
                // Whichever sharer the shuffle puts first owns the entry here, even if it borrowed
                // it in the first firmware. The size comes from that picture, since the entry may
                // have been stored anew at another length.
                const DemoPicture& sharer = fw.pictures[static_cast<std::size_t>(*placed)];
                p.sharesEntryWith = *placed;
                p.offset = sharer.offset;
                p.dataSize = sharer.dataSize;
            } else {
                placedOwner.insert(owner, static_cast<int>(fw.pictures.size()));
                entry = EntryOf(first, copy ? slot - count : owner);
                if (!copy && p.kind == TImageKind::ikPng && random.Below(100) < options.storedAnewPercent) {
                    entry = StoredAnew(entry);
                    p.dataSize = static_cast<std::int32_t>(entry.size() - kEntryHeaderSize);
                    next.storedAnew.push_back(static_cast<int>(fw.pictures.size()));
                }
            }
        }
        // Empty for a sharer, which adds no bytes. Otherwise the offset is taken before the entry
        // is appended, and zeros then bring the area to a multiple of 4: 27 bytes become 28, with
        // dataSize unchanged.
        if (!entry.isEmpty()) {
            p.offset = static_cast<std::int32_t>(area.size());
            area += entry;
            while (area.size() % 4)
                area += '\0';
        }
        next.from.push_back(copy ? slot - count : slot);
        fw.pictures.push_back(p);
    }

    // No smaller than the first firmware before the rounding down to a multiple of 4, as from 4099
    // to 4096. The table's start is then worked out again from the final size.
    const std::int64_t size
        = std::max<std::int64_t>(first.raw.size(), TableStartFor(first.raw.size()) + PicBaseOffsetFor(int(slots.size()))
                                                       + area.size() + 1024)
          / 4 * 4;
    fw.raw = QByteArray(static_cast<qsizetype>(size), '\0');
    fw.tableStart = TableStartFor(size);
    fw.picBase = fw.tableStart + PicBaseOffsetFor(static_cast<int>(slots.size()));
    LayOutImageTable(fw.raw, fw.tableStart, area, fw.pictures, random);
    // New pictures still carry -1 - k here; all of them become -1.
    for (int& from : next.from)
        from = std::max(from, -1);
    return next;
}

} // namespace glyphsmith::demo
