#pragma once

#include "CliHost.h"
#include "core/editing/EditSession.h"

#include <QCommandLineParser>
#include <stdexcept>

namespace glyphsmith::cli {

// A command line that does not fit the command: usage text, exit code 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Parses `args` (the command's own, without the program and command names) and checks
// the number of positional arguments.
void ParseOrThrow(QCommandLineParser& parser, const QStringList& args, int minPositional, int maxPositional);

// The option "--names FILE", with IconsHash.xml beside the program as its default.
void AddNamesOption(QCommandLineParser& parser);
// The names file to use, or empty when none is given and none lies beside the program.
QString NamesFileOption(const QCommandLineParser& parser);
// IconsHash.xml beside the program, or empty when there is none.
QString DefaultNamesFile();

// Opens the firmware as the window's open command does; GlyphError when no firmware
// could be loaded.
void OpenForCli(EditSession& session, CliHost& host, const QString& fileName, const QString& namesFile);

// PICTURE: "#N" (picture index), a hexadecimal id (the first picture with that id), or a
// readable name when names are loaded.
int ResolvePicture(const EditSession& session, const QString& picture);

// A text that can stand in a file name: every character but letters, digits, '-', '_'
// and '.' becomes '_', so no name from a firmware or names file can steer a path.
QString SafeFileNamePart(const QString& text);

// Refuses to overwrite an existing file unless `force` is set.
void CheckOverwrite(const QString& fileName, bool force);

// Writes text to standard output.
void Print(const QString& text);

} // namespace glyphsmith::cli
