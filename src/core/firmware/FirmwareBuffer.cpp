/*
 * Loads a firmware file whole into one owned array and hands it to the buffer. The buffer is
 * released before the file is touched, so a GlyphError thrown here leaves it empty. MBN files go
 * on to AssembleBabeBlocks, which takes over the array and the buffer; other files are adopted as
 * read, at kRawImageBase.
 */
#include "FirmwareBuffer.h"

#include "../base/Error.h"
#include "../base/FileTypes.h"
#include "../base/Host.h"
#include "../base/SystemFiles.h"
#include "../base/Translation.h"
#include "BabeContainer.h"

#include <QFile>
#include <QFileInfo>

namespace glyphsmith {

void FirmwareBuffer::Release()
{
    // The view must be cleared along with the array, or bytes() would point into freed memory.
    data_.reset();
    bytes_ = {};
    imageBase_ = 0;
}

void FirmwareBuffer::Adopt(std::unique_ptr<std::uint8_t[]> data, std::int64_t size, std::uint32_t imageBase)
{
    // The view is taken from data_ after the move, because `data` is null by then.
    data_ = std::move(data);
    bytes_ = Bytes(data_.get(), static_cast<std::size_t>(size));
    imageBase_ = imageBase;
}

std::optional<Notice> LoadFirmwareFile(const QString& fileName, FirmwareBuffer& buffer, Host& host)
{
    buffer.Release();

    const QString cannotOpen = Tr("Failed to open RAW file");
    QFile file;
    OpenInputFile(file, fileName, InputKind::Firmware, cannotOpen);
    const qint64 fileSize = file.size();
    if (fileSize <= 0)
        throw GlyphError(cannotOpen, fileName, Tr("the file is empty"));

    const bool isMbn = IsNamedAs(fileName, FileType::Mbn);
    if (isMbn)
        host.Log(QStringLiteral("--------------- Trying to open BABE... ---------------"));
    const QString cannotRead = isMbn ? Tr("Cannot read MBN file") : Tr("Cannot read RAW file");
    // One read of the file's real size into memory left uninitialised: no second copy,
    // no pass that only clears it. A file cut short meanwhile reads short and is refused.
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(fileSize));
    if (file.read(reinterpret_cast<char*>(data.get()), fileSize) != fileSize)
        throw GlyphError(cannotRead, fileName, file.errorString());
    file.close();

    if (isMbn)
        return AssembleBabeBlocks(std::move(data), fileSize, buffer, host, fileName);
    buffer.Adopt(std::move(data), fileSize, kRawImageBase);
    return std::nullopt;
}

} // namespace glyphsmith
