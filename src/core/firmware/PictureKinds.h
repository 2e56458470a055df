#pragma once

// The kinds of picture entries, and everything that differs between them: one table,
// which every other place asks. A new kind is a new row here, a reader in EntryDecoder and,
// when it can be built anew, a writer in EntryEncoder.

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace glyphsmith {

// Kind of a picture entry; the numeric values are fixed.
enum class TImageKind : std::uint8_t { ikPng = 0, ikPacked = 1, ikBlackWhite = 2, ikUnknown = 3 };

// The header bytes before an entry's data: a headed entry (PNG, packed, unknown) and a
// black-and-white one.
inline constexpr std::int64_t kEntryHeaderSize = 12;
inline constexpr std::int64_t kBlackWhiteHeaderSize = 7;

struct PictureKind {
    TImageKind kind;
    const char* column;      // the kind in the command line's tables and JSON: "PKI"; the list adds ")"
    const char* word;        // the window's word, translated when shown (KindWord)
    char projectCode;        // the kind's code in project files, kept as files have it: '0'
    std::int64_t headerSize; // the entry's header bytes before its data
    bool decodable;          // its entries have a known form and length
    bool replaceable;        // a new entry of this kind can be built from a picture
    bool deletable;          // the delete command may change it
};

// The row of a kind.
const PictureKind& KindOf(TImageKind kind);

// The list label suffix: "PKI)", "PNG)", "BWI)" or "UNK)".
QString KindLabel(TImageKind kind);
// The command line's tables and JSON: "PKI", "PNG", "BWI", "UNK".
QString KindColumn(TImageKind kind);
// The window's word, translated: "PNG", "packed", "Black&White", "unknown".
QString KindWord(TImageKind kind);

// The kind of a project file's code, or nothing for a code no kind has.
std::optional<TImageKind> KindOfProjectCode(QByteArrayView code);

} // namespace glyphsmith
