// The main window as the host of its editing session: the log, the status bar, the
// progress bar, the dialogs, the busy state of long commands, and what the window shows
// when the session's pictures or history change.
#include "MainWindow.h"

#include "CommandGate.h"
#include "HistoryControls.h"
#include "ImageList.h"
#include "PicturePanes.h"
#include "SideBySide.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"
#include "core/codec/Replacement.h"
#include "core/firmware/ImageTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace glyphsmith::gui {

void TfmMain::Log(const QString& line) { meLog->appendPlainText(line); }

void TfmMain::AppendToLastLogLine(const QString& text)
{
    QTextCursor end = meLog->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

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
        lbImages->viewport()->update();
}

void TfmMain::ProcessEvents() { QCoreApplication::processEvents(); }

void TfmMain::ShowMessage(const QString& caption, const QString& text, MessageIcon icon)
{
    dialogs_->ShowMessage(caption, text, icon);
}

bool TfmMain::ConfirmFit(const FitPreview& preview)
{
    // The replacement as given beside what reducing its colours made of it.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FitPreviewDialog"));
    dialog.setWindowTitle(Tr("Reduce colors to fit"));
    auto* grid = new QGridLayout(&dialog);
    auto* info = new QLabel(preview.picture + QStringLiteral(": ") + preview.description, &dialog);
    info->setObjectName(QStringLiteral("lbFitInfo"));
    grid->addWidget(info, 0, 0, 1, 2);
    // What it weighs: the file as given, the reduced entry, and what the entry may hold.
    QString sizes = Tr("File: %1 bytes; reduced: %2 bytes").arg(preview.fileBytes).arg(preview.fittedBytes);
    if (preview.allowedBytes >= 0)
        sizes += QStringLiteral("; ") + Tr("the entry holds at most %1 bytes").arg(preview.allowedBytes);
    auto* bytes = new QLabel(sizes, &dialog);
    bytes->setObjectName(QStringLiteral("lbFitBytes"));
    grid->addWidget(bytes, 3, 0, 1, 2);
    AddSideBySide(dialog, *grid, 1, Tr("Original"), PictureImage(preview.original), "imFitOriginal", Tr("Reduced"),
                  PictureImage(preview.fitted), "imFitResult");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("Accept"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 2);
    return dialogs_->Exec(dialog);
}

bool TfmMain::AskYesNo(const QString& caption, const QString& text, MessageIcon icon, bool defaultYes)
{
    return dialogs_->AskYesNo(caption, text, icon, defaultYes);
}

std::optional<QString> TfmMain::InputText(const QString& caption, const QString& prompt, const QString& initial)
{
    return dialogs_->InputText(caption, prompt, initial);
}

std::optional<QString> TfmMain::ChooseSaveFile(const QString& filter, const std::optional<QString>& proposedName)
{
    if (proposedName)
        fileDialogs_.Propose(FileDialog::SaveFile, *proposedName);
    return fileDialogs_.ChooseFile(FileDialog::SaveFile, filter);
}

void TfmMain::BeginProcessing()
{
    lbImages->setEnabled(false);
    gate_->Begin();
}

void TfmMain::EndProcessing()
{
    if (gate_->Depth() <= 1)
        lbImages->setEnabled(true);
    const std::optional<qint64> elapsed = gate_->End();
    if (!elapsed)
        return; // a command made of others goes on
    SetText(sbStatusPanel0, TrNoop("Finished in %1 milliseconds, now waiting"), {QString::number(*elapsed)});
    lbImages->viewport()->update();
    UpdateCommandAvailability();
    ShowFilteredCount();
    // The list was disabled and gave the focus away: keys act on the rows again at once.
    lbImages->setFocus();
}

bool TfmMain::StopRequested() { return gate_->StopRequested(); }

bool TfmMain::Busy() const { return gate_->Busy(); }

void TfmMain::UpdateCommandAvailability()
{
    // The firmware's commands while it has pictures; a picture's commands while a row is
    // current; black-and-white pictures can be neither replaced nor deleted.
    const bool pictures = !session_.ImageNameList.isEmpty();
    for (QAction* action : {acSaveProject, acMakeVKP, acClearFW, acOpenPatch, acPortPatch, acSaveAllImages,
                            acReplaceFromFolder, acShowTheme})
        action->setEnabled(pictures);
    const int current = pictures ? RowToImageIndex(-2) : -1;
    const bool row = current >= 0;
    const TImageKind kind
        = row ? session_.OriginalImages.at(static_cast<std::size_t>(current)).Kind : TImageKind::ikUnknown;
    for (QAction* action : {acSaveImg, acRestoreOriginal, acCopyId})
        action->setEnabled(row);
    // What the replace command would refuse (a black-and-white picture, one of unknown kind)
    // is not offered.
    acReplaceImg->setEnabled(row && !KindRefusal(kind));
    acDeleteImg->setEnabled(row && kind != TImageKind::ikBlackWhite);
    acCopyReadableName->setEnabled(row && !session_.ReadableName(session_.ImageNameList[current]).isEmpty());
    panes_->EnableRawDataButtons(row);
}

void TfmMain::ImageTableChanged()
{
    ShowTableInfo();
    decodeFailures_.clear();
    newDecodeFailures_.clear();
    SetListRows(session_.ImageNameList);
    lbImagesClick(); // no row is current in a new list
}

void TfmMain::ShowTableInfo()
{
    // Without a table there is no table data; two blank lines keep the pane's height.
    lbData->setText(session_.ImageNameList.isEmpty() ? QStringLiteral("\u00A0\n\u00A0")
                                                     : ShownText(TableInfoText(session_.TableInfo)));
}

void TfmMain::HistoryChanged() { history_->Refresh(); }

void TfmMain::PicturesChanged()
{
    filterStale_ = true;
    newDecodeFailures_.clear(); // the new entries may be others now
    lbImagesClick();
    lbImages->viewport()->update();
}

void TfmMain::ShowFreeSpace(const QString& text, bool red)
{
    lbFreeBlocks->setText(ShownText(text));
    // Only the red is the line's own; otherwise it follows the window's colours and skin.
    QPalette palette;
    if (red)
        palette.setColor(QPalette::WindowText, Qt::red);
    lbFreeBlocks->setPalette(palette);
}

} // namespace glyphsmith::gui
