// Fitting: the options of reducing colours to fit, and the preview of a fitted replacement.
#include "FitController.h"

#include "CommandDialogs.h"
#include "ListRows.h"
#include "SideBySide.h"
#include "WindowControls.h"
#include "WindowTexts.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/codec/Fitting.h"
#include "core/commands/ReplaceCommand.h"
#include "core/editing/EditSession.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace glyphsmith::gui {

FitController::FitController(const MainParts& parts)
    : QObject(parts.window)
    , parts_(parts)
    , session_(parts.session)
{
    cbFitColors = NewCheckBox("cbFitColors", TrNoop("Reduce colors to fit"), false, parts_.window);
    seMinFitQuality = new QSpinBox(parts_.window);
    seMinFitQuality->setObjectName(QStringLiteral("seMinFitQuality"));
    seMinFitQuality->setRange(0, 100);
    connect(cbFitColors, &QCheckBox::toggled, this, &FitController::SyncOptions);
    connect(seMinFitQuality, &QSpinBox::valueChanged, this, &FitController::SyncOptions);
}

QHBoxLayout* FitController::CreateOptions()
{
    auto* fit = new QHBoxLayout;
    fit->setSpacing(4);
    fit->addWidget(cbFitColors);
    fit->addWidget(seMinFitQuality);
    fit->addStretch();
    return fit;
}

void FitController::SyncOptions()
{
    // Reducing colours needs pngquant: without it the option cannot be used, and says why.
    const bool canFit = !FindProgram(QStringLiteral("pngquant"), session_.Options.ToolFolder).isEmpty();
    cbFitColors->setEnabled(canFit);
    seMinFitQuality->setEnabled(canFit);
    SetHint(cbFitColors, canFit ? TrNoop("Make a replacement that is too big smaller by reducing its colors")
                                : TrNoop("pngquant was not found: install it to reduce colors"));
    SetHint(seMinFitQuality, TrNoop("Lowest fit quality"));
    session_.Options.FitColors = canFit && cbFitColors->isChecked();
    session_.Options.MinFitQuality = seMinFitQuality->value();
}

std::vector<StoredSetting> FitController::StoredSettings()
{
    return {
        ControlSetting("cbFitColors_Checked", cbFitColors, false),
        ControlSetting("seMinFitQuality_Value", seMinFitQuality, kDefaultMinFitQuality),
    };
}

bool FitController::ConfirmFit(const FitPreview& preview)
{
    // The replacement as given beside what reducing its colours made of it.
    QDialog dialog(parts_.window);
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
                  PictureImage(*preview.fitted), "imFitResult");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("Accept"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 2);
    return parts_.dialogs.Exec(dialog);
}

} // namespace glyphsmith::gui
