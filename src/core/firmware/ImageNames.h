#pragma once

#include "ImageTable.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>

namespace glyphsmith {

class Host;

// Picture id as exactly 4 uppercase hexadecimal digits -> readable name.
using TNamesMap = QHash<QString, QString>;
// Hash as written in the names file -> readable name.
using TKnownIdsMap = QHash<QString, QString>;

// The NamesMap key of a picture Name. Names have at least two digits and keys exactly
// four, so ids below 0x1000 are padded here; every id thus finds its readable name.
QString NamesKey(const QString& name);

// Readable name of a picture Name, or an empty text when the map has none.
QString ReadableName(const TNamesMap& names, const QString& name);

// The names file read when none is given, looked for where the program's files are.
inline constexpr char kNamesFileName[] = "IconsHash.xml";
// `namesFile`, or when that is empty the first "IconsHash.xml" of the program's data
// folders. GlyphError naming every folder looked in when there is none.
QString NamesFileToRead(const QString& namesFile);

// Reads the names file: every element below the root that carries a non-blank
// "KnownID" maps its "Hash" to that name; later elements win. Throws GlyphError when
// the file cannot be read or is not well-formed.
TKnownIdsMap ReadNamesFile(const QString& path);
// The same over the file's bytes; `source` names the file in messages.
TKnownIdsMap ParseNamesFile(const QByteArray& xml, const QString& source);

// Called with each new whole percentage of the search.
using SearchProgress = std::function<void(int percent)>;

// Position of the names table: the first position whose 30 bytes have the shape of
// three records and a half (each hash and id with two non-zero low bytes and two zero
// high bytes) and whose first three hashes are known and ids are picture ids.
// Returns -1 when there is none.
std::int64_t FindNamesTable(Bytes firmware, const TKnownIdsMap& known, const QSet<QString>& pictureIds,
                            const SearchProgress& progress = {});

// Walks the records from `start` while they keep the shape of a names record and maps
// every id whose hash is known.
TNamesMap WalkNamesTable(Bytes firmware, std::int64_t start, const TKnownIdsMap& known);

struct NamesTableResult {
    TNamesMap names;
    std::int64_t start = -1; // position of the names table
    int found = 0;           // pictures with a readable name
    int notFound = 0;        // pictures without one
};

// The whole names step with its log lines and progress, over `namesFile` as
// NamesFileToRead finds it. Nothing when the names table is not found.
std::optional<NamesTableResult> BuildNamesTable(Bytes firmware, const QStringList& ids, const QString& namesFile,
                                                Host& host);

} // namespace glyphsmith
