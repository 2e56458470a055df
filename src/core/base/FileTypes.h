#pragma once

// The program's own files by their extensions: what a command writes takes the extension of
// its type on whatever name it is given, and a file opened by its type is known by it.

#include <QString>

namespace glyphsmith {

enum class FileType {
    Project, // ".imt"
    Patch,   // ".vkp"
    Picture, // ".png"
    RawData, // ".raw": a picture entry's data as the firmware holds it
    Mbn,     // ".mbn": a firmware in the BABE container; any other firmware is a RAW dump
};

// The type's extension with its dot.
QString ExtensionOf(FileType type);
// The name with its extension (from the last dot of the name on) replaced by the type's.
QString NamedAs(const QString& fileName, FileType type);
// Whether the name ends in the type's extension, letter case ignored.
bool IsNamedAs(const QString& fileName, FileType type);
// The preview picture written beside a patch: "NAME_preview.png" for "NAME.vkp".
QString PreviewFileOf(const QString& patchFile);

} // namespace glyphsmith
