// One libFuzzer target; GLYPHSMITH_FUZZ_ENTRY names the harness it drives.
#include "harness/Harnesses.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt wants an application object for the program's folder and its plugins.
    static QCoreApplication app(*argc, *argv);
    // No external picture tools while fuzzing: the built-in conversion runs, and fast.
    qputenv("PATH", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return glyphsmith::fuzz::GLYPHSMITH_FUZZ_ENTRY(data, size);
}
