#pragma once

#include "Fixtures.h"
#include "TestHost.h"
#include "core/commands/PatchCommands.h"
#include "core/editing/EditSession.h"
#include "core/editing/FreeSpace.h"

#include <QDir>
#include <QTemporaryDir>

namespace glyphsmith::test {

// An editing session over a firmware written to a temporary file.
class SessionFixture {
public:
    QTemporaryDir dir;
    RecordingHost host;
    EditSession session{host};

    // Opens `firmware` from a file of its own in a folder "<n>" named `name`; pictures are
    // decoded on demand as usual.
    void Open(const QByteArray& firmware, const QString& name = QStringLiteral("test_MAIN.raw"))
    {
        session.Options.ToolFolder = dir.path(); // no tools beside the tests: the system's own are found on the PATH
        const QString folder = QString::number(++opened_);
        QDir(dir.path()).mkdir(folder);
        session.OpenFirmware(WriteFile(dir, folder + QLatin1Char('/') + name, firmware));
    }

    // Writes a PNG file of the picture and returns its path.
    QString PngFile(const PngPicture& picture, const QString& name = QStringLiteral("picture.png"))
    {
        return WriteFile(dir, name, picture.Save());
    }

    const TfnImage& Working(int i) const { return session.WorkingImages().at(static_cast<std::size_t>(i)); }
    // The free-space line as the window would show it now.
    FreeSpaceLine FreeSpace() { return FreeSpaceLineOf(session); }
    const TfnImage& Original(int i) const { return session.OriginalImages().at(static_cast<std::size_t>(i)); }

private:
    int opened_ = 0;
};

// Every part of a record but its decoded picture, on one line.
QString DescribeRecord(const TfnImage& record);

// Which working records a description shows: every one, or the changed ones with each
// unchanged one as "-" (unchanged records differ only in what has been decoded of them).
enum class Shown { AllRecords, ChangedRecords };
// The shared deleted picture and the working records, one line each.
QString DescribeRecords(const EditSession& session, Shown shown = Shown::AllRecords);
// Every part of the edit state, for comparing two states: the need counters, the free
// blocks and the records.
QString DescribeEditState(const EditSession& session, Shown shown = Shown::AllRecords);

// What a command told, each notice's text on a line of its own, the refusal last: for a
// failed assertion's message.
std::string Said(const Outcome& outcome);

// The patch of the session's edits written to `target` (its extension forced), named with
// the version the firmware's file name gives, its preview made whatever its size.
PatchMade WritePatch(EditSession& session, const QString& target);

} // namespace glyphsmith::test
