#pragma once

#include "CliHost.h"
#include "CommandLine.h"
#include "core/editing/EditSession.h"

#include <functional>
#include <optional>

namespace glyphsmith::cli {

// The names file of "--names FILE", else IconsHash.xml where the program's files are;
// empty when there is neither.
QString NamesFileOption(const ParsedArguments& args);

// Opens the firmware as the window's open command does; GlyphError when no firmware
// could be loaded.
void OpenForCli(EditSession& session, const QString& fileName, const QString& namesFile);

// The version a patch names: the one given (--version), else the one the firmware's file
// name gives; GlyphError when neither does.
QString VersionFor(const EditSession& session, const std::optional<QString>& given);

// Stops the command with why its edit was refused, said of `file` when it reads one.
[[noreturn]] void Refused(const Notice& refusal, const QString& file = {});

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
