// Porting a patch: the firmware it was made for and the patch chosen, its edits carried to
// the firmware open, and what became of each said.
#include "MainWindow.h"

#include "CommandGate.h"
#include "FileFilters.h"
#include "WindowTexts.h"
#include "core/base/FileBytes.h"
#include "core/base/NullHost.h"
#include "core/base/Translation.h"
#include "core/commands/OpenPatch.h"
#include "core/commands/PortPatch.h"

#include <QLabel>
#include <QScopeGuard>

namespace glyphsmith::gui {

namespace {

// Why a patch was not ported, as its box says it; empty when it was.
QString NotPortedText(const PortOutcome& outcome)
{
    switch (outcome.verdict) {
    case PortVerdict::NoDataLines: return Tr("The patch holds no data lines.");
    case PortVerdict::AlreadyHeld:
        return Tr("The firmware chosen already holds the patch: choose the firmware it was made for.");
    case PortVerdict::NoPictureChanged: return Tr("The patch changes no picture of the firmware chosen.");
    case PortVerdict::DoesNotMatch:
    case PortVerdict::Ported: break;
    }
    return {};
}

} // namespace

void TfmMain::acPortPatchExecute()
{
    if (session_.ImageCount() == 0 || !MayDiscardEdits())
        return;
    const std::optional<QString> firmware = ChooseFileSaying(TrNoop("Choose the firmware the patch was made for"),
                                                             FileDialog::OpenFile, Tr(kFirmwareFilter));
    if (!firmware)
        return;
    const std::optional<QString> patch
        = ChooseFileSaying(TrNoop("Choose the patch to port"), FileDialog::OpenFile, Tr(kPatchFilter));
    if (!patch)
        return;

    // The patch's firmware in an editing state of its own, which the window does not show;
    // what it says of the file is said here.
    NullHost fromHost;
    EditSession from(fromHost);
    from.Options.UseNames = session_.Options.UseNames;
    from.Options.NamesFile = session_.Options.NamesFile;
    {
        BusyScope busy(*this);
        // Refused after a warning that names the file ("caption: text").
        if (!from.OpenFirmware(*firmware)) {
            busy.End();
            ShowMessage(Tr("Port a patch"), fromHost.LastMessage(), MessageIcon::Warning);
            return;
        }
    }
    const QByteArray bytes = ReadFileBytes(*patch, InputKind::VkpPatch, *this);
    // A batch: its progress and Stop button in the status bar, the list drawn as it goes.
    gate_->BeginBatch();
    const auto endBatch = qScopeGuard([this] { gate_->EndBatch(); });
    PortOutcome outcome = PortPatch(from, bytes, session_);
    if (outcome.verdict == PortVerdict::DoesNotMatch) {
        QString text
            = TrN("The patch does not match the firmware it was made for: %1 line differs.",
                  "The patch does not match the firmware it was made for: %1 lines differ.", outcome.mismatchedLines)
                  .arg(outcome.mismatchedLines);
        text += QStringLiteral("\n\r") + Tr("Port it anyway?");
        if (!AskYesNo(Tr("Patch does not match"), text, MessageIcon::Warning, false))
            return;
        outcome = PortPatch(from, bytes, session_, {true});
    }
    if (const QString notPorted = NotPortedText(outcome); !notPorted.isEmpty()) {
        ShowMessage(Tr("Nothing to port"), notPorted, MessageIcon::Information);
        return;
    }
    Log(QStringLiteral("Port of %1 from %2:").arg(*patch, *firmware));
    for (const QString& line : outcome.ReportLines(from, session_))
        Log(line);
    ShowMessage(Tr("Port a patch"), outcome.SummaryText(from, session_, kListedProblems),
                outcome.DoneInPart() ? MessageIcon::Warning : MessageIcon::Information);
    SetText(sbStatusPanel0, TrNNoop("Patch ported: %1 of %2 edit carried", "Patch ported: %1 of %2 edits carried"),
            static_cast<qint64>(outcome.edits.size()),
            {QString::number(outcome.Carried()), QString::number(outcome.edits.size())});
}

} // namespace glyphsmith::gui
