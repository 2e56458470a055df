// Replacing a picture with a PNG file.
#include "../Error.h"
#include "../FileBytes.h"
#include "../Host.h"
#include "../Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"
#include "../codec/PictureProcessing.h"
#include "EditSession.h"

#include <QFile>

#include <optional>

namespace glyphsmith {

namespace {

Bytes AsBytes(const QByteArray& a)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size()));
}

} // namespace

bool EditSession::ReplaceImage(int index, const QString& pngFile)
{
    if (index < 0)
        return true;
    const auto i = static_cast<std::size_t>(index);
    const TImageKind kind = OriginalImages.at(i).Kind;
    // Only PNG and packed entries can be built anew.
    if (kind != TImageKind::ikPng && kind != TImageKind::ikPacked) {
        host_->ShowMessage(Tr("Error"),
                           kind == TImageKind::ikBlackWhite
                               ? Tr("Black-and-white images cannot be replaced")
                               : Tr("This image is of unknown kind and cannot be replaced"),
                           MessageIcon::Error);
        return false;
    }

    bool replaced = false;
    {
        const auto step = RecordStep(Tr("replace image %1").arg(OriginalImages[i].Name));
        BusyScope busy(*host_);
        // The size rule needs the picture's own size: decoding measures it. (The window has
        // decoded the current picture already to show it.)
        GetImagePicture(index);
        PrepareWorkingEntry(index);

        QByteArray bytes = ReadFileBytes(pngFile, *host_);
        const PngSize size = ReadPngSize(AsBytes(bytes));
        PngPicture::Load(AsBytes(bytes)); // the whole file must be a picture, not just its header
        if (size.width > kMaxEntryDimension || size.height > kMaxEntryDimension) {
            host_->ShowMessage(Tr("Error"),
                               Tr("The picture is %1 x %2 pixels; a firmware image can be at most 65535 x 65535 pixels")
                                   .arg(size.width)
                                   .arg(size.height),
                               MessageIcon::Error);
            return false;
        }

        TempPngFolder temp;
        PictureTools tools(*host_, Options.ToolFolder);
        if (kind == TImageKind::ikPacked) {
            const QString t = temp.MakeTempPngName();
            WriteFileBytes(t, bytes, *host_);
            tools.ConvertPngToRgba(t);
            bytes = ReadFileBytes(t, *host_);
            QFile::remove(t);
        }
        if (Options.FixColors) {
            std::optional<PngPicture> picture;
            try {
                picture = PngPicture::Load(AsBytes(bytes));
            } catch (const GlyphError& e) {
                host_->ShowMessage(Tr("Error"),
                                   Tr("Error while working with image!\r\nLooks like it's broken")
                                       + QStringLiteral("\n\r") + Tr("Message: ") + e.message(),
                                   MessageIcon::Error);
                return false;
            }
            const QString t2 = temp.MakeTempPngName();
            WriteFileBytes(t2, FixPngColors(*picture).Save(), *host_);
            if (WorkingImages[i].Kind == TImageKind::ikPng)
                tools.OptimizePng(t2);
            bytes = ReadFileBytes(t2, *host_);
            QFile::remove(t2);
        }

        TfnImage r = WorkingImages[i];
        host_->SetStatusText(0, Tr("Replacing image..."));
        if (r.Replaced || r.Deleted) {
            const int changed = CountChangedUpTo2();
            r = OriginalImages[i];
            if (!UndoChangeOfEntry(r.OrigOffset, changed))
                return false;
            EditsChanged(); // the old replacement is gone even when the new one is refused
        }

        const QByteArray data = r.Kind == TImageKind::ikPng ? bytes : PackPicture(PngPicture::Load(AsBytes(bytes)));
        if (!HasGlobalDeletedPicture() && data.size() > r.Size) {
            host_->ShowMessage(Tr("Error"),
                               Tr("Image is too big, can't replace\n\rImage size: ") + QString::number(data.size())
                                   + QStringLiteral("\n\r") + Tr("Allowed size: ") + QString::number(r.Size),
                               MessageIcon::Error);
            return false;
        }
        r.Width = size.width;
        r.Height = size.height;
        BuildImageEntry(r, data, Firmware(), TableInfo.PicBase);
        r.Replaced = true;
        r.Deleted = false;
        r.Picture.reset();
        CountWaitingReplacement(r);
        WorkingImages[i] = r;
        CopyToSharers(r);
        EditsChanged();
        if (HasGlobalDeletedPicture())
            RebuildFreeBlocks();
        replaced = true;
    }
    host_->PicturesChanged();
    return replaced;
}

void EditSession::CountWaitingReplacement(const TfnImage& record)
{
    if (!HasGlobalDeletedPicture())
        return;
    ++NeedCount;
    NeedBytes += static_cast<std::int32_t>(record.NewData.size());
    NeedLargest = std::max(NeedLargest, static_cast<std::int32_t>(record.NewData.size()));
}

} // namespace glyphsmith
