#include "FreeBlocks.h"

#include "../base/HexText.h"
#include "../base/Translation.h"
#include "../firmware/ByteReader.h"

#include <algorithm>

namespace glyphsmith {

void SortBlocksByLength(TBlockArray& blocks)
{
    ExchangeSort(blocks, 0, [](const TFreeBlock& b) { return b.Length; });
}

void SortBlocksByOffset(TBlockArray& blocks)
{
    ExchangeSort(blocks, 0, [](const TFreeBlock& b) { return b.Offset; });
}

void DeleteBlock(TBlockArray& blocks, std::size_t k) { blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(k)); }

void NormalizeFreeBlocks(TBlockArray& blocks)
{
    // Blocks of one offset come from one entry and are alike, so any order among them gives
    // what the exchange sort does; this sort takes no quadratic time over thousands.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const TFreeBlock& a, const TFreeBlock& b) { return a.Offset < b.Offset; });
    for (std::size_t k = blocks.size(); k-- > 1;)
        if (blocks[k].Offset == blocks[k - 1].Offset)
            DeleteBlock(blocks, k);
    // From the end backwards, so a chain of neighbours merges in one pass. The byte between
    // two neighbours is not counted.
    for (std::size_t k = blocks.size(); k-- > 1;)
        if (blocks[k - 1].Offset + blocks[k - 1].Length + 1 == blocks[k].Offset) {
            blocks[k - 1].Length += blocks[k].Length;
            DeleteBlock(blocks, k);
        }
}

std::int32_t FreedLength(const TfnImage& original)
{
    return original.Size + static_cast<std::int32_t>(KindOf(original.Kind).headerSize) - 1;
}

QString FreeSpaceStatistics(const TBlockArray& blocks, std::int32_t needCount, std::int32_t needBytes)
{
    if (blocks.empty())
        return {};
    std::int64_t total = 0;
    std::int32_t largest = blocks.front().Length;
    std::int32_t smallest = blocks.front().Length;
    for (const TFreeBlock& b : blocks) {
        total += b.Length;
        largest = std::max(largest, b.Length);
        smallest = std::min(smallest, b.Length);
    }
    const auto blockCount = static_cast<qint64>(blocks.size());
    return TrN("Free space: %1 bytes in %2 block", "Free space: %1 bytes in %2 blocks", blockCount)
               .arg(total)
               .arg(blockCount)
           + QStringLiteral("\n\r") + Tr("Largest block: %1 bytes; Smallest block: %2 bytes").arg(largest).arg(smallest)
           + QStringLiteral("\n\r")
           + TrN("Need to replace: %1 image consuming %2 bytes", "Need to replace: %1 images consuming %2 bytes",
                 needCount)
                 .arg(needCount)
                 .arg(needBytes);
}

QStringList FreeSpaceLogLines(const TBlockArray& blocks)
{
    QStringList lines{QStringLiteral("----------- Free blocks sorted by offset -------------")};
    std::int64_t total = 0;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const TFreeBlock& b = blocks[k];
        lines.append(QStringLiteral("Block %1: offset=%2, end=%3, length=%4 bytes")
                         .arg(k + 1)
                         .arg(Hex6(b.Offset), Hex6(std::int64_t(b.Offset) + b.Length))
                         .arg(b.Length));
        total += b.Length;
    }
    lines.append(QStringLiteral("Total size: %1 bytes in %2 blocks").arg(total).arg(blocks.size()));
    lines.append(QString(54, QLatin1Char('-')));
    return lines;
}

} // namespace glyphsmith
