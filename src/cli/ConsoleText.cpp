#include "ConsoleText.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace glyphsmith::cli {

void WriteText(std::FILE* stream, const QString& text)
{
#ifdef Q_OS_WIN
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(console, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
#endif
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace glyphsmith::cli
