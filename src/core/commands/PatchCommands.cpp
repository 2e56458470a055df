// The patch commands: the VKP patch of every edit, with its preview beside it, and the
// restore patch that writes the original picture area back.
#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Host.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../editing/EditSession.h"
#include "../formats/VkpFile.h"
#include "PatchVerifier.h"

#include <QFileInfo>
#include <QHash>

namespace glyphsmith {

namespace {

constexpr const char* kVkpFilter = TrNoop("VKP files (*.vkp)|*.vkp");

// The chosen name as a ".vkp" file, or nothing when the user keeps an existing file.
std::optional<QString> VkpTarget(const QString& chosen, Host& host)
{
    const QString target = WithExtension(chosen, QStringLiteral(".vkp"));
    if (QFileInfo::exists(target)
        && !host.AskYesNo(Tr("Rewrite?"), Tr("File already exists. Rewrite?"), MessageIcon::Question, true))
        return std::nullopt;
    return target;
}

void NothingToWrite(Host& host)
{
    host.ShowMessage(Tr("Nothing to write"), Tr("No images changed or images are equal!\r\nWill not create empty file"),
                     MessageIcon::Warning);
}

} // namespace

PatchRange EditSession::FindPatchRange()
{
    ProgressSteps progress(*host_);
    std::size_t last = 0;
    for (std::size_t i = 0; i < OriginalImages.size(); ++i) {
        if (OriginalImages[i].OrigOffset > OriginalImages[last].OrigOffset)
            last = i;
        progress.Update(static_cast<qint64>(i) + 1, static_cast<qint64>(OriginalImages.size()));
    }
    PatchRange range;
    range.first = TableInfo.OffsetTable;
    if (OriginalImages.empty())
        return range;
    // Only the entry's length is needed: measured as decoding would, without the pixels.
    MeasureImage(Firmware(), TableInfo.PicBase, OriginalImages, static_cast<int>(last));
    const TfnImage& l = OriginalImages[last];
    const std::int64_t entry = std::int64_t(TableInfo.PicBase) + l.OrigOffset;
    range.last = entry + l.Size + (l.Kind == TImageKind::ikBlackWhite ? 6 : 11);
    return range;
}

std::optional<QString> EditSession::GuessFirmwareVersion()
{
    if (Options.FirmwareVersion)
        return Options.FirmwareVersion;
    const QString name = QFileInfo(FirmwareFileName).fileName();
    const qsizetype main = name.indexOf(QLatin1String("_MAIN"));
    if (main >= 0)
        return name.left(main);
    return host_->InputText(Tr("Enter version"), Tr("Unable to guess firmware version\n\rPlease enter it"), name);
}

MakePatchResult EditSession::MakeVkpPatch()
{
    MakePatchResult result;
    host_->SetStatusText(0, Tr("Generating patch..."));
    bool anyChanged = false;
    for (std::size_t i = 0; i < WorkingImages.size() && !anyChanged; ++i)
        anyChanged = IsChanged(static_cast<int>(i));
    if (!anyChanged) {
        host_->EndProcessing();
        NothingToWrite(*host_);
        return result;
    }

    BusyScope busy(*host_);
    // Pictures of one original entry follow the first of them that was changed.
    QHash<std::int32_t, std::size_t> firstChanged;
    for (std::size_t i = 0; i < WorkingImages.size(); ++i) {
        const std::int32_t origin = WorkingImages[i].OrigOffset;
        if (const auto a = firstChanged.constFind(origin); a != firstChanged.constEnd()) {
            GetImagePicture(static_cast<int>(i));
            const QString ownName = WorkingImages[i].Name;
            WorkingImages[i] = WorkingImages[a.value()];
            WorkingImages[i].Name = ownName.left(10);
        } else if (IsChanged(static_cast<int>(i))) {
            firstChanged.insert(origin, i);
        }
    }
    RebuildFreeBlocks();

    const std::optional<PatchLines> lines = BuildPatchedFirmware();
    if (!lines)
        return result;
    if (lines->IsEmpty()) {
        busy.End();
        NothingToWrite(*host_);
        return result;
    }
    const std::optional<QString> version = GuessFirmwareVersion();
    if (!version)
        return result;
    // The patch is named after the firmware it is made for.
    const std::optional<QString> chosen = host_->ChooseSaveFile(
        Tr(kVkpFilter), QFileInfo(FirmwareFileName).completeBaseName() + QStringLiteral(".vkp"));
    if (!chosen)
        return result;
    const std::optional<QString> target = VkpTarget(*chosen, *host_);
    if (!target)
        return result;

    host_->Log(QStringLiteral("Patch addresses from image base %1").arg(Hex8(ImageBase())));
    // What gets flashed is checked before it is committed: a patch that fails is never
    // left under the chosen name, and an older file there stays as it was.
    PatchVerifier verifier(*this);
    result.verifyError = WriteVkpFile(*target, VkpPatchHeader(*version, ImageBase()), *lines, *host_, &verifier);
    if (!result.verifyError.isEmpty()) {
        busy.End();
        host_->ShowMessage(
            Tr("Patch verification failed"),
            Tr("The patch does not give the expected firmware: %1.\r\nNothing was written.").arg(result.verifyError),
            MessageIcon::Error);
        return result;
    }
    result.vkpFile = *target;
    int changed = 0;
    for (std::size_t i = 0; i < WorkingImages.size(); ++i)
        changed += IsChanged(static_cast<int>(i)) ? 1 : 0;
    host_->Log(QStringLiteral("Patch verified: %1 images changed").arg(changed));
    EditsSaved();

    if (!Options.MakePreview)
        return result;
    host_->SetStatusText(0, Tr("Generating preview..."));
    host_->ProcessEvents();
    try {
        if (const std::optional<PngPicture> preview = BuildPreviewPicture()) {
            const QString previewFile = WithExtension(*target, QStringLiteral("_preview.png"));
            SaveFileAtomically(previewFile, preview->Save());
            result.previewFile = previewFile;
        }
    } catch (const std::exception&) {
        host_->ShowMessage(QStringLiteral("Cannot generate preview"),
                           QStringLiteral("Cannot generate patch preview image, maybe you have replaced too many "
                                          "images\r\nHowever, the .vkp should be ok!"),
                           MessageIcon::Warning);
    }
    return result;
}

bool EditSession::MakeRestorePatch()
{
    if (OriginalImages.empty())
        return false;
    BusyScope busy(*host_);
    host_->SetStatusText(0, Tr("Generating patch..."));
    host_->ProcessEvents();
    host_->Log(QStringLiteral("-------------- Generating restore patch --------------"));
    host_->Log(QStringLiteral("Table start: ") + Hex8(TableInfo.OffsetTable));
    const PatchRange range = FindPatchRange();
    host_->Log(QStringLiteral("Last image end: ") + Hex8(range.last));
    // Every byte of the range goes into the file: the lines are made as it is written.
    const RestoreLines lines(Firmware(), range);

    const std::optional<QString> version = GuessFirmwareVersion();
    if (!version)
        return false;
    const std::optional<QString> chosen = host_->ChooseSaveFile(Tr(kVkpFilter), QStringLiteral("restore_") + *version);
    if (!chosen)
        return false;
    const std::optional<QString> target = VkpTarget(*chosen, *host_);
    if (!target)
        return false;
    host_->SetStatusText(0, Tr("Saving..."));
    host_->ProcessEvents();
    host_->Log(QStringLiteral("Patch addresses from image base %1").arg(Hex8(ImageBase())));
    WriteVkpFile(*target, RestorePatchHeader(*version, ImageBase()), lines, *host_);
    return true;
}

} // namespace glyphsmith
