#pragma once

#include "../base/Notice.h"
#include "ByteReader.h"

#include <memory>
#include <optional>

namespace glyphsmith {

class FirmwareBuffer;
class Host;

// The fixed header of an MBN file; only these fields are interpreted.
struct TBabeHeader {
    static constexpr std::int64_t kSize = 896;
    static constexpr std::int64_t kBlockRecordSize = 20;

    std::uint16_t magic = 0;     // at 0, must be 0xBEBA
    std::uint8_t version = 0;    // at 3, must be 4
    std::uint32_t cid = 0;       // at 16, logged only
    std::uint32_t numblocks = 0; // at 744
};

// Assembles the address-tagged blocks of an MBN file, the first `size` bytes of `mbn`, into
// `buffer`: the blocks are moved together inside the file's own memory, which the buffer
// then keeps. A file whose magic or version is wrong, or whose blocks do not continue each
// other without gaps inside the file, is refused (NotBabeFile, BabeVersion) with a text that
// names `fileName` when given, and leaves the buffer empty.
std::optional<Notice> AssembleBabeBlocks(std::unique_ptr<std::uint8_t[]> mbn, std::int64_t size, FirmwareBuffer& buffer,
                                         Host& host, const QString& fileName = {});

} // namespace glyphsmith
