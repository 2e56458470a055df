// The main window as the host of its editing session: the log, the status bar, the
// progress bar, the dialogs, the busy state of long commands, and what the window shows
// when the session's pictures or history change.
#include "MainWindow.h"

#include "CommandGate.h"
#include "EditController.h"
#include "FitController.h"
#include "HistoryController.h"
#include "ListController.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"
#include "core/editing/FreeSpace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>

namespace glyphsmith::gui {

void TfmMain::Log(const QString& line) { meLog->appendPlainText(line); }

void TfmMain::AppendToLastLogLine(const QString& text)
{
    QTextCursor end = meLog->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void TfmMain::SetStep(const QString& text) { SetStatusText(0, text); }

void TfmMain::SetStatusText(int panel, const QString& text)
{
    QLabel* shown = panel == 0 ? sbStatusPanel0 : sbStatusPanel1;
    ForgetText(shown);
    shown->setText(text);
}

void TfmMain::SetProgress(int percent)
{
    gate_->SetProgress(percent);
    // A batch's rows take their marks as it goes.
    if (gate_->Busy() && gate_->ListDrawn())
        list_->Repaint();
}

void TfmMain::ProcessEvents() { QCoreApplication::processEvents(); }

void TfmMain::BeginProcessing()
{
    list_->SetEnabled(false);
    gate_->Begin();
}

void TfmMain::EndProcessing()
{
    if (gate_->Depth() <= 1)
        list_->SetEnabled(true);
    const std::optional<qint64> elapsed = gate_->End();
    if (!elapsed)
        return; // a command made of others goes on
    SetText(sbStatusPanel0, TrNoop("Finished in %1 milliseconds, now waiting"), {QString::number(*elapsed)});
    list_->Repaint();
    UpdateCommandAvailability();
    list_->ShowFilteredCount();
    // The list was disabled and gave the focus away: keys act on the rows again at once.
    list_->TakeFocus();
}

bool TfmMain::StopRequested() { return gate_->StopRequested(); }

bool TfmMain::Busy() const { return gate_->Busy(); }

void TfmMain::ShowChanges()
{
    if (session_.TableGeneration() != shownTable_) {
        shownTable_ = session_.TableGeneration();
        ShowTableInfo();
        list_->ShowNewTable();
        if (session_.FirmwareSize() > 0)
            SetStatusText(1, ImagesFoundText(session_.ImageNameList().size()));
    }
    if (session_.Changes() != shownChanges_) {
        shownChanges_ = session_.Changes();
        list_->PicturesChanged();
        ShowFreeSpaceLine();
    }
    history_->Refresh();
}

void TfmMain::ShowFreeSpaceLine()
{
    const FreeSpaceLine line = FreeSpaceLineOf(session_);
    edit_->ShowFreeSpace(line.text, !line.places);
}

} // namespace glyphsmith::gui
