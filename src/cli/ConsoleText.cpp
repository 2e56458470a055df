#include "ConsoleText.h"

#include "core/base/SystemFiles.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace glyphsmith::cli {

#ifdef Q_OS_WIN
namespace {

// The console a stream writes to, or nothing when it is redirected.
HANDLE ConsoleOf(std::FILE* stream, DWORD& mode)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

} // namespace
#endif

void WriteText(std::FILE* stream, const QString& text)
{
#ifdef Q_OS_WIN
    DWORD mode = 0;
    if (const HANDLE console = ConsoleOf(stream, mode)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(console, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
#endif
    // The system's 8-bit form, in which a file's name keeps the bytes it has.
    std::fputs(SystemFileName(text).constData(), stream);
}

bool IsTerminal(std::FILE* stream)
{
#ifdef Q_OS_WIN
    DWORD mode = 0;
    const HANDLE console = ConsoleOf(stream, mode);
    return console
           && ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
               || SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
#else
    return isatty(fileno(stream)) != 0;
#endif
}

QString TextLineEnd()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

} // namespace glyphsmith::cli
