#pragma once

// A pack's manifest: the file beside a pack's pictures that says, for each file, the picture
// it was made from (its place, id, readable name, kind and size) and what that picture
// showed. An edited file is so found in another version of the firmware by its original's
// content. The manifest is optional: a folder without one, or a file it does not list, is
// matched by the file's own picture and its name.

#include "../base/Error.h"
#include "../firmware/PictureKinds.h"
#include "ContentIndex.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace glyphsmith {

// The manifest's name in a pack's folder; a folder's review does not list it.
inline constexpr char kPackManifestName[] = "glyphsmith-pack.json";
// The form of manifest this program writes and reads.
inline constexpr int kPackManifestForm = 1;

// One file of a pack and the picture it was made from.
struct ManifestEntry {
    QString file; // the file's name in the folder
    PictureIdentity picture;
    TImageKind kind = TImageKind::ikPng;
    int width = 0;
    int height = 0;
    PictureHash original; // what the picture showed in the firmware
};

struct PackManifest {
    QString firmware; // the file name of the firmware the pack was last written from
    std::vector<ManifestEntry> files;

    // The entries by their files' names, for as long as the list is not changed.
    QHash<QString, const ManifestEntry*> ByFile() const;
    // The entries of `written` take the place of those of the same files.
    void Update(const std::vector<ManifestEntry>& written);
};

// What is wrong with a manifest that cannot be read.
enum class ManifestFault {
    NotJson,      // its bytes are no JSON document
    NotAManifest, // no object with the form of a pack's manifest
    NewerForm,    // of a form newer than this program reads
    NoFileList,   // it holds no list of files
    NotAnObject,  // an entry of the list is no object
    NoFile,       // an entry names no file
    BadHash,      // an entry's hash is not 40 hexadecimal digits
    BadNumber,    // an entry's index, width or height is not a whole number in range
    NoId,         // an entry gives no id
    BadKind,      // an entry's kind is none of the kinds
    FileTwice,    // two entries name one file
};

// A manifest that cannot be read: what is wrong, the entry of the list it concerns (from 0;
// -1 for the whole), and what the user is told.
class ManifestError : public GlyphError {
public:
    ManifestError(ManifestFault fault_, qsizetype entry_, const QString& message)
        : GlyphError(message)
        , fault(fault_)
        , entry(entry_)
    {
    }
    ManifestFault fault;
    qsizetype entry;
};

// The manifest as its file holds it (JSON).
QByteArray PackManifestBytes(const PackManifest& manifest);
// The manifest of a file's bytes; ManifestError saying what is wrong and where.
PackManifest ParsePackManifest(const QByteArray& bytes);
// The manifest of `folder`: nothing when there is none; GlyphError, naming the file, when it
// cannot be read or is malformed.
std::optional<PackManifest> ReadPackManifest(const QString& folder);

} // namespace glyphsmith
