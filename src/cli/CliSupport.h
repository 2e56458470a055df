#pragma once

#include "CliHost.h"
#include "CommandLine.h"
#include "core/editing/EditSession.h"

#include <functional>

namespace glyphsmith::cli {

// The names file of "--names FILE", else IconsHash.xml where the program's files are;
// empty when there is neither.
QString NamesFileOption(const ParsedArguments& args);

// Opens the firmware as the window's open command does; GlyphError when no firmware
// could be loaded.
void OpenForCli(EditSession& session, CliHost& host, const QString& fileName, const QString& namesFile);

// PICTURE: "#N" (picture index), a hexadecimal id (the first picture with that id), or a
// readable name when names are loaded.
int ResolvePicture(const EditSession& session, const QString& picture);

// Refuses to overwrite an existing file unless `force` is set.
void CheckOverwrite(const QString& fileName, bool force);

// Runs `work`, which reads `file`: a failure it raises that names no file is said of `file`.
void NamedByFile(const QString& file, const std::function<void()>& work);

// Writes text to standard output.
void Print(const QString& text);

} // namespace glyphsmith::cli
