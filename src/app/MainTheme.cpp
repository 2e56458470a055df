// The theme being made, in view: the Theme window with its labelled sheet, and what Make
// patch wrote, shown once it is written.
#include "MainWindow.h"

#include "ImageList.h"
#include "PatchMadeDialog.h"
#include "ThemeSheet.h"
#include "ThemeWindow.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/Translation.h"
#include "core/codec/Fitting.h"
#include "core/commands/PatchCommands.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>

namespace glyphsmith::gui {

namespace {

constexpr const char* kPngFilter = TrNoop("Portable Network Graphics (*.png)|*.png");

} // namespace

std::vector<ThemeEntry> TfmMain::ThemeEntries()
{
    // Every changed picture once, in table order, as its row names it.
    std::vector<ThemeEntry> entries;
    for (int i = 0; i < session_.ImageCount(); ++i) {
        const QString& name = session_.ImageNameList[i];
        // A name found in several rows counts only at the index the lookup gives for it: if rows 3
        // and 7 share a name and the lookup gives 3, row 7 is skipped.
        if (!session_.IsChanged(i) || session_.FindImageByName(name) != i)
            continue;
        // The name list and both image tables are read with one index, so they must stay in the
        // same order.
        const TfnImage& o = session_.OriginalImages[static_cast<std::size_t>(i)];
        const TfnImage& w = session_.WorkingImages[static_cast<std::size_t>(i)];
        ThemeEntry entry;
        entry.id = name;
        entry.readable = session_.ReadableName(name);
        // The decoded picture ends with this statement, so the entry takes a copy of the pixels.
        // When decoding gives nothing, the entry's original stays unset.
        if (const auto original = DecodeOriginal(i))
            entry.original = PictureImage(*original).copy();
        entry.deleted = w.Deleted;
        // A deleted picture gets no replacement image and no reduction text, though its working
        // size is still recorded below.
        if (!w.Deleted)
            entry.replacement = NewPictureImage(i).copy();
        entry.originalSize = QSize(o.Width, o.Height);
        entry.newSize = QSize(w.Width, w.Height);
        if (!w.Deleted && w.Fit)
            entry.reduced = FitDescription(*w.Fit);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void TfmMain::acShowThemeExecute()
{
    const std::vector<ThemeEntry> entries = ThemeEntries();
    if (entries.empty()) {
        ShowMessage(Tr("Theme"), Tr("No image is changed yet: replace or delete images to make a theme."),
                    MessageIcon::Information);
        return;
    }
    // The count is filled in before the parts are joined, so a "%1" in the firmware's file name is
    // not taken for its place.
    const QString title
        = Tr("Theme for %1").arg(QFileInfo(session_.FirmwareFileName).fileName()) + QStringLiteral(" \u2014 ")
          + TrN("%1 picture changed", "%1 pictures changed", static_cast<qint64>(entries.size())).arg(entries.size());
    // Rows of cells as wide as the screen leaves the window room for, up to a sheet that
    // prints and posts well.
    constexpr int kWidestSheet = 1200;
    // Nine tenths of the available width, less 60 pixels: 1366 gives 1169, while 1920 gives 1668
    // and is held to 1200.
    const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 - 60 : kWidestSheet;
    TfmTheme theme(DrawThemeSheet(entries, title, deletedMark_, font(), std::min(kWidestSheet, room)), title, this);
    connect(&theme, &TfmTheme::SaveSheetClicked, this, [this, &theme] { SaveThemeSheet(theme.Sheet()); });
    dialogs_->Exec(theme);
}

void TfmMain::SaveThemeSheet(const QImage& sheet)
{
    // Only the last suffix is dropped: "fw.v2.bin" proposes "fw.v2_theme.png".
    fileDialogs_.Propose(FileDialog::SavePicture,
                         QFileInfo(session_.FirmwareFileName).completeBaseName() + QStringLiteral("_theme.png"));
    const std::optional<QString> chosen = fileDialogs_.ChooseFile(FileDialog::SavePicture, Tr(kPngFilter));
    if (!chosen)
        return;
    // The extension is settled first, so that the permission asked for is for the very name
    // written.
    const QString target = WithExtension(*chosen, QStringLiteral(".png"));
    if (!MayWrite(target))
        return;
    // The sheet is encoded in memory before the target is touched, so a failed encoding throws
    // without changing a file already there.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !sheet.save(&buffer, "PNG"))
        throw GlyphError(Tr("Cannot write %1: %2").arg(target, Tr("the picture could not be encoded")));
    SaveFileAtomically(target, png);
    SetText(sbStatusPanel0, TrNoop("Theme sheet saved: %1"), {QFileInfo(target).fileName()});
}

void TfmMain::ShowPatchMade(const QString& vkpFile, const QString& previewFile)
{
    TfmPatchMade made(vkpFile, previewFile, this);
    dialogs_->Exec(made);
}

} // namespace glyphsmith::gui
