#pragma once

#include "../codec/PictureRecord.h"

#include <QStringList>
#include <vector>

namespace glyphsmith {

// A span of the picture area that edits gave up.
struct TFreeBlock {
    std::int32_t Offset = 0;     // from PicBase
    std::int32_t Length = 0;     // usable bytes
    std::int32_t ImageIndex = 0; // carried along; nothing reads it

    bool operator==(const TFreeBlock&) const = default;
};

using TBlockArray = std::vector<TFreeBlock>;

// The exchange sort: for each position i and each j from i on, exchange when the key
// of i is strictly greater than the key of j. The order it leaves among equal keys
// decides which block a placement takes, so every sort of blocks and candidates uses it.
template <typename T, typename Key>
void ExchangeSort(std::vector<T>& items, std::size_t from, Key key)
{
    for (std::size_t i = from; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (key(items[i]) > key(items[j]))
                std::swap(items[i], items[j]);
}

void SortBlocksByLength(TBlockArray& blocks);
void SortBlocksByOffset(TBlockArray& blocks);
void DeleteBlock(TBlockArray& blocks, std::size_t k);

// Sorted by offset, duplicates dropped, neighbours one byte apart merged.
void NormalizeFreeBlocks(TBlockArray& blocks);

// The span a picture's own entry gives up: its header and Size data bytes without the last
// byte (Size + 5 for a black-and-white entry, Size + 11 for every other kind).
std::int32_t FreedLength(const TfnImage& original);

// The statistics lines over normalised blocks: the free space, the largest and smallest
// block, the replacements waiting. Empty when there are no blocks.
QString FreeSpaceStatistics(const TBlockArray& blocks, std::int32_t needCount, std::int32_t needBytes);

// The "Free space log" lines over blocks sorted by offset.
QStringList FreeSpaceLogLines(const TBlockArray& blocks);

} // namespace glyphsmith
