#pragma once

// The pictures of a demo firmware a test picks by kind, and by how they use their entries.

#include "demo/DemoFirmware.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace glyphsmith::test {

enum class EntryUse {
    Any,      // every picture of the kind
    OwnEntry, // its entry is its own: it uses no earlier picture's
    Alone,    // its own entry, which no other picture uses either
    Shared,   // its own entry, which later pictures use too
};

// The pictures of `kind` after `after`, in table order, that `use` allows; `count` of them
// at most.
inline std::vector<int> DemoPictures(const demo::DemoFirmware& demo, TImageKind kind, EntryUse use,
                                     std::size_t count = std::numeric_limits<std::size_t>::max(), int after = -1)
{
    std::vector<bool> shared(demo.pictures.size(), false);
    for (const demo::DemoPicture& p : demo.pictures)
        if (p.sharesEntryWith >= 0)
            shared[static_cast<std::size_t>(p.sharesEntryWith)] = true;
    std::vector<int> found;
    for (auto i = static_cast<std::size_t>(after + 1); i < demo.pictures.size() && found.size() < count; ++i) {
        const demo::DemoPicture& p = demo.pictures[i];
        const bool own = p.sharesEntryWith < 0;
        const bool allowed = use == EntryUse::Any || (use == EntryUse::OwnEntry && own)
                             || (use == EntryUse::Alone && own && !shared[i])
                             || (use == EntryUse::Shared && own && shared[i]);
        if (p.kind == kind && allowed)
            found.push_back(static_cast<int>(i));
    }
    return found;
}

// The first of them, or -1.
inline int FirstDemoPicture(const demo::DemoFirmware& demo, TImageKind kind, int after = -1,
                            EntryUse use = EntryUse::OwnEntry)
{
    const std::vector<int> found = DemoPictures(demo, kind, use, 1, after);
    return found.empty() ? -1 : found.front();
}

} // namespace glyphsmith::test
