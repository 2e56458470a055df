#pragma once

#include "core/editing/EditSession.h"

#include <functional>

namespace glyphsmith::test {

// The edits changed as no command changes them (a state that a damaged project or a fault
// could leave), set whole through the session's own primitive.
inline void ForgeEdits(EditSession& session, const std::function<void(EditState&)>& change)
{
    EditState forged = session.CurrentEdits();
    change(forged);
    session.PutBackState(forged);
}

} // namespace glyphsmith::test
