#pragma once

#include "../firmware/ByteReader.h"
#include "VkpReader.h"

#include <QByteArray>
#include <memory>
#include <unordered_map>
#include <vector>

namespace glyphsmith {

// A run of positions in the firmware buffer.
struct ByteSpan {
    std::int64_t position = 0;
    std::int64_t length = 0;

    bool operator==(const ByteSpan&) const = default;
};

// The firmware as a patch leaves it, without copying it: the loaded bytes, with every
// page that the patch writes held apart. Pages are made only for positions inside the
// firmware that a data line writes.
class PatchedFirmware {
public:
    explicit PatchedFirmware(Bytes original);

    Bytes Original() const { return original_; }
    std::int64_t Size() const { return static_cast<std::int64_t>(original_.size()); }

    // Positions must lie inside the firmware.
    void Read(std::int64_t position, std::int64_t length, std::uint8_t* out) const;
    // Writes the bytes where they differ from what the firmware holds there now, page by
    // page: a page is made only for a change. Whether any byte changed.
    bool Write(std::int64_t position, const std::uint8_t* bytes, std::int64_t length);

    // The runs of positions whose bytes differ from the loaded firmware, in ascending order.
    std::vector<ByteSpan> ChangedSpans() const;
    // The whole patched firmware in one buffer.
    std::vector<std::uint8_t> Materialize() const;

private:
    static constexpr std::int64_t kPageSize = 4096;
    std::uint8_t* Page(std::int64_t page);
    const std::uint8_t* FindPage(std::int64_t page) const;

    Bytes original_;
    std::unordered_map<std::int64_t, std::unique_ptr<std::uint8_t[]>> pages_;
    // Lines mostly follow each other: the page written last is looked up first.
    std::int64_t lastPage_ = -1;
    std::uint8_t* lastData_ = nullptr;
};

// A data line whose old bytes are not what the firmware holds.
struct VkpMismatch {
    std::int64_t line = 0;
    std::int64_t address = 0; // phone address
    QByteArray expected;      // the line's old bytes
    QByteArray found;         // the firmware's bytes
};

// A data line without old bytes: what it overwrites is not checked.
struct VkpUnchecked {
    std::int64_t line = 0;
    std::int64_t address = 0; // phone address
};

// A data line that writes bytes an earlier line wrote, as when two patches are joined.
struct VkpOverlap {
    std::int64_t line = 0;
    std::int64_t address = 0;     // phone address of the first byte written twice
    std::int64_t earlierLine = 0; // the line that wrote that byte last before
};

// How many mismatches, unchecked lines and overlaps are named; the rest are counted.
inline constexpr int kNamedMismatches = 5;

struct VkpApplication {
    PatchedFirmware firmware;
    std::int64_t mismatchedLines = 0;
    std::vector<VkpMismatch> mismatches; // the first kNamedMismatches
    std::int64_t uncheckedLines = 0;
    std::vector<VkpUnchecked> unchecked; // the first kNamedMismatches
    std::int64_t overlappingLines = 0;
    std::vector<VkpOverlap> overlaps; // the first kNamedMismatches
    bool alreadyHeld = false;         // the patch has lines, and not one changes a byte
};

// Every line that writes a byte an earlier line wrote, in file order.
std::vector<VkpOverlap> FindOverlaps(const VkpPatch& patch);

// Applies the data lines in file order to a patched copy of `firmware`, whose first byte
// is phone address `imageBase`: where lines overlap, the later one's bytes stay. Each line's
// old bytes are compared with the loaded firmware, never with what earlier lines wrote. A
// line outside the firmware raises GlyphError.
VkpApplication ApplyVkp(const VkpPatch& patch, Bytes firmware, std::uint32_t imageBase);

// An address as the messages show it: 8 uppercase hexadecimal digits, a minus sign in
// front of a negative one.
QString AddressText(std::int64_t address);

} // namespace glyphsmith
