#pragma once

// The most each input may hold: one table that every reader asks before it reads or
// allocates. Files come from anywhere; a file over its limit is refused before it is read,
// and a number a file claims is held against these before anything follows it.
//
// | Input                        | Most it may hold                 | Why                                      |
// |------------------------------|----------------------------------|------------------------------------------|
// | firmware file (RAW, MBN)     | 2 GiB - 1 bytes                  | the buffer's size is a 32-bit count      |
// | names file                   | 16 MiB                           | a names file of every phone is ~1 MiB    |
// | project file                 | 64 MiB, and 64 MiB inflated      | more than any picture area can take      |
// | PNG file (replacement, pack) | 64 MiB                           | four bytes for each pixel allowed        |
// | pixels of a picture          | 16 Mi (4096 x 4096)              | far beyond any phone's screen            |
// | picture claimed by an entry  | 16 MiB without the data for it   | a header must bring its data along       |
// | inflated past an entry's cap | 16 MiB more                      | no entry keeps the decoder busy          |
// | VKP patch                    | 256 MiB                          | three times a whole 24-bit picture area  |
// | raw picture data (.raw)      | 64 MiB                           | four bytes for each pixel allowed        |
// | kept preparation (cache)     | 65 MiB                           | a PNG file and a few lines               |
// | pack's manifest              | 16 MiB                           | ~200 bytes a file: 80,000 files          |
//
// Only regular files are read: a folder, a FIFO, a device or a socket is refused with its
// kind named (OpenInputFile, SystemFiles.h).

#include "Translation.h"

#include <cstdint>

namespace glyphsmith {

// The files the program reads, each with its row in the table.
enum class InputKind {
    Firmware,
    NamesFile,
    ProjectFile,
    PngFile,
    VkpPatch,
    RawPictureData,
    KeptPreparation,
    PackManifest
};

struct InputLimit {
    InputKind kind;
    const char* name; // what the file is, in a sentence: "a names file" (translated where shown)
    std::int64_t maxBytes;
};

inline constexpr std::int64_t kMiB = 1024 * 1024;

inline constexpr InputLimit kInputLimits[] = {
    {InputKind::Firmware, TrNoop("a firmware file"), 2147483647},
    {InputKind::NamesFile, TrNoop("a names file"), 16 * kMiB},
    {InputKind::ProjectFile, TrNoop("a project file"), 64 * kMiB},
    {InputKind::PngFile, TrNoop("a picture file"), 64 * kMiB},
    {InputKind::VkpPatch, TrNoop("a patch"), 256 * kMiB},
    {InputKind::RawPictureData, TrNoop("a file of raw picture data"), 64 * kMiB},
    {InputKind::KeptPreparation, TrNoop("a kept preparation"), 65 * kMiB},
    {InputKind::PackManifest, TrNoop("a pack's manifest"), 16 * kMiB},
};

// The row of `kind`.
constexpr const InputLimit& LimitOf(InputKind kind)
{
    for (const InputLimit& limit : kInputLimits)
        if (limit.kind == kind)
            return limit;
    return kInputLimits[0]; // every kind has its row
}

// What a project file holds once inflated: its items are read from this, so no item can
// claim more.
inline constexpr std::int64_t kMaxProjectContentBytes = 64 * kMiB;

// No picture read from a file may have more pixels than this: far beyond any phone's
// picture, while the headers allow four thousand times as many.
inline constexpr std::int64_t kMaxPicturePixels = 16 * kMiB;

// The most bytes a picture may take without the data to fill it: a header that claims
// more than this must bring the data along.
inline constexpr std::int64_t kMaxClaimedPictureBytes = 16 * kMiB;

// Beyond its cap a stream is still inflated (to learn where it ends) but only this many
// more bytes; a stream that goes on longer fails, so no entry can keep the decoder busy.
inline constexpr std::int64_t kInflateOverrun = 16 * kMiB;

} // namespace glyphsmith
