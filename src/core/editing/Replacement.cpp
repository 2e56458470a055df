#include "Replacement.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Translation.h"
#include "../codec/EntryDecoder.h"
#include "../codec/EntryEncoder.h"

#include <QFile>
#include <QFileInfo>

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

// `png` as a PNG entry may hold it: where, read as the phone reads a PNG entry (its alpha
// channel only), it lacks the transparency of `reference` (a tool made a palette or a
// transparent colour of the alpha channel after all, or left no picture), `reference` with its
// transparency in an alpha channel instead, which the report's log tells.
QByteArray WithAlphaOf(QByteArray png, const QByteArray& reference, ToolReport& report)
{
    const PngPicture meant = PngPicture::Load(AsBytes(reference), PngPicture::Transparency::Keep);
    bool same = false;
    try {
        const PngPicture shown = PngPicture::Load(AsBytes(png));
        same = shown.Width() == meant.Width() && shown.Height() == meant.Height();
        for (std::size_t k = 3; same && k < shown.Rgba().size(); k += 4)
            same = shown.Rgba()[k] == meant.Rgba()[k];
    } catch (const GlyphError&) {
        // what the tools left is no picture at all
    }
    if (same)
        return png;
    report.log.append(QStringLiteral("The optimized picture lost its transparency: it is stored unoptimized"));
    return HasChunkTransparency(AsBytes(reference)) ? ConvertToRgbaPng(reference) : reference;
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
    const bool transparent = PngPicture::Load(AsBytes(source), PngPicture::Transparency::Keep).HasTransparentPixels();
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
        const QByteArray reduced = ReadFileBytes(path);
        const int colors = CountColors(reduced);
        // The packed format has no palette. A PNG entry's picture is read with its alpha
        // channel only: a palette's transparency would show opaque, so a picture with
        // transparency goes back to RGBA, which the optimisers are told to keep.
        if (fit.entryKind != TImageKind::ikPng || transparent)
            tools.ConvertPngToRgba(path);
        if (fit.entryKind == TImageKind::ikPng && optimize)
            tools.OptimizePng(path, transparent);
        QByteArray bytes = ReadFileBytes(path);
        QFile::remove(path);
        if (fit.entryKind == TImageKind::ikPng && transparent)
            bytes = WithAlphaOf(std::move(bytes), reduced, prepared.tools);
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
    return Tr("reduced to %1 colours, quality %2").arg(fit.colors).arg(fit.quality);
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
    PreparedReplacement prepared{request, {}, {0, 0}, {}, {}, {}, {}, {}, {}};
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
                picture = PngPicture::Load(AsBytes(bytes), PngPicture::Transparency::Keep);
            } catch (const GlyphError& e) {
                prepared.refusal = Refusal{Tr("Error"),
                                           Tr("Error while working with image!\r\nLooks like it's broken")
                                               + QStringLiteral("\n\r") + Tr("Message: ") + e.message(),
                                           MessageIcon::Error};
                return prepared;
            }
            const bool optimize = request.workingKind == TImageKind::ikPng;
            const bool transparent = picture->HasTransparentPixels();
            fitSource = FixPngColors(*picture).Save();
            bytes = Processed(temp.MakeTempPngName(), fitSource, [&](const QString& t) {
                if (optimize)
                    tools.OptimizePng(t, transparent);
            });
            if (optimize && transparent)
                bytes = WithAlphaOf(std::move(bytes), fitSource, prepared.tools);
        }
        prepared.bytes = bytes;
        if (request.fit)
            FitBySize(*request.fit, fitSource, request.fixColors, tools, temp, prepared);
        // Taken as it is, a PNG entry's file keeps what the phone does not show.
        if (request.originalKind == TImageKind::ikPng && HasChunkTransparency(AsBytes(prepared.bytes)))
            prepared.warnings.append(
                Tr("The transparency of %1 is given by a tRNS chunk, which the phone shows opaque: turn on \"Fix "
                   "colors and optimize image\" to keep it as an alpha channel.")
                    .arg(QFileInfo(request.pngFile).fileName()));
    } catch (const GlyphError& e) {
        prepared.failure = e.message();
    }
    return prepared;
}

} // namespace glyphsmith
