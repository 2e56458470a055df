#pragma once

namespace glyphsmith::cli {

class ParsedArguments;

// Each command takes its parsed arguments and returns the exit code.
int RunInfo(const ParsedArguments& args);
int RunList(const ParsedArguments& args);
int RunMatch(const ParsedArguments& args);
int RunExport(const ParsedArguments& args);
int RunExportAll(const ParsedArguments& args);
int RunMakeDemo(const ParsedArguments& args);
int RunPatch(const ParsedArguments& args);
int RunRestorePatch(const ParsedArguments& args);
int RunInspectVkp(const ParsedArguments& args);
int RunPort(const ParsedArguments& args);

} // namespace glyphsmith::cli
