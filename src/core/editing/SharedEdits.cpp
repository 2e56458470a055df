// Pictures that share one original entry take every edit together. When an edit of one of
// them takes the place of an edit that was made through another, the user is told which.
#include "../base/Translation.h"
#include "EditSession.h"

#include <algorithm>

namespace glyphsmith {

std::vector<EditSession::SharedEdit> EditSession::EditsThroughSharers(int index,
                                                                      const std::vector<int>& sameCommand) const
{
    std::vector<SharedEdit> edits;
    if (state_.WorkingImages.empty())
        return edits;
    const std::int32_t origin = originals_.at(static_cast<std::size_t>(index)).OrigOffset;
    for (std::size_t k = 0; k < state_.WorkingImages.size(); ++k) {
        const TfnImage& w = state_.WorkingImages[k];
        if (originals_[k].OrigOffset != origin || !w.Changed())
            continue;
        const int source = w.EditSource >= 0 ? w.EditSource : static_cast<int>(k);
        const auto madeBy = [source](const SharedEdit& e) { return e.source == source; };
        if (source == index || std::find(sameCommand.begin(), sameCommand.end(), source) != sameCommand.end()
            || std::any_of(edits.begin(), edits.end(), madeBy))
            continue;
        edits.push_back({static_cast<int>(k), source, w.Deleted(), w.NewData});
    }
    return edits;
}

QStringList EditSession::ReplacedEditLines(int index, const std::vector<SharedEdit>& before) const
{
    QStringList lines;
    const QString edited = originals_.at(static_cast<std::size_t>(index)).Name;
    for (const SharedEdit& e : before) {
        const TfnImage& now = state_.WorkingImages.at(static_cast<std::size_t>(e.sharer));
        // Deleting again what was deleted, or giving the entry the same bytes, loses nothing.
        if (now.Changed() && now.Deleted() == e.deleted && now.NewData == e.newData)
            continue;
        const QString source = originals_.at(static_cast<std::size_t>(e.source)).Name;
        lines.append(e.deleted ? Tr("Image %1 shares its entry with image %2, so this edit of image %1 replaces the "
                                    "deletion of image %2.")
                                     .arg(edited, source)
                               : Tr("Image %1 shares its entry with image %2, so this edit of image %1 replaces the "
                                    "new picture of image %2.")
                                     .arg(edited, source));
    }
    return lines;
}

std::optional<Notice> ReplacedEditsNotice(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    return Notice{NoticeKind::EditReplaced, Tr("Warning"), lines.join(QStringLiteral("\n\r")), MessageIcon::Warning};
}

void EditSession::CopyToPictures(const TfnImage& record, const std::vector<int>& pictures)
{
    for (const int k : pictures)
        TakeRecord(k, record);
}

} // namespace glyphsmith
