// Readable names: "Use names" and the names file they are read from.
#include "NamesController.h"

#include "CommandGate.h"
#include "FileDialogMemory.h"
#include "FileFilters.h"
#include "ListController.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/editing/EditSession.h"
#include "core/firmware/ImageNames.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QToolBar>

namespace glyphsmith::gui {

NamesController::NamesController(const MainParts& parts, ListController& list)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
    , list_(list)
{
    cbUseNames = NewCheckBox("cbUseNames", TrNoop("Use names"), false, parts_.window);
    connect(cbUseNames, &QCheckBox::toggled, this, [this] {
        if (!parts_.gate.Run([this] { cbUseNamesClick(); })) {
            // Refused while another command runs: the box keeps the state the session has.
            const QSignalBlocker block(cbUseNames);
            cbUseNames->setChecked(session_.Options.UseNames);
        }
    });
}

void NamesController::AddDeveloperTools(QToolBar* bar)
{
    bar->addWidget(cbUseNames);
    // Beside it, the names file it reads: a button of its own, as narrow as it can be.
    SetHint(AddToolButton(bar, "btNamesFile", TrNoop("..."), parts_.gate, [this] { btNamesFileClick(); }),
            TrNoop("Names file..."));
}

void NamesController::SyncOptions() { session_.Options.UseNames = cbUseNames->isChecked(); }

void NamesController::SayWhenNotFound()
{
    if (session_.Options.UseNames && !session_.NamesMap() && session_.NamesTableStart() < 0
        && QFileInfo::exists(NamesFileShown()))
        SayNamesNotFound();
}

std::vector<StoredSetting> NamesController::StoredSettings()
{
    return {
        ControlSetting("cbUseNames_Checked", cbUseNames, false),
        // The names file chosen; empty: the one found where the program's files are.
        {QStringLiteral("NamesFile"), QString(), [this] { return QVariant(session_.Options.NamesFile); },
         [this](const QVariant& file) { session_.Options.NamesFile = file.toString(); }},
    };
}

void NamesController::SetUseNames(bool on) { cbUseNames->setChecked(on); }

void NamesController::ChooseNamesFile(const QString& file)
{
    parts_.gate.Run([this, file] { UseNamesFile(file); });
}

void NamesController::btNamesFileClick()
{
    const std::optional<QString> file = parts_.files.ChooseFile(FileDialog::OpenFile, Tr(kNamesFilter));
    if (file)
        UseNamesFile(*file);
}

void NamesController::UseNamesFile(const QString& file)
{
    // Kept in the settings; the names are read from it at once.
    session_.Options.NamesFile = file;
    {
        const QSignalBlocker block(cbUseNames);
        cbUseNames->setChecked(true);
    }
    session_.ReleaseNames();
    cbUseNamesClick();
}

QString NamesController::NamesFileShown() const
{
    const QString file = session_.Options.NamesFile.isEmpty() ? FindDataFile(QLatin1String(kNamesFileName))
                                                              : session_.Options.NamesFile;
    return QDir::toNativeSeparators(file);
}

void NamesController::SayNamesNotFound()
{
    SetText(parts_.step, TrNoop("No readable names: the names table of this firmware was not found with %1"),
            {NamesFileShown()});
}

void NamesController::cbUseNamesClick()
{
    SyncOptions();
    if (!cbUseNames->isChecked()) {
        session_.ReleaseNames();
    } else if (!session_.NamesMap() && session_.FirmwareSize() > 0) {
        // Names that cannot be read (the message says why) leave the box unticked; a names
        // table not found says so.
        const auto untickWithoutNames = qScopeGuard([this] {
            if (session_.NamesMap()) {
                SetText(parts_.step,
                        TrNNoop("Readable names for %1 picture from %2", "Readable names for %1 pictures from %2"),
                        session_.NamesFound(), {QString::number(session_.NamesFound()), NamesFileShown()});
                return;
            }
            if (session_.NamesTableStart() < 0 && QFileInfo::exists(NamesFileShown()))
                SayNamesNotFound();
            const QSignalBlocker block(cbUseNames);
            cbUseNames->setChecked(false);
            SyncOptions();
        });
        BusyScope busy(parts_.busy);
        session_.BuildNamesTable();
    }
    // The filter looks at the readable names too.
    list_.ApplyFilter();
    list_.Repaint();
    list_.AskForWidth();
}

} // namespace glyphsmith::gui
