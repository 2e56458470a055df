#pragma once

#include "../firmware/ByteReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <string>
#include <vector>

namespace glyphsmith {

class Host;

// Lines that a VKP file carries after its header: a count, and the text of any run of
// them on demand, each line followed by CR LF.
class VkpLineSource {
public:
    virtual ~VkpLineSource() = default;
    virtual qsizetype Count() const = 0;
    // The length of the text of lines [from, to).
    virtual qsizetype TextLength(qsizetype from, qsizetype to) const = 0;
    // Writes the text of lines [from, to) at `out`, which has room for TextLength bytes.
    virtual void WriteText(qsizetype from, qsizetype to, char* out) const = 0;
    // Appends the text of lines [from, to) to `out`.
    void AppendLines(qsizetype from, qsizetype to, std::string& out) const;
};

// VKP data lines: "AAAAAAAA: OLD NEW", the address as 8 hexadecimal digits (a position in
// the firmware buffer), then the old and the new bytes, 1 to 16 of each. The lines are
// kept as one text, each followed by CR LF, as they go into the file.
class PatchLines : public VkpLineSource {
public:
    static constexpr int kMaxBytes = 16;

    void Append(std::int64_t address, const std::uint8_t* oldBytes, const std::uint8_t* newBytes, int count);

    qsizetype Count() const override { return static_cast<qsizetype>(ends_.size()); }
    qsizetype TextLength(qsizetype from, qsizetype to) const override;
    void WriteText(qsizetype from, qsizetype to, char* out) const override;
    bool IsEmpty() const { return ends_.empty(); }
    // Line i without its CR LF.
    QByteArrayView Line(qsizetype i) const;

private:
    std::string text_;
    std::vector<qsizetype> ends_;
};

// The patched range: from the start of the offset table to the last byte of the entry of
// the picture that lies furthest into the picture area, both included.
struct PatchRange {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

// Lines for every byte of the range where `patched` differs from `original` (or, with
// `allPositions`, for every byte of the range), runs cut into lines of 16 bytes.
PatchLines MakePatchLines(Bytes original, Bytes patched, PatchRange range, bool allPositions, Host& host);

// The lines of a restore patch: every byte of the range, 16 to a line, old and new parts
// alike. A range of tens of MiB gives lines of hundreds, so they are made as the file is
// written rather than kept.
class RestoreLines : public VkpLineSource {
public:
    RestoreLines(Bytes firmware, PatchRange range);
    qsizetype Count() const override;
    qsizetype TextLength(qsizetype from, qsizetype to) const override;
    void WriteText(qsizetype from, qsizetype to, char* out) const override;

private:
    Bytes firmware_;
    PatchRange range_;
};

} // namespace glyphsmith
