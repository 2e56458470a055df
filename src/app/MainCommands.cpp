// The main window's commands on pictures (one, the selected ones, a folder of them), the
// developer's tools, and the log, about and clipboard commands. Each sequences its dialogs
// and the session's commands; the session does the work.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "Application.h"
#include "CommandGate.h"
#include "PackReviewDialog.h"
#include "PicturePanes.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/commands/Export.h"
#include "core/commands/IconPack.h"
#include "core/commands/PatchCommands.h"
#include "core/commands/ReplaceCommand.h"
#include "core/firmware/ImageNames.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStringListModel>

namespace glyphsmith::gui {

namespace {

// These stay untranslated here; each use passes them through Tr, so the dialog gets its text when
// it opens.
constexpr const char* kPngFilter = TrNoop("Portable Network Graphics (*.png)|*.png");
constexpr const char* kRawFilter = TrNoop("RAW files (*.raw)|*.raw|All files (*.*)|*.*");
constexpr const char* kNamesFilter = TrNoop("Names files (*.xml)|*.xml|All files (*.*)|*.*");

} // namespace

// Every failure's box has one caption, as the refusals of the commands have.
void TfmMain::ShowError(const QString& message) { dialogs_->ShowMessage(Tr("Error"), message, MessageIcon::Error); }

// Asks nothing when no file is at the target. Callers add the extension first, so that the file
// asked about is the one that is written.
bool TfmMain::MayWrite(const QString& target)
{
    return !QFileInfo::exists(target)
           || AskYesNo(Tr("Rewrite?"), Tr("File already exists. Rewrite?"), MessageIcon::Question, true);
}

void TfmMain::SetUseNames(bool on) { cbUseNames->setChecked(on); }

void TfmMain::ChooseNamesFile(const QString& file)
{
    // The name is captured by value, so the command does not depend on the caller's string.
    gate_->Run([this, file] { UseNamesFile(file); });
}

void TfmMain::btNamesFileClick()
{
    // Cancelling leaves the option, the check box and the names held as they were.
    const std::optional<QString> file = fileDialogs_.ChooseFile(FileDialog::OpenFile, Tr(kNamesFilter));
    if (file)
        UseNamesFile(*file);
}

void TfmMain::UseNamesFile(const QString& file)
{
    // Kept in the settings; the names are read from it at once.
    session_.Options.NamesFile = file;
    {
        // The box is ticked with its signals blocked, so that no handler runs while the former
        // names are still held; cbUseNamesClick is called once, by hand, at the end.
        const QSignalBlocker block(cbUseNames);
        cbUseNames->setChecked(true);
    }
    // This has to come before cbUseNamesClick, which builds a table only while NamesMap is empty:
    // names still held from the former file would otherwise stay in use.
    session_.ReleaseNames();
    cbUseNamesClick();
}

QString TfmMain::NamesFileShown() const
{
    // An empty option stands for the default names file, looked up by FindDataFile.
    const QString file = session_.Options.NamesFile.isEmpty() ? FindDataFile(QLatin1String(kNamesFileName))
                                                              : session_.Options.NamesFile;
    return QDir::toNativeSeparators(file);
}

void TfmMain::SayNamesNotFound()
{
    SetText(sbStatusPanel0, TrNoop("No readable names: the names table of this firmware was not found with %1"),
            {NamesFileShown()});
}

// Unticked, the names are released. Ticked, a table is built only when none is held and a firmware
// is loaded; otherwise the box stays ticked and only the filter and the list are refreshed.
void TfmMain::cbUseNamesClick()
{
    SyncOptions();
    if (!cbUseNames->isChecked()) {
        session_.ReleaseNames();
    } else if (!session_.NamesMap && session_.FirmwareSize() > 0) {
        // Names that cannot be read (the message says why) leave the box unticked; a names
        // table not found says so.
        const auto untickWithoutNames = qScopeGuard([this] {
            // Runs however the block is left, also when BuildNamesTable throws, so that the box
            // and the options agree with whether a names table is held.
            if (session_.NamesMap) {
                SetText(sbStatusPanel0,
                        TrNNoop("Readable names for %1 picture from %2", "Readable names for %1 pictures from %2"),
                        session_.NamesFound, {QString::number(session_.NamesFound), NamesFileShown()});
                return;
            }
            // A negative NamesTableStart means that the table was not located. The message is
            // given only when the names file exists, so a missing file is not reported as a
            // firmware without a table.
            if (session_.NamesTableStart < 0 && QFileInfo::exists(NamesFileShown()))
                SayNamesNotFound();
            // Blocking the signals keeps the untick from starting this handler again; SyncOptions
            // is then called directly, so that the options follow the box.
            const QSignalBlocker block(cbUseNames);
            cbUseNames->setChecked(false);
            SyncOptions();
        });
        // Made after the guard and therefore destroyed before it: the busy state is over when the
        // guard sets the status text and the box.
        BusyScope busy(*this);
        session_.BuildNamesTable();
    }
    // The filter looks at the readable names too.
    ApplyFilter();
    // Row labels begin with the readable name where there is one, so visible rows must be painted
    // again even if the filter shows the same pictures.
    lbImages->viewport()->update();
    FitListToNames();
}

void TfmMain::acSaveImgExecute()
{
    // A negative index means there is no picture to act on, and the command ends without a
    // message.
    const int i = RowToImageIndex(-2);
    if (i < 0)
        return;
    fileDialogs_.Propose(FileDialog::SavePicture, DefaultExportName(session_, i));
    const std::optional<QString> chosen = fileDialogs_.ChooseFile(FileDialog::SavePicture, Tr(kPngFilter));
    if (!chosen)
        return;
    // The extension is settled before MayWrite, as "icon" may become "icon.png" and that is the
    // file that could be overwritten.
    const QString target = WithExtension(*chosen, QStringLiteral(".png"));
    if (!MayWrite(target)) {
        EndProcessing();
        return;
    }
    // Begun only after the dialogs, so that the window is not marked busy while the user is still
    // answering.
    BusyScope busy(*this);
    ExportImage(session_, i, target, cbFixColors->isChecked());
}

void TfmMain::acReplaceImgExecute()
{
    const int i = RowToImageIndex(-2);
    if (i < 0)
        return;
    const std::optional<QString> file = fileDialogs_.ChooseFile(FileDialog::OpenPicture, Tr(kPngFilter));
    if (!file)
        return;
    ReplaceImage(session_, i, *file);
}

void TfmMain::acSaveAllImagesExecute()
{
    // Only the pictures the filter lets through are saved, not the whole table.
    const std::vector<int> pictures = FilteredPictures();
    if (pictures.empty())
        return;
    const std::optional<QString> folder = fileDialogs_.ChoosePackFolder(Tr("Save all images"));
    if (!folder)
        return;
    const std::optional<PackExportResult> saved = ExportPack(session_, pictures, *folder, cbFixColors->isChecked());
    if (!saved)
        return;
    SetText(sbStatusPanel0, TrNNoop("%1 image saved in %2", "%1 images saved in %2"), saved->written,
            {QString::number(saved->written), QDir::toNativeSeparators(*folder)});
    if (saved->deletedLeftOut > 0)
        ShowMessage(Tr("Save all images"),
                    TrN("%1 deleted picture was left out: it holds no picture of its own.",
                        "%1 deleted pictures were left out: they hold no pictures of their own.", saved->deletedLeftOut)
                        .arg(saved->deletedLeftOut),
                    MessageIcon::Information);
}

void TfmMain::acReplaceFromFolderExecute()
{
    const std::optional<QString> folder = fileDialogs_.ChoosePackFolder(Tr("Replace from folder"));
    if (!folder)
        return;
    // Matched once to count the files whose originals are gone. If the user lets names decide, the
    // whole folder is matched again and that result replaces this one, so the budget and the
    // dialog below work from the final review.
    PackReview review = MatchPack(session_, *folder);
    // Files made for pictures this firmware does not show replace nothing, unless the user
    // lets their names choose.
    if (const int gone = review.Count(PackState::Gone);
        gone > 0
        && AskYesNo(Tr("Originals not found"),
                    TrN("%1 file was made for a picture that no picture of this firmware shows: it replaces "
                        "nothing. Let it replace the pictures its name names instead?",
                        "%1 files were made for pictures that no picture of this firmware shows: they replace "
                        "nothing. Let them replace the pictures their names name instead?",
                        gone)
                        .arg(gone),
                    MessageIcon::Question, false))
        review = MatchPack(session_, *folder, {true});
    PackReviewDialog dialog(
        session_, review, EstimatePackBudget(session_, review), seThumbHeight->value(),
        [this](int index) { return PictureAsItStands(index); }, this);
    // Nothing has been replaced up to here, so cancelling needs no undoing.
    if (!dialogs_->Exec(dialog))
        return;
    // A batch: its progress and Stop button in the status bar, the list drawn as it goes.
    gate_->BeginBatch();
    // The guard ends the batch also when ReplaceFromPack throws; without it the window would stay
    // in batch mode.
    const auto endBatch = qScopeGuard([this] { gate_->EndBatch(); });
    ReplaceFromPack(session_, review);
}

void TfmMain::acDeleteImgExecute()
{
    // Each entry pairs the row with its picture, since the two differ under a filter: if pictures
    // 4 and 9 are shown, they are rows 0 and 1. The entries are in ascending row order and
    // complete before the session deletes anything.
    std::vector<SelectedRow> selected;
    const int rows = imageRows_->rowCount();
    for (int row = 0; row < rows; ++row)
        if (lbImages->selectionModel()->isRowSelected(row))
            selected.push_back({row, RowToImageIndex(row)});
    session_.DeleteImages(selected, rows);
}

void TfmMain::acRestoreOriginalExecute()
{
    const int i = RowToImageIndex(-2);
    // Asked before the restore, because afterwards the picture no longer counts as changed. The
    // index is tested first, so IsChanged is not called with a negative one.
    const bool changed = i >= 0 && session_.IsChanged(i);
    if (session_.RestoreOriginal(i) && changed)
        SetText(sbStatusPanel0, TrNoop("Original restored: %1"), {session_.PictureLabel(i)});
}

void TfmMain::acClearFWExecute()
{
    session_.ClearFirmware();
    SetText(sbStatusPanel0, TrNoop("Every edit discarded"));
}

void TfmMain::btLinkImgClick() { session_.LinkImage(RowToImageIndex(-2)); }

void TfmMain::btShowImageAddressClick() { session_.ShowImageAddress(RowToImageIndex(-2)); }

void TfmMain::ToolButton2Click() { session_.LogFreeSpace(); }

void TfmMain::acMakeVKPExecute()
{
    // Success needs both a file name and an empty verifyError: a patch that was written but failed
    // its check is not announced or shown.
    const MakePatchResult made = MakeVkpPatch(session_);
    if (made.vkpFile.isEmpty() || !made.verifyError.isEmpty())
        return; // the command said why
    // The log has the details; the status bar keeps what was made in sight, and the preview
    // written beside it is shown at once.
    SetText(sbStatusPanel0, TrNoop("Patch written and verified: %1"), {QFileInfo(made.vkpFile).fileName()});
    ShowPatchMade(made.vkpFile, made.previewFile);
}

void TfmMain::btRestoreGraphicsVKPClick() { MakeRestorePatch(session_); }

void TfmMain::acAboutExecute() { fmAbout->exec(); }

void TfmMain::acClearLogExecute() { meLog->clear(); }

void TfmMain::acCopyIdExecute()
{
    if (const int i = RowToImageIndex(-2); i >= 0)
        QGuiApplication::clipboard()->setText(session_.ImageNameList[i]);
}

void TfmMain::acCopyReadableNameExecute()
{
    // A picture without a readable name leaves the clipboard as it was.
    if (const int i = RowToImageIndex(-2); i >= 0)
        if (const QString readable = session_.ReadableName(session_.ImageNameList[i]); !readable.isEmpty())
            QGuiApplication::clipboard()->setText(readable);
}

// The raw-data buttons exchange one picture's entry data (the bytes after its 12-byte
// header) with a file: the developer's way to look at what the firmware holds.
void TfmMain::SaveRawData(bool replacement)
{
    const int i = RowToImageIndex(-2);
    if (i < 0)
        return;
    QByteArray entryData;
    if (replacement) {
        if (!session_.IsChanged(i))
            return;
        // Drops the entry's header; mid gives an empty array when NewData is no longer than that.
        entryData = session_.WorkingImages.at(static_cast<std::size_t>(i)).NewData.mid(kEntryHeaderSize);
    } else {
        DecodeOriginal(i);
        const TfnImage& o = session_.OriginalImages.at(static_cast<std::size_t>(i));
        // The picture's offset is turned into a position in the firmware, and the header is
        // skipped: an entry at position 1000 has its data from 1012.
        const std::int64_t start = session_.Layout().PositionOf(PictureOffset{o.Offset}).value + kEntryHeaderSize;
        // Checked before the pointer is formed below: a negative size, or a range that does not
        // fit the firmware, ends the command before a file is asked for.
        if (o.Size < 0 || !Fits(session_.Firmware(), start, o.Size))
            return;
        // This constructor copies the bytes, so what is written does not depend on the firmware
        // buffer after this point.
        entryData = QByteArray(reinterpret_cast<const char*>(session_.Firmware().data() + start), o.Size);
    }
    const std::optional<QString> chosen = fileDialogs_.ChooseFile(FileDialog::SaveFile, Tr(kRawFilter));
    if (!chosen)
        return;
    const QString target = WithExtension(*chosen, QStringLiteral(".raw"));
    if (!MayWrite(target))
        return;
    WriteFileBytes(target, entryData, *this);
}

void TfmMain::OpenRawData(bool replacement)
{
    const int i = RowToImageIndex(-2);
    if (i < 0)
        return;
    const std::optional<QString> chosen = fileDialogs_.ChooseFile(FileDialog::OpenFile, Tr(kRawFilter));
    if (!chosen)
        return;
    const QByteArray bytes = ReadFileBytes(*chosen, InputKind::RawPictureData, *this);
    // The file carries no dimensions, so they come from the picture: the working one for a changed
    // replacement, else the original.
    const TfnImage& r = replacement && session_.IsChanged(i) ? session_.WorkingImages.at(static_cast<std::size_t>(i))
                                                             : session_.OriginalImages.at(static_cast<std::size_t>(i));
    // Uncompressed packed pixels: blue, green, red and alpha, row after row, which is
    // how a little-endian ARGB picture lies in memory.
    QImage picture(r.Width, r.Height, QImage::Format_ARGB32);
    // QImage is null for a zero or negative side, or when its memory cannot be had.
    if (picture.isNull())
        return;
    // A new QImage is uninitialised, and rows the file does not reach must not show stray memory.
    picture.fill(Qt::transparent);
    const qsizetype row = qsizetype(r.Width) * 4;
    // Only whole rows are copied. At width 10 a row takes 40 bytes, so a file of 100 bytes fills
    // two rows; the third would need 120 and stays transparent. Bytes beyond the last row are
    // ignored.
    for (int y = 0; y < r.Height && (y + 1) * row <= bytes.size(); ++y)
        std::memcpy(picture.scanLine(y), bytes.constData() + y * row, static_cast<std::size_t>(row));
    // The picture is only handed to the panes for display; this method records no edit in the
    // session.
    panes_->ShowRawPicture(replacement, picture);
}

} // namespace glyphsmith::gui
