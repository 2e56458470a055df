#include "VkpApply.h"

#include "../base/Error.h"
#include "../base/HexText.h"
#include "../base/Translation.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace glyphsmith {

PatchedFirmware::PatchedFirmware(Bytes original)
    : original_(original)
{
}

const std::uint8_t* PatchedFirmware::FindPage(std::int64_t page) const
{
    if (page == lastPage_)
        return lastData_;
    const auto it = pages_.find(page);
    return it == pages_.end() ? nullptr : it->second.get();
}

std::uint8_t* PatchedFirmware::Page(std::int64_t page)
{
    if (page == lastPage_)
        return lastData_;
    auto& data = pages_[page];
    if (!data) {
        const std::int64_t start = page * kPageSize;
        const std::int64_t length = std::min(kPageSize, Size() - start);
        data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(kPageSize));
        std::memcpy(data.get(), original_.data() + start, static_cast<std::size_t>(length));
    }
    lastPage_ = page;
    lastData_ = data.get();
    return lastData_;
}

void PatchedFirmware::Read(std::int64_t position, std::int64_t length, std::uint8_t* out) const
{
    while (length > 0) {
        const std::int64_t page = position / kPageSize;
        const std::int64_t within = position % kPageSize;
        const std::int64_t n = std::min(length, kPageSize - within);
        const std::uint8_t* data = FindPage(page);
        std::memcpy(out, data ? data + within : original_.data() + position, static_cast<std::size_t>(n));
        position += n;
        out += n;
        length -= n;
    }
}

bool PatchedFirmware::Write(std::int64_t position, const std::uint8_t* bytes, std::int64_t length)
{
    bool changed = false;
    while (length > 0) {
        const std::int64_t page = position / kPageSize;
        const std::int64_t within = position % kPageSize;
        const std::int64_t n = std::min(length, kPageSize - within);
        const std::uint8_t* now = FindPage(page);
        if (std::memcmp(now ? now + within : original_.data() + position, bytes, static_cast<std::size_t>(n)) != 0) {
            std::memcpy(Page(page) + within, bytes, static_cast<std::size_t>(n));
            changed = true;
        }
        position += n;
        bytes += n;
        length -= n;
    }
    return changed;
}

std::vector<ByteSpan> PatchedFirmware::ChangedSpans() const
{
    std::vector<std::int64_t> pages;
    pages.reserve(pages_.size());
    for (const auto& [page, data] : pages_)
        pages.push_back(page);
    std::sort(pages.begin(), pages.end());
    std::vector<ByteSpan> spans;
    for (const std::int64_t page : pages) {
        const std::uint8_t* data = pages_.at(page).get();
        const std::int64_t start = page * kPageSize;
        const std::int64_t length = std::min(kPageSize, Size() - start);
        for (std::int64_t k = 0; k < length; ++k) {
            if (data[k] == original_[static_cast<std::size_t>(start + k)])
                continue;
            if (!spans.empty() && spans.back().position + spans.back().length == start + k)
                ++spans.back().length;
            else
                spans.push_back({start + k, 1});
        }
    }
    return spans;
}

std::vector<std::uint8_t> PatchedFirmware::Materialize() const
{
    std::vector<std::uint8_t> copy(original_.begin(), original_.end());
    for (const auto& [page, data] : pages_) {
        const std::int64_t start = page * kPageSize;
        std::memcpy(copy.data() + start, data.get(), static_cast<std::size_t>(std::min(kPageSize, Size() - start)));
    }
    return copy;
}

QString AddressText(std::int64_t address)
{
    return address < 0 ? QStringLiteral("-") + Hex(static_cast<std::uint64_t>(-address), 8)
                       : Hex(static_cast<std::uint64_t>(address), 8);
}

std::vector<VkpOverlap> FindOverlaps(const VkpPatch& patch)
{
    // The bytes written so far as disjoint runs: first address -> (end, line that wrote them).
    // While the lines follow each other in ascending order, nothing is kept but their end.
    struct Run {
        std::int64_t end;
        std::int64_t line;
    };
    std::map<std::int64_t, Run> runs;
    bool ascending = true;
    std::int64_t ascendingEnd = std::numeric_limits<std::int64_t>::min();
    std::vector<VkpOverlap> overlaps;
    for (std::size_t k = 0; k < patch.writes.size(); ++k) {
        const VkpWrite& w = patch.writes[k];
        if (w.length == 0)
            continue;
        const std::int64_t start = w.address;
        const std::int64_t end = start + static_cast<std::int64_t>(w.length);
        if (ascending && start >= ascendingEnd) {
            ascendingEnd = end;
            continue;
        }
        if (ascending) {
            ascending = false;
            for (std::size_t j = 0; j < k; ++j)
                if (patch.writes[j].length > 0)
                    runs.emplace_hint(runs.end(), patch.writes[j].address,
                                      Run{patch.writes[j].address + static_cast<std::int64_t>(patch.writes[j].length),
                                          patch.writes[j].line});
        }
        auto it = runs.upper_bound(start);
        if (it != runs.begin() && std::prev(it)->second.end > start)
            --it;
        if (it != runs.end() && it->first < end)
            overlaps.push_back({w.line, std::max(start, it->first), it->second.line});
        // The runs this line covers give way to it; the parts outside it stay.
        while (it != runs.end() && it->first < end) {
            const std::int64_t runStart = it->first;
            const Run run = it->second;
            it = runs.erase(it);
            if (runStart < start)
                runs.emplace(runStart, Run{start, run.line});
            if (run.end > end)
                it = runs.emplace(end, Run{run.end, run.line}).first;
        }
        runs.emplace(start, Run{end, w.line});
    }
    return overlaps;
}

VkpApplication ApplyVkp(const VkpPatch& patch, Bytes firmware, std::uint32_t imageBase)
{
    VkpApplication result{PatchedFirmware(firmware), 0, {}, 0, {}, 0, {}, false};
    PatchedFirmware& patched = result.firmware;
    bool changes = false;
    for (const VkpWrite& w : patch.writes) {
        const std::int64_t position = w.address - std::int64_t(imageBase);
        const auto length = static_cast<std::int64_t>(w.length);
        const auto oldLength = static_cast<std::int64_t>(w.oldLength);
        if (!Fits(firmware, position, std::max(length, oldLength)))
            throw GlyphError(Tr("Line %1 of the patch writes outside the firmware: address %2")
                                 .arg(w.line)
                                 .arg(AddressText(w.address)));
        const std::uint8_t* held = firmware.data() + position;
        if (!w.hasOld) {
            if (result.unchecked.size() < kNamedMismatches)
                result.unchecked.push_back({w.line, w.address});
            ++result.uncheckedLines;
        } else if (std::memcmp(held, patch.OldBytes(w), w.oldLength) != 0) {
            if (result.mismatches.size() < kNamedMismatches)
                result.mismatches.push_back(
                    {w.line, w.address,
                     QByteArray(reinterpret_cast<const char*>(patch.OldBytes(w)), static_cast<qsizetype>(oldLength)),
                     QByteArray(reinterpret_cast<const char*>(held), static_cast<qsizetype>(oldLength))});
            ++result.mismatchedLines;
        }
        if (patched.Write(position, patch.NewBytes(w), length))
            changes = true;
    }
    const std::vector<VkpOverlap> overlaps = FindOverlaps(patch);
    result.overlappingLines = static_cast<std::int64_t>(overlaps.size());
    result.overlaps.assign(overlaps.begin(),
                           overlaps.begin() + std::min<std::ptrdiff_t>(std::ssize(overlaps), kNamedMismatches));
    result.alreadyHeld = !patch.writes.empty() && !changes;
    return result;
}

} // namespace glyphsmith
