#pragma once

// What a command has to tell its user, short of a failure that stops it (GlyphError): a
// refusal of what was asked, a warning beside what was done, or how it went. Each notice
// has a kind, which a front end and a test tell notices apart by, never by their words; the
// picture and the place in the firmware it concerns; and the box the user is shown, in the
// system's own words. Commands return them in their outcome and show nothing themselves:
// the window puts them in boxes, the command line prints them.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace glyphsmith {

enum class MessageIcon { Error, Warning, Question, Information };

// Every kind of notice, by what it is about. The refusals say why nothing (or not all) was
// done; the others are said beside what was done.
enum class NoticeKind : std::uint8_t {
    // Opening a firmware: refusals.
    NotBabeFile,  // an MBN file that is no BABE container, or a damaged one
    BabeVersion,  // a BABE container of a version this program does not read
    NoImageTable, // no image table, or one the end of the firmware cuts off

    // Editing pictures: refusals.
    KindNotReplaceable, // a black-and-white or unknown picture cannot be built anew
    KindNotDeletable,   // black-and-white pictures of a selection were left as they were
    GlobalDeletedInUse, // the shared deleted picture is needed by the other edits
    NotAnAddress,       // a link's text is no hexadecimal number
    NoImageAtAddress,   // no picture's entry lies where a link points
    LinkTargetChanged,  // the picture linked to is changed, or of unknown kind
    TooBig,             // more data than any entry could ever take
    FileRefused,        // the replacement's file cannot make an entry
    // Editing pictures: said beside an edit made.
    EditReplaced, // the edit takes the place of one made through a picture sharing the entry
    ToolFailed,   // an external picture tool failed; the command went on without it
    FileWarning,  // what the replacement's file loses in its entry
    ReducedToFit, // the replacement's colours were reduced to fit
    OtherSize,    // the file's picture is of another size than the picture it replaces
    DoesNotPlace, // after the edit, the edits do not all fit the free space

    // Patches.
    NothingToWrite,        // refusal: no picture is changed, or the changes make no byte differ
    NotEnoughSpace,        // refusal: the new entries do not fit the free blocks
    VerifyFailed,          // refusal: the patch does not give the firmware expected
    PreviewFailed,         // the patch was written, its preview could not be made
    PatchHoldsNothing,     // refusal: the patch holds no data lines
    PatchAlreadyHeld,      // refusal: the firmware holds every byte of the patch already
    PatchChangesNoPicture, // refusal: the patch changes no picture of the firmware
    PatchMismatch,         // refusal: lines of the patch do not match, and going on was not chosen
    PatchAlsoChanges,      // the edits before it were replaced, or bytes outside the pictures change

    // Projects.
    ProjectOldVersion,    // refusal: made by a version with bugs, and loading it was not chosen
    ProjectTooNew,        // refusal: made by a newer version
    ProjectOtherFirmware, // refusal: made for another firmware, and loading it was not chosen
    ProjectNothingFits,   // refusal: no picture of the project is one of this firmware
    ProjectLoaded,        // what of the project was loaded into another firmware

    // Packs.
    FilesExist,       // refusal: the files to write exist, and writing over them was not chosen
    PicturesNotSaved, // pictures of the pack could not be written
    ManifestNotSaved, // the pack's manifest could not be written
    BatchSummary,     // how replacing from folders went
};

struct Notice {
    NoticeKind kind;
    QString caption; // the box's caption
    QString text;    // what the user is shown
    MessageIcon icon = MessageIcon::Warning;
    int picture = -1;        // the picture it concerns, or -1
    std::int64_t place = -1; // the position in the firmware it concerns, or -1
};

// What a command did: whether it changed the edits, what it refused and why, and what else
// the user is told, in the order it arose.
struct Outcome {
    bool changed = false;
    std::optional<Notice> refusal;
    std::vector<Notice> notices;

    bool Refused() const { return refusal.has_value(); }
    bool Refused(NoticeKind kind) const { return refusal && refusal->kind == kind; }
    // Whether some notice is of `kind` (the refusal too).
    bool Says(NoticeKind kind) const;
    void Tell(Notice notice) { notices.push_back(std::move(notice)); }
    void Refuse(Notice notice) { refusal = std::move(notice); }
    // What another command of this one said, after what this one said.
    void Take(Outcome other);
    // Every text it said, the notices' then the refusal's, one a line: for a log or a failure.
    QString AllText() const;
};

inline bool Outcome::Says(NoticeKind kind) const
{
    if (Refused(kind))
        return true;
    for (const Notice& n : notices)
        if (n.kind == kind)
            return true;
    return false;
}

inline QString Outcome::AllText() const
{
    QStringList lines;
    for (const Notice& n : notices)
        lines.append(n.text);
    if (refusal)
        lines.append(refusal->text);
    return lines.join(QLatin1Char('\n'));
}

inline void Outcome::Take(Outcome other)
{
    changed = changed || other.changed;
    for (Notice& n : other.notices)
        notices.push_back(std::move(n));
    if (other.refusal)
        refusal = std::move(other.refusal);
}

} // namespace glyphsmith
