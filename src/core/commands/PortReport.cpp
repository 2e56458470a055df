// What a port says of each edit of the patch: carried and how found, or why not.
#include "../base/Translation.h"
#include "../editing/EditSession.h"
#include "OpenPatch.h"
#include "PortPatch.h"

namespace glyphsmith {

namespace {

// The edit as the patch made it: "#12 1A2B deleted", "#12 1A2B linked to #13 1A2C".
QString EditText(const EditSession& from, const PortedEdit& e)
{
    // The edit's source indices count in the patch's own firmware, so they are looked up in
    // `from`; `e.to` and `e.candidates` belong to `to`.
    QString pictures = PicturesText(from, e.from);
    switch (e.kind) {
    case PatchEditKind::Deleted: return Tr("%1 deleted").arg(pictures);
    // Both texts go in with one arg call, so a percent marker inside the first is not taken for
    // the place of the second.
    case PatchEditKind::Linked: return Tr("%1 linked to %2").arg(pictures, PicturesText(from, {e.fromLinkTarget}));
    case PatchEditKind::Replaced: return Tr("%1 replaced").arg(pictures);
    }
    // Reached only by a kind outside the cases above; the pictures are still named.
    return pictures;
}

// What became of it.
QString StateText(const EditSession& from, const EditSession& to, const PortedEdit& e)
{
    const QString there = PicturesText(to, e.to);
    switch (e.state) {
    case PortState::Carried: {
        QString text
            = e.kind == PatchEditKind::Linked
                  ? Tr("carried to %1, linked to %2, found by content").arg(there, PicturesText(to, {e.toLinkTarget}))
                  : Tr("carried to %1, found by content").arg(there);
        // Notes are appended for a carried edit only; the other states return without them.
        for (const QString& note : e.notes)
            text += QStringLiteral("; ") + note;
        return text;
    }
    case PortState::Gone: return Tr("not carried: no picture of this firmware shows its original");
    case PortState::Ambiguous:
        return Tr("not carried: %1 show its original, and nothing tells which").arg(SomePicturesText(to, e.candidates));
    // Two failures share this state, told apart by the candidates: none means the link target's
    // original was not found, some means several pictures show it.
    case PortState::LinkTargetGone:
        return e.candidates.empty()
                   ? Tr("not carried: no picture of this firmware shows the original of %1")
                         .arg(PicturesText(from, {e.fromLinkTarget}))
                   : Tr("not carried: %1 show the original of %2, and nothing tells which")
                         .arg(SomePicturesText(to, e.candidates), PicturesText(from, {e.fromLinkTarget}));
    // Here `reason` is set into the sentence as the name of the other edit, not added after a
    // colon as an explanation.
    case PortState::SameTarget: return Tr("not carried: the edit of %1 reaches %2 already").arg(e.reason, there);
    case PortState::KindRefused: return Tr("not carried: %1 is of a kind that cannot take it").arg(there);
    case PortState::Refused: return Tr("refused at %1: %2").arg(there, e.reason);
    case PortState::LeftOut: return Tr("left out at %1: %2").arg(there, e.reason);
    case PortState::Stopped: return Tr("not carried: stopped before it was made");
    }
    return {};
}

} // namespace

// The order is fixed: one line for each edit, at the edit's own index, then the unreadable
// pictures, then the outside bytes. SummaryText matches lines to edits by that index, so an edit
// must not be skipped or given two lines.
QStringList PortOutcome::ReportLines(const EditSession& from, const EditSession& to) const
{
    QStringList lines;
    for (const PortedEdit& e : edits)
        lines.append(EditText(from, e) + QStringLiteral(": ") + StateText(from, to, e));
    for (const PatchUnreadable& u : unreadable)
        lines.append((u.afterPatch ? Tr("%1: not carried: it cannot be read after the patch: %2")
                                   : Tr("%1: not carried: it cannot be read in the firmware of the patch: %2"))
                         .arg(PicturesText(from, u.images), u.reason));
    if (outsideBytes > 0)
        lines.append(TrN("%1 byte the patch changes outside the pictures is not carried.",
                         "%1 bytes the patch changes outside the pictures are not carried.", outsideBytes)
                         .arg(outsideBytes));
    return lines;
}

QString PortOutcome::SummaryText(const EditSession& from, const EditSession& to, std::size_t listed) const
{
    // The plural follows the number of edits, not the number carried: "Carried 1 of 3 edits."
    // Unreadable pictures are not in either number.
    QStringList lines{TrN("Carried %1 of %2 edit.", "Carried %1 of %2 edits.", static_cast<qint64>(edits.size()))
                          .arg(Carried())
                          .arg(edits.size())};
    if (editedBefore > 0)
        lines.append(TrN("The port's edits take the place of the edits before it, of %1 picture.",
                         "The port's edits take the place of the edits before it, of %1 pictures.", editedBefore)
                         .arg(editedBefore));
    QStringList notCarried;
    const QStringList report = ReportLines(from, to);
    for (std::size_t k = 0; k < static_cast<std::size_t>(report.size()); ++k)
        if (k >= edits.size() || edits[k].state != PortState::Carried)
            notCarried.append(report[static_cast<qsizetype>(k)]);
    if (!notCarried.isEmpty()) {
        lines.append(Tr("Not carried:"));
        lines += notCarried.mid(0, static_cast<qsizetype>(listed));
        // With 14 lines and `listed` 10, ten are shown and "...and 4 more" follows; with exactly
        // 10 nothing is added.
        if (static_cast<std::size_t>(notCarried.size()) > listed)
            lines.append(Tr("...and %1 more; the log lists them all.").arg(notCarried.size() - qsizetype(listed)));
    }
    return lines.join(QStringLiteral("\n\r"));
}

} // namespace glyphsmith
