/*
 * Hashes what each original picture shows and groups the pictures by that hash, so that a picture
 * from another firmware can be found by content. The constructor does all the decoding, spread
 * over workers, and the lookups only read its results. Showing gives the pictures of one hash, and
 * Pick narrows them to one by the entry they lie in and by the identity's place, name and id. Pick
 * reads the session's original records, so the session must outlive the index.
 */
#include "ContentIndex.h"

#include "../base/Workers.h"
#include "../editing/EditSession.h"

#include <algorithm>
#include <functional>

namespace glyphsmith {

namespace {

// Pictures hashed by one worker at a time: enough to outweigh starting it.
constexpr std::size_t kChunk = 32;

} // namespace

ContentIndex::ContentIndex(EditSession& session)
    : session_(session)
{
    const Bytes firmware = session.Firmware();
    const std::int64_t picBase = session.TableInfo().PicBase;
    // A copy: the window may decode the session's own records while the workers run.
    TimArray images = session.OriginalImages();
    // Rounded up so that a last, partly filled chunk counts: 70 pictures make 3 chunks, 0 to 31,
    // 32 to 63 and 64 to 69.
    const std::size_t chunks = (images.size() + kChunk - 1) / kChunk;
    const std::vector<std::vector<PictureContent>> hashed
        = RunOnWorkers<std::vector<PictureContent>>(session.host(), chunks, [&](std::size_t chunk) {
              std::vector<PictureContent> contents;
              for (std::size_t i = chunk * kChunk; i < std::min(images.size(), (chunk + 1) * kChunk); ++i)
                  contents.push_back(ContentOfPicture(firmware, picBase, images, static_cast<int>(i)));
              return contents;
          });
    contents_.reserve(images.size());
    // Joined in chunk order, so that contents_[i] belongs to picture i, as Of expects.
    for (const std::vector<PictureContent>& chunk : hashed)
        contents_.insert(contents_.end(), chunk.begin(), chunk.end());
    // A picture without a hash keeps its place in contents_ but is not found by content. Going
    // upwards keeps each list in table order.
    for (std::size_t i = 0; i < contents_.size(); ++i)
        if (contents_[i].hash)
            byHash_[*contents_[i].hash].push_back(static_cast<int>(i));
}

ContentFind ContentIndex::Pick(const std::vector<int>& showing, const PictureIdentity& identity) const
{
    // The entries, each with its pictures in table order.
    std::vector<std::vector<int>> entries;
    QHash<std::int32_t, std::size_t> entryOf;
    for (const int i : showing) {
        // Pictures with the same original offset share an entry: pictures 4, 9 and 12 at offsets
        // 100, 300 and 100 make the entries {4, 12} and {9}.
        const std::int32_t origin = session_.OriginalImages().at(static_cast<std::size_t>(i)).OrigOffset;
        if (!entryOf.contains(origin)) {
            entryOf.insert(origin, entries.size());
            entries.emplace_back();
        }
        entries[entryOf.value(origin)].push_back(i);
    }
    if (entries.empty())
        return {};

    const auto id = [this](int i) { return session_.OriginalImages().at(static_cast<std::size_t>(i)).Name; };
    const auto sameId
        = [&](int i) { return !identity.id.isEmpty() && id(i).compare(identity.id, Qt::CaseInsensitive) == 0; };
    const std::function<bool(int)> tellers[] = {
        [&](int i) { return i == identity.index && sameId(i); },
        [&](int i) {
            return !identity.readable.isEmpty()
                   && session_.ReadableName(id(i)).compare(identity.readable, Qt::CaseInsensitive) == 0;
        },
        sameId,
    };
    // Each test narrows what the one before left, and one that matches no entry is passed over. If
    // the name leaves two of three entries, the id chooses between those two.
    for (const auto& tells : tellers) {
        if (entries.size() == 1)
            break;
        std::vector<std::vector<int>> told;
        for (const std::vector<int>& entry : entries)
            if (std::any_of(entry.begin(), entry.end(), tells))
                told.push_back(entry);
        if (!told.empty())
            entries = std::move(told);
    }
    if (entries.size() > 1) {
        ContentFind ambiguous;
        for (const std::vector<int>& entry : entries)
            ambiguous.candidates.push_back(entry.front());
        return ambiguous;
    }
    // Within the entry, the picture the identity tells best.
    const std::vector<int>& entry = entries.front();
    // Here the id goes before the readable name, unlike in the choice among entries.
    for (const auto& tells : {tellers[0], tellers[2], tellers[1]})
        if (const auto own = std::find_if(entry.begin(), entry.end(), tells); own != entry.end())
            return {*own, {}};
    return {entry.front(), {}};
}

} // namespace glyphsmith
