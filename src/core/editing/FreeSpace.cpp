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
        if (OriginalImages[i].Size < 0 && KindOf(OriginalImages[i].Kind).decodable)
            MeasureImage(Firmware(), TableInfo.PicBase, OriginalImages, static_cast<int>(i));
        blocks.push_back({OriginalImages[i].Offset, FreedLength(OriginalImages[i]), 0});
    }
    return blocks;
}

void EditSession::RebuildFreeBlocks()
{
    FreeBlocks = FreedBlocks(WorkingImages);
    NormalizeFreeBlocks(FreeBlocks);
    ++changes_;
}

void EditSession::LogFreeSpace()
{
    SortBlocksByOffset(FreeBlocks);
    for (const QString& line : FreeSpaceLogLines(FreeBlocks))
        host_->Log(line);
}

FreeSpaceLine FreeSpaceLineOf(EditSession& session)
{
    if (session.FreeBlocks.empty())
        return {};
    const SpaceVerdict verdict = CheckSpace(session);
    FreeSpaceLine line{FreeSpaceStatistics(session.FreeBlocks, session.NeedCount, session.NeedBytes), verdict.Places()};
    if (!verdict.Places())
        line.text += QStringLiteral("\n\r") + ShortOfSpaceText(session, verdict);
    return line;
}

} // namespace glyphsmith
