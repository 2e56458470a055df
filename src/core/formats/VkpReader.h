#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace glyphsmith {

// One data line of a VKP patch.
struct VkpWrite {
    std::int64_t line = 0;     // where its address stands in the file, from 1
    std::int64_t address = 0;  // phone address: the line's address plus the offset in force
    std::size_t data = 0;      // where its new bytes start in VkpPatch::bytes
    std::size_t old = 0;       // where its old bytes start, when it has any
    std::size_t length = 0;    // bytes written (a line of an empty string writes none)
    std::size_t oldLength = 0; // old bytes, at least `length` when there are any
    bool hasOld = false;       // old bytes are given (or implied by old_equal_ff) and are compared
};

// A "#pragma enable NAME" or "#pragma disable NAME" line.
struct VkpPragma {
    std::int64_t line = 0;
    QString name;
    bool enable = false;
};

// Something the patch says that a flasher reads without complaint, but its author may not
// have meant.
struct VkpWarning {
    std::int64_t line = 0;
    QString text;
};

// A VKP patch as read: its data lines in file order, their bytes in one array, every
// pragma line and the warnings.
struct VkpPatch {
    std::vector<VkpWrite> writes;
    std::vector<std::uint8_t> bytes;
    std::vector<VkpPragma> pragmas;
    std::vector<VkpWarning> warnings;

    const std::uint8_t* NewBytes(const VkpWrite& w) const { return bytes.data() + w.data; }
    const std::uint8_t* OldBytes(const VkpWrite& w) const { return bytes.data() + w.old; }
};

// The one pragma that changes what a patch means here: a data line without old bytes
// then expects FF bytes. The others only steer a flasher's questions.
inline constexpr char kOldEqualFf[] = "old_equal_ff";

// Reads a VKP patch as the flashers of the platform read it. The text is Windows-1251; CR LF,
// LF and CR each end a line. A line holds one of:
// - a data line "ADDRESS: NEW" or "ADDRESS: OLD NEW": the address in hexadecimal (with or
//   without "0x"), each part a run of values that commas join, or that a backslash ending
//   a line continues on the next: hexadecimal bytes, "0x" numbers of up to 4 bytes
//   (little-endian, an odd digit count padded), "0n" binary and "0i" decimal numbers,
//   "..." strings (Windows-1251) and '...' strings (UTF-16); placeholders (XX, ??, ...)
//   only in the old part, as zero bytes. An old part may be longer than the new one, never
//   shorter;
// - an offset line "+HEX" or "-HEX": the offset added to every later address;
// - "#pragma enable NAME" or "#pragma disable NAME" for the pragmas flashers know;
// - comments: ';', '//' and '#' to the line's end, '/* ... */' before a line or after
//   its last part (one left open runs to the end of the file, with a warning).
// Anything else raises GlyphError naming the line, its text and what is wrong with it.
VkpPatch ReadVkp(QByteArrayView file);

} // namespace glyphsmith
