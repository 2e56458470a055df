#pragma once

#include <QStringList>

namespace glyphsmith::cli {

// Each command takes its own arguments and returns the exit code.
int RunInfo(const QStringList& args);
int RunList(const QStringList& args);
int RunExport(const QStringList& args);
int RunExportAll(const QStringList& args);
int RunMakeDemo(const QStringList& args);
int RunPatch(const QStringList& args);
int RunRestorePatch(const QStringList& args);
int RunInspectVkp(const QStringList& args);

} // namespace glyphsmith::cli
