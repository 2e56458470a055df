#pragma once

#include "ByteReader.h"

#include <QFile>
#include <QString>
#include <memory>
#include <vector>

namespace glyphsmith {

class Host;

// RAW dumps start at this phone address; the VKP offset line always names it too.
inline constexpr std::uint32_t kRawImageBase = 0x44140000;

// The firmware as one contiguous, read-only byte array. It remembers where its bytes
// come from (a read-only mapping of a RAW file, or heap memory assembled from MBN
// blocks) and releases them the same way.
class FirmwareBuffer {
public:
    enum class Origin { None, Mapping, Heap };

    FirmwareBuffer() = default;
    FirmwareBuffer(const FirmwareBuffer&) = delete;
    FirmwareBuffer& operator=(const FirmwareBuffer&) = delete;

    Bytes bytes() const { return bytes_; }
    std::int32_t size() const { return static_cast<std::int32_t>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }
    std::uint32_t imageBase() const { return imageBase_; }
    Origin origin() const { return origin_; }

    void Release();
    void AdoptMapping(std::unique_ptr<QFile> file, const std::uint8_t* data, std::int64_t size);
    void AdoptHeap(std::vector<std::uint8_t> data, std::uint32_t imageBase);

private:
    Bytes bytes_;
    std::uint32_t imageBase_ = 0;
    Origin origin_ = Origin::None;
    std::unique_ptr<QFile> mappedFile_;
    std::vector<std::uint8_t> heap_;
};

// Opens a RAW or MBN (BABE container) firmware file into `buffer`, read-only.
// Success: the buffer holds the firmware. A rejected MBN file: a warning has been shown
// through the host and the buffer is empty. Failure to open or read: GlyphError.
void LoadFirmwareFile(const QString& fileName, FirmwareBuffer& buffer, Host& host);

} // namespace glyphsmith
