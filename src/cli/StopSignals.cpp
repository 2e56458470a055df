#include "StopSignals.h"

#include "core/base/Stopping.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace glyphsmith::cli {

namespace {

volatile std::sig_atomic_t caught = 0; // the signal that asked to stop

#ifdef Q_OS_WIN
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (caught)
        ExitProcess(STATUS_CONTROL_C_EXIT);
    caught = SIGINT;
    RequestStop();
    return TRUE;
}
#else
void OnSignal(int signal)
{
    caught = signal;
    RequestStop();
}
#endif

} // namespace

void CatchStopSignals()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND; // the second time the signal does what it always does
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the caller has the program ignore (nohup, a background job) stays ignored.
        struct sigaction before { };
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
#endif
}

bool StoppedBySignal() { return caught != 0; }

void EndAsStopped()
{
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef Q_OS_WIN
    ExitProcess(STATUS_CONTROL_C_EXIT);
#else
    const int signal = caught;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
#endif
}

} // namespace glyphsmith::cli
