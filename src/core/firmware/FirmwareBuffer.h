#pragma once

#include "../base/Notice.h"
#include "ByteReader.h"

#include <QString>
#include <memory>
#include <optional>

namespace glyphsmith {

class Host;

// RAW dumps start at this phone address.
inline constexpr std::uint32_t kRawImageBase = 0x44140000;

// The firmware as one contiguous, read-only byte array in the program's own memory. It is
// read from the file once and owned here, so no other program can change or cut it short
// under an open editing state.
class FirmwareBuffer {
public:
    FirmwareBuffer() = default;
    FirmwareBuffer(const FirmwareBuffer&) = delete;
    FirmwareBuffer& operator=(const FirmwareBuffer&) = delete;
    FirmwareBuffer(FirmwareBuffer&&) = default;
    FirmwareBuffer& operator=(FirmwareBuffer&&) = default;

    Bytes bytes() const { return bytes_; }
    std::int32_t size() const { return static_cast<std::int32_t>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }
    std::uint32_t imageBase() const { return imageBase_; }

    void Release();
    // The first `size` bytes of `data` become the firmware, starting at phone address
    // `imageBase`.
    void Adopt(std::unique_ptr<std::uint8_t[]> data, std::int64_t size, std::uint32_t imageBase);

private:
    std::unique_ptr<std::uint8_t[]> data_;
    Bytes bytes_;
    std::uint32_t imageBase_ = 0;
};

// Reads a RAW or MBN (BABE container) firmware file into `buffer`; the file is opened
// read-only and closed again.
// Success: the buffer holds the firmware. A rejected MBN file: why (a refusal that names the
// file), and the buffer is empty. Failure to open or read: GlyphError, whose message names
// the file and the reason after the first line.
std::optional<Notice> LoadFirmwareFile(const QString& fileName, FirmwareBuffer& buffer, Host& host);

} // namespace glyphsmith
