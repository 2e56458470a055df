/*
 * Turns raw fuzz input into calls of the parsers and editing commands, and aborts the process when
 * a result breaks a property that must hold. A GlyphError caught on the way is a normal answer and
 * is only noted down. The runs that edit share sessions that outlive them, so they reset the
 * editing state first, then run the command, then usually make a patch from the result. What the
 * commands say gathers in one static list, which a RunOutcome object clears at the start of a run
 * and copies for LastOutcome at its end.
 */
#include "Harnesses.h"

#include "FuzzSession.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/HexText.h"
#include "core/codec/EntryDecoder.h"
#include "core/codec/Inflate.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PackManifest.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/PortPatch.h"
#include "core/commands/ProjectCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/firmware/BabeContainer.h"
#include "core/firmware/FirmwareBuffer.h"
#include "core/firmware/ImageNames.h"

#include <QFile>
#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace glyphsmith::fuzz {

namespace {

// Aborting rather than throwing keeps a broken property from being caught as an ordinary failure.
// No destructors run, so LastOutcome's stored list is not updated for such a run.
[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}

QStringList& StoredOutcome()
{
    static QStringList outcome;
    return outcome;
}

// What the commands of one run said, each "caption: text" as a front end shows it: the
// outcome of the run, stored on every way out.
class RunOutcome {
public:
    explicit RunOutcome(QString scratch)
        : scratch_(std::move(scratch))
    {
        // The destructor copies the list but does not empty it, so lines of the run before are
        // dropped here.
        Said().clear();
    }
    // Runs on early returns too, because each harness holds the object as a local made before its
    // size check: an input that is too short stores an empty outcome, not the one before it.
    ~RunOutcome()
    {
        QStringList& outcome = StoredOutcome();
        outcome.clear();
        for (QString line : Said()) {
            // The temporary folder's name differs between processes, so a fixed word takes its
            // place and outcomes stay comparable. An empty path is skipped, since replacing an
            // empty string would insert the word all through the line.
            if (!scratch_.isEmpty())
                line.replace(scratch_, QStringLiteral("SCRATCH"));
            // The two-character breaks must come first: "a\r\nb" becomes "a | b", while replacing
            // the single characters first would leave two bars for one break.
            for (const char* lineBreak : {"\r\n", "\n\r", "\n", "\r"})
                line.replace(QLatin1String(lineBreak), QLatin1String(" | "));
            outcome.append(line);
        }
    }
    RunOutcome(const RunOutcome&) = delete;
    RunOutcome& operator=(const RunOutcome&) = delete;

    // Static, so that Say and Failed can add lines without being handed the RunOutcome of the run.
    static QStringList& Said()
    {
        static QStringList said;
        return said;
    }

private:
    QString scratch_;
};

void Say(const Notice& notice) { RunOutcome::Said().append(notice.caption + QStringLiteral(": ") + notice.text); }

// What a command said: its notices, then its refusal, as the window shows them in boxes (a
// reduction and the lines a patch goes on over are said otherwise).
template <class T>
const T& Said(const T& outcome)
{
    for (const Notice& notice : outcome.notices)
        if (notice.kind != NoticeKind::ReducedToFit && notice.kind != NoticeKind::PatchMismatch)
            Say(notice);
    if (outcome.refusal)
        Say(*outcome.refusal);
    // Handing back the same reference lets a call be wrapped in place. A temporary outcome lives
    // only to the end of that expression, so a caller that needs it longer must copy it, as Patch
    // does.
    return outcome;
}

// A failure is told as a front end tells it.
void Failed(const GlyphError& e) { RunOutcome::Said().append(QStringLiteral("Failed: ") + e.message()); }

QByteArray Copy(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Everything of the editing state that a command may change.
std::string State(const EditSession& s)
{
    // Flattens the state to one string, so a harness can take it before a command and compare it
    // with == afterwards. New entry data goes in as a hash, which keeps the string short.
    std::string out = std::to_string(s.GlobalDeletedOffset()) + "/" + std::to_string(s.GlobalDeletedIndex()) + "/"
                      + std::to_string(s.NeedCount()) + "/" + std::to_string(s.NeedBytes()) + "/"
                      + std::to_string(s.NeedLargest()) + "/" + std::to_string(s.FreeBlocks().size()) + "/"
                      + std::to_string(s.WorkingImages().size());
    for (const TfnImage& r : s.WorkingImages())
        out += "|" + std::to_string(int(r.Kind)) + "," + std::to_string(r.Offset) + "," + std::to_string(r.NewSize)
               + "," + std::to_string(r.Deleted()) + std::to_string(r.Changed()) + ","
               + std::to_string(qHash(r.NewData));
    return out;
}

// The names search exactly as written down: every position, the shape test, then names.
std::int64_t LiteralNamesSearch(Bytes fw, const TKnownIdsMap& known, const QSet<QString>& ids)
{
    const auto le32 = [&fw](std::int64_t p) { return ReadLe32(fw, p); };
    // The bound leaves room for the furthest read, at p + 29, and decides which last position
    // counts: 41 bytes allow only p = 0, and 40 allow none. FindNamesTable has to agree on it, or
    // FuzzNames aborts.
    for (std::int64_t p = 0; p + 40 < static_cast<std::int64_t>(fw.size()); ++p) {
        bool shape = true;
        // Seven little-endian words must each have two non-zero low bytes and two zero high bytes:
        // 0x0102 passes, 0x0100 fails on its low byte and 0x10101 on its third. Of the eighth word
        // only the two low bytes are tested, below.
        for (int k = 0; k < 28 && shape; k += 4)
            shape = fw[p + k] && fw[p + k + 1] && !fw[p + k + 2] && !fw[p + k + 3];
        if (!shape || !fw[p + 28] || !fw[p + 29])
            continue;
        bool content = true;
        // Only the first three pairs are looked up: the words at 0, 8 and 16 among the known ids
        // as six hex digits, those at 4, 12 and 20 among the picture ids as four.
        for (int k = 0; k < 3 && content; ++k)
            content = known.contains(Hex(le32(p + 8 * k), 6)) && ids.contains(Hex(le32(p + 8 * k + 4), 4));
        if (content)
            return p;
    }
    return -1;
}

// Makes a patch and returns its bytes, empty when none was written; with `mustPass`, a
// written patch must pass its own check. (A project file can hold records that make no
// sense together: its patch is then flagged, not broken.)
QByteArray Patch(DemoSession& d, const char* name, bool mustPass)
{
    try {
        // The preview is accepted, so drawing and saving it is exercised along with the patch. The
        // bytes returned are read back from the file that was written.
        const PatchMade made = Said(MakeVkpPatch(d.session, {QStringLiteral("fuzz"), d.Scratch(name), true}));
        if (mustPass && made.Refused(NoticeKind::VerifyFailed))
            Broken("a written patch failed its check: " + made.refusal->text.toStdString());
        QFile file(made.vkpFile);
        if (!made.vkpFile.isEmpty() && file.open(QIODevice::ReadOnly))
            return file.readAll();
    } catch (const GlyphError& e) {
        Failed(e);
    }
    return {};
}

// One edit of the patch fuzzer's sequences: an operation, its picture, and the bytes of a
// replacement picture or the picture to link to.
struct FuzzEdit {
    // 0 deletes, 1 and 5 replace without and with the colour fix, 2 links, 3 restores the original
    // and 4 discards all edits.
    int op = 0;
    int picture = 0;
    // Index into the shown images of the link target, used by operation 2 only.
    int other = 0;
    int width = 1;
    int height = 1;
    std::uint8_t seed = 0;
};

void RunEdit(DemoSession& d, const FuzzEdit& e)
{
    EditSession& s = d.session;
    try {
        switch (e.op) {
        case 0: Said(s.DeleteImages({{0, e.picture}}, 1)); break;
        case 1:
        case 5: {
            PngPicture p = PngPicture::Blank(kColorTypeRgba, e.width, e.height);
            for (int y = 0; y < e.height; ++y)
                for (int x = 0; x < e.width; ++x) {
                    // The pixels depend only on size and seed, so a replayed edit draws the same
                    // picture. Seed 3 at x = 2, y = 5 gives 5, 15, 7 and alpha 255; an even seed
                    // makes alpha x * 16, which wraps to 0 again at x = 16.
                    std::uint8_t* px = p.Row(y) + 4 * x;
                    px[0] = static_cast<std::uint8_t>(e.seed + x);
                    px[1] = static_cast<std::uint8_t>(e.seed * y);
                    px[2] = static_cast<std::uint8_t>(x ^ y);
                    px[3] = static_cast<std::uint8_t>(e.seed & 1 ? 255 : x * 16);
                }
            SaveFileAtomically(d.Scratch("edit.png"), p.Save());
            // Set before each replacement because the option stays in the session: left over from
            // an earlier edit, it could make a replay of the net edits differ.
            s.Options.FixColors = e.op == 5;
            Said(ReplaceImage(s, e.picture, d.Scratch("edit.png")));
            break;
        }
        // The link command takes its target as the hex text of an offset, looked up in this
        // session's shown images at the moment of the edit.
        case 2: Said(s.LinkImage(e.picture, Hex6(s.ShownImages()[static_cast<std::size_t>(e.other)].Offset))); break;
        case 3: Said(s.RestoreOriginal(e.picture)); break;
        default: Said(s.DiscardEdits());
        }
    } catch (const GlyphError& error) {
        // The error ends this edit only. FuzzPatch tells from the undo history whether the edit
        // took effect.
        Failed(error);
    }
}

} // namespace

// Holds the new outcome only once a harness has returned, since the RunOutcome destructor fills
// it.
QStringList LastOutcome() { return StoredOutcome(); }

int FuzzFirmware(const std::uint8_t* data, std::size_t size)
{
    NullHost host;
    const RunOutcome outcome({});
    if (size == 0)
        return 0;
    // Declared outside the branch because firmware may become a view of its bytes and is read
    // until the end of the run.
    FirmwareBuffer buffer;
    Bytes firmware(data + 1, size - 1);
    // Bit 0 of the first byte chooses the form: clear reads the rest as plain firmware, set passes
    // it through block assembly first. Assembly takes ownership of its input, hence the heap copy.
    // After a refusal the run goes on with what the buffer holds.
    if (data[0] & 1) {
        auto file = std::make_unique_for_overwrite<std::uint8_t[]>(firmware.size());
        std::copy(firmware.begin(), firmware.end(), file.get());
        if (const std::optional<Notice> refused
            = AssembleBabeBlocks(std::move(file), static_cast<std::int64_t>(firmware.size()), buffer, host))
            Say(*refused);
        firmware = buffer.bytes();
    }
    const ImageTableResult table = ReadImageTable(firmware);
    TimArray images = RecordsOf(table.images);
    // Each entry once: a failed decode is not cached, and the table may name one entry often.
    QSet<std::int32_t> decoded;
    // At most 256 different offsets are decoded, which bounds the time one input with a huge table
    // can take.
    for (std::size_t i = 0; i < table.images.size() && decoded.size() < 256; ++i) {
        if (decoded.contains(table.images[i].Offset))
            continue;
        decoded.insert(table.images[i].Offset);
        try {
            GetImagePicture(firmware, table.info.PicBase, images, static_cast<int>(i));
        } catch (const GlyphError& e) {
            Failed(e);
        }
    }
    // The same bytes as the new entry of a record of each kind.
    for (TImageKind kind : {TImageKind::ikPng, TImageKind::ikPacked, TImageKind::ikBlackWhite, TImageKind::ikUnknown}) {
        TimArray records(1);
        records[0].Kind = kind;
        // Sizes run from 1 to 64, for example 200 % 64 + 1 = 9. The two size bytes are also the
        // first two bytes of the entry, and inputs too short to have both use 1 by 1.
        records[0].Width = size > 2 ? data[1] % 64 + 1 : 1;
        records[0].Height = size > 2 ? data[2] % 64 + 1 : 1;
        records[0].NewData = Copy(data + 1, size - 1);
        try {
            GetNewImagePicture(records, 0);
        } catch (const GlyphError& e) {
            Failed(e);
        }
    }
    return 0;
}

int FuzzNames(const std::uint8_t* data, std::size_t size)
{
    const RunOutcome outcome({});
    if (size < 2)
        return 0;
    // The first two bytes give the length of the names file, low byte first, cut to what is there;
    // the rest is firmware. With 10 bytes of input, a length of 3 leaves 5 for the firmware, and a
    // length of 255 is cut to 8 and leaves none.
    const std::size_t xmlLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    TKnownIdsMap known;
    try {
        known = ParseNamesFile(Copy(data + 2, xmlLength), QStringLiteral("fuzz"));
    } catch (const GlyphError& e) {
        // The known ids then stay empty and both searches still run, and must still agree.
        Failed(e);
    }
    const Bytes firmware(data + 2 + xmlLength, size - 2 - xmlLength);
    QSet<QString> ids;
    for (const QString& name : ReadImageTable(firmware).names)
        ids.insert(NamesKey(name));
    // Ids of the records themselves, so the content test can pass without a table.
    for (std::size_t p = 4; p + 4 <= firmware.size(); p += 8)
        ids.insert(Hex(ReadLe32(firmware, static_cast<std::int64_t>(p)), 4));
    // The loop above visits offsets 4, 12, 20 and so on, so a table starting at a multiple of 8
    // finds its picture ids in the set; its other words must still be known from the names file.
    const std::int64_t start = FindNamesTable(firmware, known, ids);
    if (start != LiteralNamesSearch(firmware, known, ids))
        Broken("the names search disagrees with the literal search");
    // A negative start means no table was found, so there is nothing to walk.
    if (start >= 0)
        WalkNamesTable(firmware, start, known);
    return 0;
}

int FuzzProject(const std::uint8_t* data, std::size_t size)
{
    DemoSession& d = Demo();
    const RunOutcome outcome(d.folder.path());
    if (size == 0)
        return 0;
    ResetEdits(d.session);
    const std::string before = State(d.session);
    // First byte 'I': the rest is the inflated item stream, compressed here, so the fuzzer
    // reaches the item reader instead of spending itself on the compression.
    QByteArray file = Copy(data + 1, size - 1);
    if (data[0] == 'I')
        file = CompressToBytes(Bytes(data + 1, size - 1), -1);
    // Stays false when loading throws, so an error midway is held to the same rule as a refusal:
    // the state must equal the snapshot.
    bool loaded = false;
    try {
        loaded = !Said(LoadProjectData(d.session, file, {true, true})).Refused();
    } catch (const GlyphError& e) {
        Failed(e);
    }
    if (!loaded) {
        if (State(d.session) != before)
            Broken("a project that did not load changed the editing state");
        return 0;
    }
    Patch(d, "project.vkp", false);
    return 0;
}

int FuzzReplace(const std::uint8_t* data, std::size_t size)
{
    DemoSession& d = Demo();
    const RunOutcome outcome(d.folder.path());
    if (size == 0)
        return 0;
    ResetEdits(d.session);
    // Must follow ResetEdits, which turns the option on. Bit 0 of the first byte sets the colour
    // fix, bit 1 asks for the deletion, and the remaining bytes are the picture file as it stands.
    d.session.Options.FixColors = data[0] & 1;
    const QString file = d.Scratch("replace.png");
    SaveFileAtomically(file, Copy(data + 1, size - 1));
    if (data[0] & 2) // a deletion first lets larger pictures in
        Said(d.session.DeleteImages({{0, 0}}, 1));
    for (TImageKind kind : {TImageKind::ikPacked, TImageKind::ikPng}) {
        // Only the first original picture of each kind is tried, even if replacing it fails. Both
        // kinds get the same file, so one input reaches both ways of storing a picture.
        for (int i = 0; i < d.session.ImageCount(); ++i)
            if (d.session.OriginalImages()[static_cast<std::size_t>(i)].Kind == kind) {
                try {
                    Said(ReplaceImage(d.session, i, file));
                } catch (const GlyphError& e) {
                    Failed(e);
                }
                break;
            }
    }
    Patch(d, "replace.vkp", true);
    return 0;
}

int FuzzPatch(const std::uint8_t* data, std::size_t size)
{
    DemoSession& d = Demo();
    const RunOutcome outcome(d.folder.path());
    ResetEdits(d.session);
    EditSession& s = d.session;
    const int count = s.ImageCount();
    std::size_t pos = 0;
    // Past the end it yields zeros, so an edit cut short is completed: a missing width byte gives
    // 0 % 48 + 1 = 1. The loop condition ensures that each step uses at least one real byte.
    const auto next = [&] { return pos < size ? data[pos++] : std::uint8_t(0); };
    // The edits that stand after the undos and redos, and those that can be redone.
    std::vector<FuzzEdit> net, undone;
    for (int step = 0; step < 24 && pos < size; ++step) {
        // With 40 pictures, the bytes 1, 45, 50, 3, 9 mean: replace picture 5 with one 3 wide and
        // 4 high, seed 9.
        FuzzEdit e;
        e.op = next() % 6;
        const std::uint8_t target = next();
        e.picture = target % count;
        if (e.op == 1 || e.op == 5) {
            e.width = next() % 48 + 1;
            e.height = next() % 48 + 1;
            e.seed = next();
        } else if (e.op == 2) {
            e.other = next() % count;
        }
        // Operation 4 discards every edit, undoes or redoes one step, by its second byte.
        if (e.op == 4 && target % 3 == 1) {
            // The two lists mirror the session's history, which ResetEdits emptied: each undoable
            // step has its edit in net, in the same order, so a successful undo finds one there to
            // move.
            if (s.Undo()) {
                undone.push_back(net.back());
                net.pop_back();
            }
            continue;
        }
        if (e.op == 4 && target % 3 == 2) {
            if (s.Redo()) {
                net.push_back(undone.back());
                undone.pop_back();
            }
            continue;
        }
        const qsizetype steps = s.History().UndoNames().size();
        RunEdit(d, e);
        // Only an edit that added a step to the history counts. One that was refused or changed
        // nothing adds none and must not be replayed, while a discard that adds one is replayed
        // like the rest. A new step also ends what could be redone, so undone is emptied with it.
        if (s.History().UndoNames().size() == steps + 1) {
            net.push_back(e);
            undone.clear();
        }
    }
    const QByteArray patch = Patch(d, "patch.vkp", true);

    // The same net edits done directly give the same patch, byte for byte.
    DemoSession& r = ReplayDemo();
    // A second session is used because making the patch has already changed the first.
    ResetEdits(r.session);
    for (const FuzzEdit& e : net)
        RunEdit(r, e);
    // Two empty results count as equal, as when neither session could write a patch.
    if (Patch(r, "patch.vkp", true) != patch)
        Broken("a patch after edits and undos differs from the patch of the same net edits");
    return 0;
}

int FuzzVkp(const std::uint8_t* data, std::size_t size)
{
    DemoSession& d = Demo();
    const RunOutcome outcome(d.folder.path());
    ResetEdits(d.session);
    const std::string before = State(d.session);
    bool opened = false;
    try {
        // Stays false on a refusal or an error, and then the state must be the one from before.
        opened = Said(OpenPatchData(d.session, Copy(data, size), true)).changed;
    } catch (const GlyphError& e) {
        Failed(e);
    }
    if (!opened) {
        if (State(d.session) != before)
            Broken("a patch that was not opened changed the editing state");
        return 0;
    }
    Patch(d, "vkp.vkp", true);
    // Opening must count as one step: a single undo has to succeed and restore the snapshot, even
    // though a patch was made in between. The undo runs first, and the state is compared only if
    // it succeeded.
    if (!d.session.Undo() || State(d.session) != before)
        Broken("undoing an opened patch did not bring back the edits from before it");
    return 0;
}

int FuzzManifest(const std::uint8_t* data, std::size_t size)
{
    const RunOutcome outcome{QString()};
    try {
        const PackManifest manifest = ParsePackManifest(Copy(data, size));
        // Compares two written forms, not the input, which may spell the same manifest differently
        // from the writer: read, write, read and write again must settle on the same bytes.
        if (PackManifestBytes(ParsePackManifest(PackManifestBytes(manifest))) != PackManifestBytes(manifest))
            Broken("a manifest read does not read back as it was written");
    } catch (const GlyphError& e) {
        Failed(e);
    }
    return 0;
}

int FuzzPort(const std::uint8_t* data, std::size_t size)
{
    DemoSession& from = Demo();
    DemoSession& to = NextDemo();
    // The target's folder is the one masked, as the ported patch is written there.
    const RunOutcome outcome(to.folder.path());
    ResetEdits(from.session);
    ResetEdits(to.session);
    const std::string before = State(to.session);
    PortOutcome ported;
    try {
        ported = PortPatch(from.session, Copy(data, size), to.session, {true});
    } catch (const GlyphError& e) {
        Failed(e);
    }
    // Two cases must leave the target untouched: a verdict other than Ported, and a port that was
    // accepted but carried nothing over.
    if (ported.verdict != PortVerdict::Ported || ported.Carried() == 0) {
        if (State(to.session) != before)
            Broken("a port that carried nothing changed the editing state");
        return 0;
    }
    Patch(to, "port.vkp", true);
    // However many pictures were carried, one undo has to take the whole port back.
    if (!to.session.Undo() || State(to.session) != before)
        Broken("undoing a port did not bring back the edits from before it");
    return 0;
}

} // namespace glyphsmith::fuzz
