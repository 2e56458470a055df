#include "CliSupport.h"
#include "Commands.h"
#include "core/Error.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>

namespace {

constexpr char kUsage[]
    = "usage: glyphsmith-cli COMMAND [ARGUMENTS]\n"
      "\n"
      "Commands:\n"
      "  info FIRMWARE [--names FILE] [--json]\n"
      "  list FIRMWARE [--names FILE] [--json]\n"
      "  export FIRMWARE PICTURE OUT.png [--raw] [--force] [--names FILE]\n"
      "  export-all FIRMWARE OUTDIR [--raw] [--force] [--names FILE]\n"
      "  make-demo OUTDIR [--pictures N] [--size BYTES] [--seed N]\n"
      "  patch FIRMWARE [OUT.vkp] [--replace PICTURE=FILE.png]... [--delete PICTURE]...\n"
      "        [--restore PICTURE]... [--link PICTURE=HEXOFFSET]... [--restore-all]\n"
      "        [--version TEXT] [--raw] [--all-graphics] [--names FILE] [--log FILE]\n"
      "        [--force] [--yes] [--project IN.imt] [--save-project OUT.imt] [--verbose]\n"
      "        [--apply-vkp IN.vkp]...\n"
      "  restore-patch FIRMWARE OUT.vkp [--version TEXT] [--force]\n"
      "  inspect-vkp FIRMWARE IN.vkp [--json]\n"
      "\n"
      "FIRMWARE is a RAW dump or an MBN file. PICTURE is #N (picture index), a\n"
      "hexadecimal id, or a readable name when names are loaded. --names defaults to\n"
      "IconsHash.xml beside the program when that file exists.\n";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glyphsmith-cli"));
    const QStringList args = QCoreApplication::arguments();
    using namespace glyphsmith::cli;

    const std::map<QString, int (*)(const QStringList&)> commands{
        {QStringLiteral("info"), RunInfo},
        {QStringLiteral("list"), RunList},
        {QStringLiteral("export"), RunExport},
        {QStringLiteral("export-all"), RunExportAll},
        {QStringLiteral("make-demo"), RunMakeDemo},
        {QStringLiteral("patch"), RunPatch},
        {QStringLiteral("restore-patch"), RunRestorePatch},
        {QStringLiteral("inspect-vkp"), RunInspectVkp},
    };
    if (args.size() < 2 || args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h")) {
        std::fputs(kUsage, args.size() < 2 ? stderr : stdout);
        return args.size() < 2 ? 2 : 0;
    }
    const auto command = commands.find(args.at(1));
    if (command == commands.end()) {
        std::fprintf(stderr, "error: unknown command \"%s\"\n\n%s", qPrintable(args.at(1)), kUsage);
        return 2;
    }
    try {
        return command->second(args.mid(2));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "error: %s\n\n%s", e.what(), kUsage);
        return 2;
    } catch (const glyphsmith::GlyphError& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(TerminalText(e.message())));
        return 1;
    }
}
