#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace glyphsmith {

// One data line of a VKP patch.
struct VkpWrite {
    std::int64_t line = 0;    // where it stands in the file, from 1
    std::int64_t address = 0; // phone address: the line's address plus the offset in force
    std::size_t data = 0;     // where its new bytes start in VkpPatch::bytes
    std::size_t old = 0;      // where its old bytes start, when it has any
    std::size_t length = 0;   // bytes written, at least 1
    bool hasOld = false;      // old bytes are given (or implied by old_equal_ff) and are compared
};

// A "#pragma enable NAME" or "#pragma disable NAME" line.
struct VkpPragma {
    std::int64_t line = 0;
    QString name;
    bool enable = false;
};

// A VKP patch as read: its data lines in file order, their bytes in one array, and every
// pragma line.
struct VkpPatch {
    std::vector<VkpWrite> writes;
    std::vector<std::uint8_t> bytes;
    std::vector<VkpPragma> pragmas;

    const std::uint8_t* NewBytes(const VkpWrite& w) const { return bytes.data() + w.data; }
    const std::uint8_t* OldBytes(const VkpWrite& w) const { return bytes.data() + w.old; }
};

// The one pragma that changes what a patch means here: a data line without old bytes
// then expects FF bytes. The others only steer a flasher's questions.
inline constexpr char kOldEqualFf[] = "old_equal_ff";

// Reads a VKP patch as the flashers of the platform read it: Windows-1251 text, lines
// ended by LF or CR LF, a backslash at a line's end continuing it on the next line.
// - Comments: ';', '//' and '#' to the end of the line, '/* ... */' across lines.
// - "#pragma enable NAME", "#pragma disable NAME" for the pragmas flashers know.
// - Offset lines "+HEX" and "-HEX": the offset added to every later address ("+0" ends it).
// - Data lines "ADDRESS: NEW" and "ADDRESS: OLD NEW": the address in hexadecimal, the data
//   as hexadecimal bytes; data written "0x..." is a little-endian number of 1 to 4 bytes,
//   as flashers store such numbers.
// Anything else raises GlyphError naming the line, its text and what is wrong with it.
// Every number is checked; the bytes kept are those the file spells out.
VkpPatch ReadVkp(QByteArrayView file);

} // namespace glyphsmith
