// The main window as the host of its editing session: the log, the status bar, the
// progress bar, the dialogs, and the busy state of long commands.
#include "MainWindow.h"

#include "ImageList.h"
#include "WaitWindow.h"
#include "WindowTexts.h"
#include "core/base/Translation.h"
#include "core/firmware/ImageTable.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>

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

void TfmMain::SetProgress(int percent) { pbProgress->setValue(percent); }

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
    // Phone pictures are small: shown at least 128 pixels high, with sharp pixels.
    const auto shown = [&dialog](const PngPicture& picture, const char* name) {
        auto* label = new QLabel(&dialog);
        label->setObjectName(QLatin1String(name));
        const int scale = std::max(1, 128 / std::max(1, picture.Height()));
        label->setPixmap(
            QPixmap::fromImage(PictureImage(picture).scaled(picture.Width() * scale, picture.Height() * scale)));
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    grid->addWidget(new QLabel(Tr("Original"), &dialog), 1, 0, Qt::AlignCenter);
    grid->addWidget(new QLabel(Tr("Reduced"), &dialog), 1, 1, Qt::AlignCenter);
    grid->addWidget(shown(preview.original, "imFitOriginal"), 2, 0);
    grid->addWidget(shown(preview.fitted, "imFitResult"), 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("Accept"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 2);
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
        fileDialogNames_[int(FileDialog::SaveFile)] = *proposedName;
    return ChooseFile(FileDialog::SaveFile, filter);
}

std::optional<QString> TfmMain::ChooseFile(FileDialog dialog, const QString& filter)
{
    // A dialog opens in the folder of the file last chosen in it, with the name it holds.
    QString& name = fileDialogNames_[int(dialog)];
    QString& folder = fileDialogFolders_[int(dialog)];
    QString shown = name;
    if (!folder.isEmpty() && !QFileInfo(name).isAbsolute())
        shown = name.isEmpty() ? folder : QDir(folder).filePath(name);
    const std::optional<QString> chosen = dialogs_->ChooseFile(dialog, filter, shown);
    if (chosen) {
        name = *chosen;
        folder = QFileInfo(*chosen).absolutePath();
        // Outside the firmware's folder the user has chosen a folder of their own.
        if (dialog == FileDialog::SaveFile && session_.FirmwareSize() > 0
            && folder != QFileInfo(session_.FirmwareFileName).absolutePath())
            saveFolderChosen_ = true;
    }
    return chosen;
}

void TfmMain::BeginProcessing()
{
    fmWait->show();
    lbImages->setEnabled(false);
    tmHideProgress->stop();
    SetHint(acOpen, TrNoop("Stop processing"));
    busy_ = true;
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    pbProgress->setValue(0);
    pbProgress->setVisible(true);
    ProcessEvents();
    startTime_.start();
}

void TfmMain::EndProcessing()
{
    lbImages->setEnabled(true);
    SetHint(acOpen, TrNoop("Open RAW file"));
    busy_ = false;
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    const qint64 elapsed = startTime_.isValid() ? startTime_.elapsed() : 0;
    SetText(sbStatusPanel0, TrNoop("Finished in %1 milliseconds, now waiting"), {QString::number(elapsed)});
    tmHideProgress->start();
    lbImages->viewport()->update();
    openInProgress_ = false;
    UpdateCommandAvailability();
    // Where the platform let the wait window take the keys, they come back to this window.
    const bool waitHadKeys = fmWait->isActiveWindow();
    fmWait->hide();
    if (waitHadKeys)
        activateWindow();
    ShowFilteredCount();
    // The list was disabled and gave the focus away: keys act on the rows again at once.
    lbImages->setFocus();
}

void TfmMain::UpdateCommandAvailability()
{
    // The firmware's commands while it has pictures; a picture's commands while a row is
    // current; black-and-white pictures can be neither replaced nor deleted.
    const bool pictures = !session_.ImageNameList.isEmpty();
    for (QAction* action : {acSaveProject, acMakeVKP, acClearFW, acOpenPatch, acSaveAllImages, acReplaceFromFolder})
        action->setEnabled(pictures);
    const int current = pictures ? RowToImageIndex(-2) : -1;
    const bool row = current >= 0;
    const bool blackWhite
        = row && session_.OriginalImages.at(static_cast<std::size_t>(current)).Kind == TImageKind::ikBlackWhite;
    for (QAction* action : {acSaveImg, acRestoreOriginal, acCopyId})
        action->setEnabled(row);
    acReplaceImg->setEnabled(row && !blackWhite);
    acDeleteImg->setEnabled(row && !blackWhite);
    acCopyReadableName->setEnabled(row && !session_.ReadableName(session_.ImageNameList[current]).isEmpty());
    for (QWidget* button : rawDataButtons_)
        button->setEnabled(row);
}

void TfmMain::ImageTableChanged()
{
    ShowTableInfo();
    decodeFailures_.clear();
    SetListRows(session_.ImageNameList);
}

void TfmMain::ShowTableInfo()
{
    // Without a table there is no table data; two blank lines keep the pane's height.
    lbData->setText(session_.ImageNameList.isEmpty() ? QStringLiteral("\u00A0\n\u00A0")
                                                     : ShownText(TableInfoText(session_.TableInfo)));
}

void TfmMain::PicturesChanged()
{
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
