#pragma once

// Carrying a patch made for one version of the firmware to another: the patch read as edits
// of the firmware it was made for (as opening it does), each edited picture found in the
// other firmware by what its original shows (ContentIndex.h), and the same edits made there.
// Names and ids do not carry a picture over; they only tell apart pictures that show the same.

#include "../editing/PatchEdits.h"
#include "../formats/VkpApply.h"
#include "IconPack.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace glyphsmith {

class EditSession;

// What became of a patch as a whole.
enum class PortVerdict {
    Ported,           // its edits that could be carried are the edits of the other firmware now
    NoDataLines,      // it holds no data lines
    AlreadyHeld,      // the firmware it is said to be made for holds every byte of it already
    NoPictureChanged, // it changes no picture of that firmware
    DoesNotMatch,     // lines of it find other old bytes in that firmware, and going on was not chosen
};

// What became of one edit of the patch.
enum class PortState {
    Carried,        // made in the other firmware, found by its original's content
    Gone,           // no picture there shows the original
    Ambiguous,      // several pictures there show the original, and nothing tells which
    LinkTargetGone, // the picture it links to is gone there, or ambiguous
    SameTarget,     // an earlier edit of the patch reaches the same picture there
    KindRefused,    // the picture there is of a kind that cannot take the edit
    Refused,        // the replacement was refused there (`reason` says why)
    LeftOut,        // the replacement was left out so that the other edits fit the free space
    Stopped,        // the user stopped the command before it was made
};

// One edit of the patch and what became of it.
struct PortedEdit {
    PatchEditKind kind = PatchEditKind::Replaced;
    std::vector<int> from; // the pictures of the patch's firmware it edits, in table order
    int fromLinkTarget = -1;
    PortState state = PortState::Carried;
    // The pictures of the other firmware it reaches (Carried, and the states after the find:
    // SameTarget, KindRefused, Refused, LeftOut, Stopped), in table order.
    std::vector<int> to;
    int toLinkTarget = -1;
    // Ambiguous, LinkTargetGone: a picture of each entry there that shows the original.
    std::vector<int> candidates;
    QString reason;    // Refused, LeftOut: why; SameTarget: the earlier edit's pictures
    QStringList notes; // what the user is told of a carried replacement: reduced colours, warnings
};

// How a patch was carried over. Nothing in the other firmware changes unless the verdict is
// Ported.
struct PortOutcome {
    PortVerdict verdict = PortVerdict::Ported;
    std::vector<VkpMismatch> mismatches; // the lines whose old bytes differ from the patch's firmware
    std::int64_t mismatchedLines = 0;
    std::vector<PortedEdit> edits;           // in the table order of the patch's firmware
    std::vector<PatchUnreadable> unreadable; // pictures the patch changes that cannot be read: not carried
    std::int64_t outsideBytes = 0;           // bytes it changes outside the pictures: never carried
    int editedBefore = 0;                    // pictures of the other firmware whose edits the port replaced
    bool stopped = false;
    PackReplaceSummary replacements; // the batch of the replacements carried

    int Carried() const;
    // Some edit of the patch was not carried, or the patch changes more than its pictures.
    bool DoneInPart() const;
    // One line for each edit, the pictures that cannot be read and the bytes outside the
    // pictures: what was carried and how it was found, or why not.
    QStringList ReportLines(const EditSession& from, const EditSession& to) const;
    // "Carried N of M edits." and, at most `listed` of them, the lines of those not carried.
    QString SummaryText(const EditSession& from, const EditSession& to, std::size_t listed) const;
};

// What the user chose in advance where the command would ask.
struct PortChoices {
    bool goOnOverMismatch = false; // port a patch whose old bytes differ from its firmware
};

// Ports `patch` (the bytes of a VKP file), made for the firmware of `from`, to the firmware of
// `to`: its deletions, links (where the linked picture is found too) and replacements of the
// pictures found there, in place of the edits `to` held, as one undoable step. Replacements
// are prepared from the patch's pictures in the firmware's channel order, so a picture keeps
// its every pixel (a PNG entry into a PNG entry byte for byte), and are judged as a batch: with
// "Reduce colors to fit", reduced while the edits do not place, and what still does not place
// is left out. GlyphError for a patch that cannot be read or writes outside the firmware.
PortOutcome PortPatch(EditSession& from, const QByteArray& patch, EditSession& to, const PortChoices& choices = {});

} // namespace glyphsmith
