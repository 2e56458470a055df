#include "Replacement.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"

#include <QFile>

#include <algorithm>

namespace glyphsmith {

namespace {

Bytes AsBytes(const QByteArray& a)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size()));
}

// The bytes left in `path` after `tool` worked on a copy of `bytes` there.
template <class Tool>
QByteArray Processed(const QString& path, const QByteArray& bytes, Tool&& tool)
{
    SaveFileAtomically(path, bytes);
    tool(path);
    QByteArray result = ReadFileBytes(path);
    QFile::remove(path);
    return result;
}

// How many colours a picture holds, transparency counted.
int CountColors(const QByteArray& png)
{
    const PngPicture picture = PngPicture::Load(AsBytes(png), PngPicture::Transparency::Expand);
    std::vector<std::uint32_t> colors;
    const auto& rgba = picture.Rgba();
    colors.reserve(rgba.size() / 4);
    for (std::size_t k = 0; k + 3 < rgba.size(); k += 4)
        colors.push_back(static_cast<std::uint32_t>(rgba[k]) | static_cast<std::uint32_t>(rgba[k + 1]) << 8
                         | static_cast<std::uint32_t>(rgba[k + 2]) << 16
                         | static_cast<std::uint32_t>(rgba[k + 3]) << 24);
    std::sort(colors.begin(), colors.end());
    return static_cast<int>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

// Makes the prepared entry fit `fit` when it is over its limit: `source` (the picture the
// entry was made from, colours fixed) is reduced at falling quality ranges until the entry
// made from it fits. What it reached is in `prepared` either way.
void FitBySize(const FitRequest& fit, const QByteArray& source, bool optimize, PictureTools& tools, TempPngFolder& temp,
               PreparedReplacement& prepared)
{
    std::int64_t smallest = EntryData(fit.entryKind, prepared.bytes).size();
    if (smallest <= fit.sizeLimit)
        return;
    const std::size_t failuresBefore = prepared.tools.failures.size();
    const PngPicture sourcePicture = PngPicture::Load(AsBytes(source), PngPicture::Transparency::Expand);
    const auto& rgba = sourcePicture.Rgba();
    bool transparent = false;
    for (std::size_t k = 3; k < rgba.size() && !transparent; k += 4)
        transparent = rgba[k] != 255;
    for (const QualityRange& range : FitQualityRanges(fit.minQuality)) {
        const QString path = temp.MakeTempPngName();
        SaveFileAtomically(path, source);
        const std::optional<int> quality = tools.ReduceColors(path, range);
        if (prepared.tools.failures.size() != failuresBefore) {
            QFile::remove(path); // the tool failed: the next range would fail alike
            break;
        }
        if (!quality) {
            QFile::remove(path);
            continue;
        }
        const int colors = CountColors(ReadFileBytes(path));
        // The packed format has no palette. A PNG entry's picture is read with its alpha
        // channel only: a palette's transparency would show opaque, so a picture with
        // transparency goes back to RGBA, where the optimisers (which would make a palette
        // of it again) do not follow.
        if (fit.entryKind != TImageKind::ikPng || transparent)
            tools.ConvertPngToRgba(path);
        else if (optimize)
            tools.OptimizePng(path);
        QByteArray bytes = ReadFileBytes(path);
        QFile::remove(path);
        const std::int64_t size = EntryData(fit.entryKind, bytes).size();
        if (size <= fit.sizeLimit) {
            prepared.bytes = std::move(bytes);
            prepared.fit = ColorFit{colors, *quality};
            return;
        }
        smallest = std::min(smallest, size);
    }
    prepared.smallestFitSize = smallest;
}

} // namespace

QByteArray EntryData(TImageKind kind, const QByteArray& png)
{
    return kind == TImageKind::ikPng ? png : PackPicture(PngPicture::Load(AsBytes(png)));
}

QString FitDescription(const ColorFit& fit)
{
    return TrN("reduced to %1 color, quality %2", "reduced to %1 colors, quality %2", fit.colors)
        .arg(fit.colors)
        .arg(fit.quality);
}

std::optional<Refusal> KindRefusal(TImageKind kind)
{
    if (kind == TImageKind::ikPng || kind == TImageKind::ikPacked)
        return std::nullopt;
    return Refusal{Tr("Error"),
                   kind == TImageKind::ikBlackWhite ? Tr("Black-and-white images cannot be replaced")
                                                    : Tr("This image is of unknown kind and cannot be replaced"),
                   MessageIcon::Error};
}

PreparedReplacement PrepareReplacement(const ReplacementRequest& request)
{
    PreparedReplacement prepared{request, {}, {0, 0}, {}, {}, {}, {}, {}};
    try {
        QByteArray bytes = ReadFileBytes(request.pngFile);
        prepared.size = ReadPngSize(AsBytes(bytes));
        PngPicture::Load(AsBytes(bytes)); // the whole file must be a picture, not just its header
        if (prepared.size.width > kMaxEntryDimension || prepared.size.height > kMaxEntryDimension) {
            prepared.refusal
                = Refusal{Tr("Error"),
                          Tr("The picture is %1 x %2 pixels; a firmware image can be at most 65535 x 65535 pixels")
                              .arg(prepared.size.width)
                              .arg(prepared.size.height),
                          MessageIcon::Error};
            return prepared;
        }

        TempPngFolder temp;
        PictureTools tools(request.tools, prepared.tools);
        if (request.originalKind == TImageKind::ikPacked)
            bytes = Processed(temp.MakeTempPngName(), bytes, [&tools](const QString& t) { tools.ConvertPngToRgba(t); });
        QByteArray fitSource = bytes; // what colour reduction starts from
        if (request.fixColors) {
            std::optional<PngPicture> picture;
            try {
                picture = PngPicture::Load(AsBytes(bytes));
            } catch (const GlyphError& e) {
                prepared.refusal = Refusal{Tr("Error"),
                                           Tr("Error while working with image!\r\nLooks like it's broken")
                                               + QStringLiteral("\n\r") + Tr("Message: ") + e.message(),
                                           MessageIcon::Error};
                return prepared;
            }
            const bool optimize = request.workingKind == TImageKind::ikPng;
            fitSource = FixPngColors(*picture).Save();
            bytes = Processed(temp.MakeTempPngName(), fitSource, [&](const QString& t) {
                if (optimize)
                    tools.OptimizePng(t);
            });
        }
        prepared.bytes = bytes;
        if (request.fit)
            FitBySize(*request.fit, fitSource, request.fixColors, tools, temp, prepared);
    } catch (const GlyphError& e) {
        prepared.failure = e.message();
    }
    return prepared;
}

} // namespace glyphsmith
