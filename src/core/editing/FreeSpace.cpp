// The free blocks the edits leave: rebuilt from the working table, told of in one line, and
// logged.
#include "FreeSpace.h"

#include "../base/Host.h"
#include "../codec/EntryDecoder.h"
#include "EditSession.h"
#include "SpaceCheck.h"

namespace glyphsmith {

TBlockArray EditSession::FreedBlocks(const TimArray& working)
{
    TBlockArray blocks;
    for (std::size_t i = 0; i < working.size(); ++i) {
        if (!working[i].Changed())
            continue;
        // A freed entry's length must be known whatever happens to have been decoded: a
        // record still at Size -1 would free 10 bytes, and duplicate removal could keep that
        // block in place of the real one.
        if (originals_[i].Size < 0 && KindOf(originals_[i].Kind).decodable)
            MeasureImage(Firmware(), tableInfo_.PicBase, originals_, static_cast<int>(i));
        blocks.push_back({originals_[i].Offset, FreedLength(originals_[i]), 0});
    }
    return blocks;
}

void EditSession::RebuildFreeBlocks()
{
    state_.FreeBlocks = FreedBlocks(state_.WorkingImages);
    NormalizeFreeBlocks(state_.FreeBlocks);
    ++changes_;
}

void EditSession::LogFreeSpace()
{
    SortBlocksByOffset(state_.FreeBlocks);
    for (const QString& line : FreeSpaceLogLines(state_.FreeBlocks))
        host_->Log(line);
}

FreeSpaceLine FreeSpaceLineOf(EditSession& session)
{
    if (session.FreeBlocks().empty())
        return {};
    const SpaceVerdict verdict = CheckSpace(session);
    FreeSpaceLine line{FreeSpaceStatistics(session.FreeBlocks(), session.NeedCount(), session.NeedBytes()),
                       verdict.Places()};
    if (!verdict.Places())
        line.text += QStringLiteral("\n\r") + ShortOfSpaceText(session, verdict);
    return line;
}

} // namespace glyphsmith
