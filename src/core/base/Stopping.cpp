#include "Stopping.h"

#include "Translation.h"

#include <atomic>

namespace glyphsmith {

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void RequestStop() { stopRequested.store(true); }

bool IsStopRequested() { return stopRequested.load(); }

void ClearStopRequest() { stopRequested.store(false); }

StoppedError::StoppedError()
    : GlyphError(Tr("Stopped."))
{
}

void ThrowIfStopRequested()
{
    if (IsStopRequested())
        throw StoppedError();
}

} // namespace glyphsmith
