// Windows only: cmake/Windows.cmake compiles this into every program that links the engine.
//
// In the MinGW-w64 build, with Qt linked statically or as DLLs alike, the destructor of
// Qt's thread-local JIT stack for regular expressions reads freed memory when a thread
// that matched one ends, and the program crashes (the worker threads of a pack, for one). Matched without JIT, Qt keeps
// no such stack. Qt reads the setting once, at the first expression it compiles, so it is set as the program starts.

#include <QByteArray>

namespace {

[[maybe_unused]] const bool kRegexJitOff = qputenv("QT_ENABLE_REGEXP_JIT", "0");

} // namespace
