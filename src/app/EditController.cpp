// Editing pictures: export, replace, delete, restore and restore RAW, the free-space line,
// and the developer's tools on one picture's entry.
#include "EditController.h"

#include "CommandDialogs.h"
#include "CommandGate.h"
#include "FileDialogMemory.h"
#include "FileFilters.h"
#include "FitController.h"
#include "ListController.h"
#include "PicturePanes.h"
#include "UserDialogs.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/FileBytes.h"
#include "core/base/FileTypes.h"
#include "core/base/HexText.h"
#include "core/base/Translation.h"
#include "core/commands/Export.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/EditSession.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QToolBar>

#include <cstring>

namespace glyphsmith::gui {

EditController::EditController(const MainParts& parts, ListController& list, FitController& fit)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
    , list_(list)
    , fit_(fit)
{
    const auto action = [this](const char* name, const char* hint, const char* icon, const QKeySequence& shortcut,
                               void (EditController::*handler)()) {
        return parts_.gate.NewAction(name, hint, QLatin1String(icon), shortcut,
                                     [this, handler] { (this->*handler)(); });
    };
    acSaveImg = action("acSaveImg", TrNoop("Save selected image to disk"), "save-image",
                       QKeySequence(Qt::CTRL | Qt::Key_S), &EditController::acSaveImgExecute);
    acDeleteImg = action("acDeleteImg", TrNoop("Delete image"), "delete-image", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                         &EditController::acDeleteImgExecute);
    acReplaceImg = action("acReplaceImg", TrNoop("Replace selected image"), "replace-image",
                          QKeySequence(Qt::CTRL | Qt::Key_I), &EditController::acReplaceImgExecute);
    acClearFW = action("acClearFW", TrNoop("Restore RAW"), "restore-raw", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F),
                       &EditController::acClearFWExecute);
    acRestoreOriginal = action("acRestoreOriginal", TrNoop("Restore original image"), "restore-original",
                               QKeySequence(Qt::CTRL | Qt::Key_R), &EditController::acRestoreOriginalExecute);
    cbFixColors = NewCheckBox("cbFixColors", TrNoop("Fix colors and optimize image"), false, parts_.window);
    connect(cbFixColors, &QCheckBox::toggled, this, &EditController::SyncOptions);

    lbFreeBlocks = NewLabel("lbFreeBlocks", parts_.window);
    lbFreeBlocks->setAlignment(Qt::AlignCenter);
    // A long line (what does not place, by name) wraps rather than widening the window.
    lbFreeBlocks->setWordWrap(true);
    KeepWrappedLines(lbFreeBlocks);
}

void EditController::AddDeveloperTools(QToolBar* bar)
{
    AddToolButton(bar, "ToolButton2", TrNoop("Free space log"), parts_.gate, [this] { ToolButton2Click(); });
    AddToolButton(bar, "btShowImageAddress", TrNoop("Show image address"), parts_.gate,
                  [this] { btShowImageAddressClick(); });
    AddToolButton(bar, "btLinkImg", TrNoop("Link image to another"), parts_.gate, [this] { btLinkImgClick(); });
}

void EditController::ConnectRawData(PicturePanes* panes)
{
    panes_ = panes;
    connect(panes_, &PicturePanes::SaveRawDataClicked, this,
            [this](bool replacement) { parts_.gate.Run([this, replacement] { SaveRawData(replacement); }); });
    connect(panes_, &PicturePanes::OpenRawDataClicked, this,
            [this](bool replacement) { parts_.gate.Run([this, replacement] { OpenRawData(replacement); }); });
}

void EditController::UpdateCommandAvailability(int current, bool pictures)
{
    acClearFW->setEnabled(pictures);
    const bool row = current >= 0;
    const TImageKind kind
        = row ? session_.OriginalImages().at(static_cast<std::size_t>(current)).Kind : TImageKind::ikUnknown;
    for (QAction* action : {acSaveImg, acRestoreOriginal})
        action->setEnabled(row);
    // What the replace and delete commands would refuse is not offered.
    acReplaceImg->setEnabled(row && !KindRefusal(kind));
    acDeleteImg->setEnabled(row && KindOf(kind).deletable);
    panes_->EnableRawDataButtons(row);
}

void EditController::SyncOptions() { session_.Options.FixColors = cbFixColors->isChecked(); }

std::vector<StoredSetting> EditController::StoredSettings()
{
    return {ControlSetting("cbFixColors_Checked", cbFixColors, true)};
}

void EditController::ShowFreeSpace(const QString& text, bool red)
{
    lbFreeBlocks->setText(ShownText(text));
    // Only the red is the line's own; otherwise it follows the window's colours and skin.
    QPalette palette;
    if (red)
        palette.setColor(QPalette::WindowText, Qt::red);
    lbFreeBlocks->setPalette(palette);
}

void EditController::acSaveImgExecute()
{
    const int i = list_.RowToImageIndex(-2);
    if (i < 0)
        return;
    parts_.files.Propose(FileDialog::SavePicture, DefaultExportName(session_, i));
    const std::optional<QString> chosen = parts_.files.ChooseFile(FileDialog::SavePicture, Tr(kPngFilter));
    if (!chosen)
        return;
    const QString target = NamedAs(*chosen, FileType::Picture);
    if (!parts_.dialogs.MayOverwrite(target)) {
        parts_.busy.EndProcessing();
        return;
    }
    BusyScope busy(parts_.busy);
    ExportImage(session_, i, target, cbFixColors->isChecked());
}

void EditController::acReplaceImgExecute()
{
    const int i = list_.RowToImageIndex(-2);
    if (i < 0)
        return;
    const std::optional<QString> file = parts_.files.ChooseFile(FileDialog::OpenPicture, Tr(kPngFilter));
    if (!file)
        return;
    ReplacePicture(i, *file);
}

void EditController::ReplacePicture(int index, const QString& pngFile)
{
    if (index < 0)
        return;
    BusyScope busy(parts_.busy);
    const auto step = ReplacementStep(session_, index);
    ReadyReplacement ready = PrepareImageReplacement(session_, index, pngFile);
    // The tools' failures first: the replacement went on without them.
    parts_.Show(Outcome{false, std::nullopt, std::move(ready.toolFailures)});
    // A replacement reduced to fit is shown beside the file as given, and taken only when the
    // user accepts it.
    if (ready.ReducedToFit() && !fit_.ConfirmFit(FitPreviewOf(session_, index, ready.prepared)))
        return;
    const Outcome applied = ApplyImageReplacement(session_, index, ready.prepared);
    busy.End();
    parts_.Show(applied);
}

void EditController::acDeleteImgExecute()
{
    std::vector<SelectedRow> selected;
    for (const auto& [row, picture] : list_.SelectedRows())
        selected.push_back({row, picture});
    BusyScope busy(parts_.busy);
    const Outcome deleted = session_.DeleteImages(selected, list_.RowCount());
    busy.End();
    parts_.Show(deleted);
}

void EditController::acRestoreOriginalExecute()
{
    const int i = list_.RowToImageIndex(-2);
    const bool changed = i >= 0 && session_.IsChanged(i);
    if (parts_.Show(session_.RestoreOriginal(i)) && changed)
        SetText(parts_.step, TrNoop("Original restored: %1"), {session_.PictureLabel(i)});
}

void EditController::acClearFWExecute()
{
    parts_.Show(session_.DiscardEdits());
    SetText(parts_.step, TrNoop("Every edit discarded"));
}

void EditController::btLinkImgClick()
{
    const int i = list_.RowToImageIndex(-2);
    if (i < 0)
        return;
    // The three places a number may name, as the prompt says them.
    const std::optional<QString> address = parts_.dialogs.InputText(
        Tr("Enter address"),
        Tr("Enter where the image to link to lies, in hexadecimal (\"0x\" in front or not):\n\r"
           "- a phone address, %1 or above;\n\r"
           "- a position in the firmware file, as \"Image address\" shows it;\n\r"
           "- an offset from the picture base, as the offset table holds it.")
            .arg(Hex8(session_.ImageBase())),
        Hex6(session_.OriginalImages().at(static_cast<std::size_t>(i)).Offset));
    if (address)
        parts_.Show(session_.LinkImage(i, *address));
}

void EditController::btShowImageAddressClick() { session_.ShowImageAddress(list_.RowToImageIndex(-2)); }

void EditController::ToolButton2Click() { session_.LogFreeSpace(); }

// The raw-data buttons exchange one picture's entry data (the bytes after its 12-byte
// header) with a file: the developer's way to look at what the firmware holds.
void EditController::SaveRawData(bool replacement)
{
    const int i = list_.RowToImageIndex(-2);
    if (i < 0)
        return;
    QByteArray entryData;
    if (replacement) {
        if (!session_.IsChanged(i))
            return;
        entryData = session_.WorkingImages().at(static_cast<std::size_t>(i)).NewData.mid(kEntryHeaderSize);
    } else {
        list_.Pictures().DecodeOriginal(i);
        const TfnImage& o = session_.OriginalImages().at(static_cast<std::size_t>(i));
        const std::int64_t start = session_.Layout().PositionOf(PictureOffset{o.Offset}).value + kEntryHeaderSize;
        if (o.Size < 0 || !Fits(session_.Firmware(), start, o.Size))
            return;
        entryData = QByteArray(reinterpret_cast<const char*>(session_.Firmware().data() + start), o.Size);
    }
    const std::optional<QString> chosen = parts_.files.ChooseFile(FileDialog::SaveFile, Tr(kRawFilter));
    if (!chosen)
        return;
    const QString target = NamedAs(*chosen, FileType::RawData);
    if (!parts_.dialogs.MayOverwrite(target))
        return;
    WriteFileBytes(target, entryData, session_.host());
}

void EditController::OpenRawData(bool replacement)
{
    const int i = list_.RowToImageIndex(-2);
    if (i < 0)
        return;
    const std::optional<QString> chosen = parts_.files.ChooseFile(FileDialog::OpenFile, Tr(kRawFilter));
    if (!chosen)
        return;
    const QByteArray bytes = ReadFileBytes(*chosen, InputKind::RawPictureData, session_.host());
    const TfnImage& r = replacement && session_.IsChanged(i)
                            ? session_.WorkingImages().at(static_cast<std::size_t>(i))
                            : session_.OriginalImages().at(static_cast<std::size_t>(i));
    // Uncompressed packed pixels: blue, green, red and alpha, row after row, which is
    // how a little-endian ARGB picture lies in memory.
    QImage picture(r.Width, r.Height, QImage::Format_ARGB32);
    if (picture.isNull())
        return;
    picture.fill(Qt::transparent);
    const qsizetype row = qsizetype(r.Width) * 4;
    for (int y = 0; y < r.Height && (y + 1) * row <= bytes.size(); ++y)
        std::memcpy(picture.scanLine(y), bytes.constData() + y * row, static_cast<std::size_t>(row));
    panes_->ShowRawPicture(replacement, picture);
}

} // namespace glyphsmith::gui
