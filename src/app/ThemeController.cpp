// The theme being made, in view: the Theme window with its labelled sheet of every changed
// picture, and the sheet saved as a picture.
#include "ThemeController.h"

#include "CommandDialogs.h"
#include "CommandGate.h"
#include "FileDialogMemory.h"
#include "FileFilters.h"
#include "ListController.h"
#include "ThemeSheet.h"
#include "ThemeWindow.h"
#include "WindowTexts.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/FileTypes.h"
#include "core/base/Translation.h"
#include "core/codec/Fitting.h"
#include "core/editing/EditSession.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>

namespace glyphsmith::gui {

ThemeController::ThemeController(const MainParts& parts, ListController& list)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
    , list_(list)
{
    acShowTheme
        = parts_.gate.NewAction("acShowTheme", TrNoop("Theme..."), QString(),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), [this] { acShowThemeExecute(); });
}

void ThemeController::UpdateCommandAvailability(bool pictures) { acShowTheme->setEnabled(pictures); }

std::vector<ThemeEntry> ThemeController::ThemeEntries()
{
    // Every changed picture once, in table order, as its row names it.
    std::vector<ThemeEntry> entries;
    for (int i = 0; i < session_.ImageCount(); ++i) {
        const QString& name = session_.ImageNameList()[i];
        if (!session_.IsChanged(i) || session_.FindImageByName(name) != i)
            continue;
        const TfnImage& o = session_.OriginalImages()[static_cast<std::size_t>(i)];
        const TfnImage& w = session_.WorkingImages()[static_cast<std::size_t>(i)];
        ThemeEntry entry;
        entry.id = name;
        entry.readable = session_.ReadableName(name);
        if (const auto original = list_.Pictures().DecodeOriginal(i))
            entry.original = PictureImage(*original).copy();
        entry.deleted = w.Deleted();
        if (!w.Deleted())
            entry.replacement = list_.Pictures().NewPictureImage(i).copy();
        entry.originalSize = QSize(o.Width, o.Height);
        entry.newSize = QSize(w.Width, w.Height);
        if (!w.Deleted() && w.Fit)
            entry.reduced = FitDescription(*w.Fit);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void ThemeController::acShowThemeExecute()
{
    const std::vector<ThemeEntry> entries = ThemeEntries();
    if (entries.empty()) {
        parts_.dialogs.ShowMessage(Tr("Theme"),
                                   Tr("No image is changed yet: replace or delete images to make a theme."),
                                   MessageIcon::Information);
        return;
    }
    const QString title
        = Tr("Theme for %1").arg(QFileInfo(session_.FirmwareFileName()).fileName()) + QStringLiteral(" \u2014 ")
          + TrN("%1 picture changed", "%1 pictures changed", static_cast<qint64>(entries.size())).arg(entries.size());
    // Rows of cells as wide as the screen leaves the window room for, up to a sheet that
    // prints and posts well.
    constexpr int kWidestSheet = 1200;
    const int room
        = parts_.window->screen() ? parts_.window->screen()->availableGeometry().width() * 9 / 10 - 60 : kWidestSheet;
    TfmTheme theme(DrawThemeSheet(entries, title, list_.Pictures().DeletedMark(), parts_.window->font(),
                                  std::min(kWidestSheet, room)),
                   title, parts_.window);
    connect(&theme, &TfmTheme::SaveSheetClicked, this, [this, &theme] { SaveThemeSheet(theme.Sheet()); });
    parts_.dialogs.Exec(theme);
}

void ThemeController::SaveThemeSheet(const QImage& sheet)
{
    parts_.files.Propose(FileDialog::SavePicture,
                         QFileInfo(session_.FirmwareFileName()).completeBaseName() + QStringLiteral("_theme.png"));
    const std::optional<QString> chosen = parts_.files.ChooseFile(FileDialog::SavePicture, Tr(kPngFilter));
    if (!chosen)
        return;
    const QString target = NamedAs(*chosen, FileType::Picture);
    if (!parts_.dialogs.MayOverwrite(target))
        return;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !sheet.save(&buffer, "PNG"))
        throw GlyphError(Tr("Cannot write %1: %2").arg(target, Tr("the picture could not be encoded")));
    SaveFileAtomically(target, png);
    SetText(parts_.step, TrNoop("Theme sheet saved: %1"), {QFileInfo(target).fileName()});
}

} // namespace glyphsmith::gui
