#include "BabeContainer.h"

#include "../base/HexText.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "FirmwareBuffer.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace glyphsmith {

namespace {

// Reads what the file holds of a header field; bytes past a cut-short file read as 0,
// so the log line can still show whatever the first bytes hold.
std::uint32_t PartialLe(Bytes data, std::int64_t pos, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        if (Fits(data, pos + i, 1))
            value |= std::uint32_t(data[static_cast<std::size_t>(pos + i)]) << (8 * i);
    return value;
}

TBabeHeader ReadHeader(Bytes mbn)
{
    TBabeHeader h;
    h.magic = static_cast<std::uint16_t>(PartialLe(mbn, 0, 2));
    h.version = static_cast<std::uint8_t>(PartialLe(mbn, 3, 1));
    h.cid = PartialLe(mbn, 16, 4);
    h.numblocks = PartialLe(mbn, 744, 4);
    return h;
}

struct BlockSpan {
    std::int64_t dataPos;
    std::int64_t length;
};

// Walks the blocks and checks that each lies inside the file and starts exactly where
// the previous one ended. Returns false for anything else; nothing is allocated here.
bool CollectBlocks(Bytes mbn, std::int64_t cursor, std::uint32_t numblocks, std::uint32_t imageBase,
                   std::vector<BlockSpan>& blocks, std::int64_t& total)
{
    total = 0;
    for (std::uint32_t k = 0; k < numblocks; ++k) {
        if (!Fits(mbn, cursor, 8))
            return false;
        const std::uint32_t address = ReadLe32(mbn, cursor);
        const std::int64_t length = ReadLe32(mbn, cursor + 4);
        cursor += 8;
        if (!Fits(mbn, cursor, length))
            return false;
        if (std::int64_t(address) != std::int64_t(imageBase) + total)
            return false;
        blocks.push_back({cursor, length});
        total += length;
        cursor += length;
    }
    return true;
}

} // namespace

std::optional<Notice> AssembleBabeBlocks(std::unique_ptr<std::uint8_t[]> file, std::int64_t size,
                                         FirmwareBuffer& buffer, Host& host, const QString& fileName)
{
    const QString named = fileName.isEmpty() ? QString() : QStringLiteral("\n\r") + QDir::toNativeSeparators(fileName);
    const Bytes mbn(file.get(), static_cast<std::size_t>(size));
    const TBabeHeader h = ReadHeader(mbn);
    host.Log(QStringLiteral("Opened as BABE, version: %1; CID: %2; numblocks: %3")
                 .arg(int(h.version))
                 .arg(static_cast<std::int32_t>(h.cid))
                 .arg(static_cast<std::int32_t>(h.numblocks)));

    const auto reject = [&named] {
        return Notice{NoticeKind::NotBabeFile, Tr("Error"),
                      Tr("It's not a BABE file or it is corrupted, cannot open!") + named, MessageIcon::Warning};
    };
    if (h.magic != 0xBEBA || !Fits(mbn, 0, TBabeHeader::kSize))
        return reject();
    if (h.version != 4)
        return Notice{NoticeKind::BabeVersion, Tr("Error"),
                      Tr("Not supported BABE version: %1").arg(int(h.version)) + named, MessageIcon::Warning};

    // The block table is skipped; the first block's address follows it.
    const std::int64_t cursor = TBabeHeader::kSize + TBabeHeader::kBlockRecordSize * std::int64_t(h.numblocks);
    if (!Fits(mbn, cursor, 4))
        return reject();
    const std::uint32_t imageBase = ReadLe32(mbn, cursor);
    host.Log(QStringLiteral("Image base: $") + Hex8(imageBase));

    std::vector<BlockSpan> blocks;
    std::int64_t total = 0;
    if (!CollectBlocks(mbn, cursor, h.numblocks, imageBase, blocks, total)
        || total > std::numeric_limits<std::int32_t>::max())
        return reject();

    // Every block lies after its own header, so moving the blocks to the front in order
    // never overwrites a block not yet moved.
    std::int64_t at = 0;
    for (const BlockSpan& b : blocks) {
        std::memmove(file.get() + at, file.get() + b.dataPos, static_cast<std::size_t>(b.length));
        at += b.length;
    }
    host.Log(QStringLiteral("----------------------- Ok ---------------------------"));
    if (total > 0)
        buffer.Adopt(std::move(file), total, imageBase);
    return std::nullopt;
}

} // namespace glyphsmith
