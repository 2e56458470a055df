#pragma once

#include <QString>

namespace glyphsmith::cli {

// The manual pages, in roff, made from the command table. `dataFolder` is the installed
// data folder the pages name ("/usr/share/glyphsmith").
QString CliManualPage(const QString& dataFolder);
QString WindowManualPage(const QString& dataFolder);

// The bash completion of glyphsmith-cli, made from the command table.
QString BashCompletion();

} // namespace glyphsmith::cli
