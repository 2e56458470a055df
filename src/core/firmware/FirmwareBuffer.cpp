#include "FirmwareBuffer.h"

#include "../Error.h"
#include "../Host.h"
#include "../Translation.h"
#include "BabeContainer.h"

#include <QFileInfo>
#include <limits>

namespace glyphsmith {

void FirmwareBuffer::Release()
{
    if (origin_ == Origin::Mapping && mappedFile_)
        mappedFile_->unmap(const_cast<uchar*>(bytes_.data()));
    mappedFile_.reset();
    std::vector<std::uint8_t>().swap(heap_);
    bytes_ = {};
    imageBase_ = 0;
    origin_ = Origin::None;
}

void FirmwareBuffer::AdoptMapping(std::unique_ptr<QFile> file, const std::uint8_t* data, std::int64_t size)
{
    Release();
    mappedFile_ = std::move(file);
    bytes_ = Bytes(data, static_cast<std::size_t>(size));
    imageBase_ = kRawImageBase;
    origin_ = Origin::Mapping;
}

void FirmwareBuffer::AdoptHeap(std::vector<std::uint8_t> data, std::uint32_t imageBase)
{
    Release();
    heap_ = std::move(data);
    bytes_ = Bytes(heap_.data(), heap_.size());
    imageBase_ = imageBase;
    origin_ = Origin::Heap;
}

void LoadFirmwareFile(const QString& fileName, FirmwareBuffer& buffer, Host& host)
{
    buffer.Release();

    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw GlyphError(Tr("Failed to open RAW file"));
    const qint64 fileSize = file->size();
    // An empty file cannot be mapped.
    if (fileSize <= 0)
        throw GlyphError(Tr("Failed to open RAW file"));

    const bool isMbn = QFileInfo(fileName).suffix().compare(QLatin1String("MBN"), Qt::CaseInsensitive) == 0;
    // The buffer size is a 32-bit signed count; larger files cannot be held.
    const bool tooLarge = fileSize > std::numeric_limits<std::int32_t>::max();
    const uchar* view = tooLarge ? nullptr : file->map(0, fileSize);

    if (!isMbn) {
        if (!view)
            throw GlyphError(Tr("Cannot read RAW file"));
        buffer.AdoptMapping(std::move(file), view, fileSize);
        return;
    }

    host.Log(QStringLiteral("--------------- Trying to open BABE... ---------------"));
    if (!view)
        throw GlyphError(Tr("Cannot read MBN file"));
    const Bytes mbn(view, static_cast<std::size_t>(fileSize));
    AssembleBabeBlocks(mbn, buffer, host);
    file->unmap(const_cast<uchar*>(view));
}

} // namespace glyphsmith
