/*
 * Turns a PNG file into the bytes a firmware picture's new entry is made from. PrepareReplacement
 * reads the file, asks the cache, checks the picture, then runs SourceOf, the optimiser and the
 * colour reduction in that order, each working on what the one before gave. ReductionOptions
 * starts from the same SourceOf through FitSource, so what it measures matches what a preparation
 * would reduce. Tools work on paths in a TempPngFolder, and bytes are read back after each run. A
 * picture that cannot be used ends as a refusal, an error as failure text, and only a stop leaves
 * PrepareReplacement's handlers as an exception.
 */
#include "Replacement.h"

#include "../base/Error.h"
#include "../base/FileBytes.h"
#include "../base/Stopping.h"
#include "../base/Translation.h"
#include "EntryDecoder.h"
#include "EntryEncoder.h"
#include "LeastEntrySize.h"
#include "PreparationCache.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <variant>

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
    // The tool has to leave its result at the same path, since that is what is read back. One that
    // does nothing gives back the bytes it was handed.
    tool(path);
    QByteArray result = ReadFileBytes(path);
    QFile::remove(path);
    return result;
}

// What the user is told although the picture is taken.
void AddWarnings(PreparedReplacement& prepared)
{
    // Taken as it is, a PNG entry's file keeps what the phone does not show.
    if (prepared.request.originalKind == TImageKind::ikPng && HasChunkTransparency(AsBytes(prepared.bytes)))
        prepared.warnings.push_back(
            {NoticeKind::FileWarning, Tr("Warning"),
             Tr("The transparency of %1 is given by a tRNS chunk, which the phone shows opaque: turn on \"Fix "
                "colors and optimize image\" to keep it as an alpha channel.")
                 .arg(QFileInfo(prepared.request.pngFile).fileName()),
             MessageIcon::Warning});
}

// A picture size with a zero or negative side counts as not known, so nothing differs from it: 0 x
// 0 against 16 x 18 is false, 16 x 16 against 16 x 18 is true.
bool OtherSize(PngSize pictureSize, PngSize fileSize)
{
    return pictureSize.width > 0 && pictureSize.height > 0
           && (fileSize.width != pictureSize.width || fileSize.height != pictureSize.height);
}

// The picture a replacement's preparation starts from, and whether it has transparency.
struct Source {
    QByteArray bytes;
    // Stays false with the colour fix off, where the pixels are not looked at. The optimise step,
    // its only reader, runs only with the fix on.
    bool transparent = false;
};

// What optimising and colour reduction start from for `request`, from its file's `bytes`: a
// packed picture's file converted to RGBA, then, with the colour fix, the colours fixed (the
// transparency known then). A refusal where the converted file is no picture any more.
std::variant<Source, Notice> SourceOf(const ReplacementRequest& request, QByteArray bytes, PictureTools& tools,
                                      TempPngFolder& temp)
{
    // The conversion comes before the colour fix, which loads what the converter wrote.
    if (request.originalKind == TImageKind::ikPacked)
        bytes = Processed(temp.MakeTempPngName(), bytes, [&tools](const QString& t) { tools.ConvertPngToRgba(t); });
    if (!request.fixColors)
        return Source{bytes, false};
    // Only the loading and fixing are guarded here. An error thrown by the conversion above goes
    // on to the caller, which reports it as a failure and not as a refusal.
    try {
        const PngPicture picture = PngPicture::Load(AsBytes(bytes), PngPicture::Transparency::Keep);
        return Source{FixPngColors(picture).Save(), picture.HasTransparentPixels()};
    } catch (const GlyphError& e) {
        return Notice{NoticeKind::FileRefused, Tr("Error"),
                      Tr("Error while working with image!\r\nLooks like it's broken") + QStringLiteral("\n\r")
                          + Tr("Message: ") + e.message(),
                      MessageIcon::Error};
    }
}

// Why no tool could make the file's data fit the room it could ever have, where tools would
// run on it; else nothing. Taken as it is, a file's size is known without them.
std::optional<Notice> Unreachable(const ReplacementRequest& request, const PngPicture& picture, PngSize size)
{
    // False for, say, a PNG entry with the colour fix off and no fit asked: its bytes are taken
    // unchanged. The middle term must agree with the optimise condition in PrepareReplacement.
    const bool toolsRun = request.originalKind == TImageKind::ikPacked
                          || (request.fixColors && request.workingKind == TImageKind::ikPng) || request.fit;
    if (!request.room || !toolsRun)
        return std::nullopt;
    const std::int64_t least = LeastEntryDataBytes(picture, request.room->kind, request.fit.has_value());
    // Data that exactly fills the room may go on: with room for 5000 bytes, a least size of 5000
    // passes and 5001 is refused.
    if (least <= request.room->mostBytes)
        return std::nullopt;
    return Notice{NoticeKind::FileRefused, Tr("Error"),
                  Tr("Image is too big, can't replace") + QStringLiteral("\n\r")
                      + Tr("The picture is %1 x %2 pixels: no tool can make its data smaller than %3 bytes, and at "
                           "most %4 bytes can be placed for it.")
                            .arg(size.width)
                            .arg(size.height)
                            .arg(least)
                            .arg(request.room->mostBytes),
                  MessageIcon::Error};
}

} // namespace

QString OtherSizeText(const QString& picture, PngSize pictureSize, PngSize fileSize)
{
    if (!OtherSize(pictureSize, fileSize))
        return {};
    return Tr("Picture %1 was %2 x %3 pixels; the file makes it %4 x %5. The phone shows the new size wherever the "
              "picture appears.")
        .arg(picture)
        .arg(pictureSize.width)
        .arg(pictureSize.height)
        .arg(fileSize.width)
        .arg(fileSize.height);
}

// Names the file's size first, the reverse of OtherSizeText: a 20 x 18 file for a 16 x 16 picture
// gives "a 20 x 18 file onto a 16 x 16 picture".
QString OtherSizeDetail(PngSize pictureSize, PngSize fileSize)
{
    if (!OtherSize(pictureSize, fileSize))
        return {};
    return Tr("a %1 x %2 file onto a %3 x %4 picture")
        .arg(fileSize.width)
        .arg(fileSize.height)
        .arg(pictureSize.width)
        .arg(pictureSize.height);
}

// The kind's own record decides whether it is refused; the comparison below only picks the
// wording. A kind other than black-and-white that is not replaceable is described as unknown.
std::optional<Notice> KindRefusal(TImageKind kind)
{
    if (KindOf(kind).replaceable)
        return std::nullopt;
    return Notice{NoticeKind::KindNotReplaceable, Tr("Error"),
                  kind == TImageKind::ikBlackWhite ? Tr("Black-and-white images cannot be replaced")
                                                   : Tr("This image is of unknown kind and cannot be replaced"),
                  MessageIcon::Error};
}

PngPicture ShownAfterReplacement(Bytes png, TImageKind entryKind, bool fixColors)
{
    // With the fix on, the colours are exchanged once in preparing the file and once more in
    // showing the entry, so the file's own picture is already the answer.
    if (fixColors)
        return PngPicture::Load(png, PngPicture::Transparency::Keep);
    // Stored as it is: the entry shows red and blue exchanged.
    return FixPngColors(PngPicture::Load(png, entryKind == TImageKind::ikPng
                                                  ? PngPicture::Transparency::AlphaChannelOnly
                                                  : PngPicture::Transparency::Expand));
}

QString FitShortText(const PreparedReplacement& prepared)
{
    if (!prepared.fitShort || !prepared.request.fit)
        return {};
    // A size is given only if some reduction kept the lowest quality; otherwise the text names
    // that quality as the reason.
    if (prepared.smallestFitSize)
        return Tr("Smallest size with reduced colors: ") + QString::number(*prepared.smallestFitSize);
    return Tr("Smallest size with reduced colors: none, pngquant could not keep quality %1")
        .arg(prepared.request.fit->minQuality);
}

// Callers tell the outcome by the fields: failure for an error, refusal for a picture that cannot
// be used, otherwise bytes. Fields filled before a refusal or failure, such as the size, stay set.
PreparedReplacement PrepareReplacement(const ReplacementRequest& request, PreparationCache* cache)
{
    // The values go by position, so they must follow the order of the fields in
    // PreparedReplacement.
    PreparedReplacement prepared{request, {}, {0, 0}, {}, {}, {}, {}, {}, false, {}};
    try {
        ThrowIfStopRequested();
        const QByteArray file = ReadFileBytes(request.pngFile);
        if (cache)
            if (std::optional<PreparedReplacement> kept = cache->Find(request, file)) {
                // AddWarnings names the file from the request, so the present request must be in
                // place before it is called.
                kept->request = request;
                AddWarnings(*kept);
                return *kept;
            }
        // The untouched file is kept beside the working bytes, because Store needs the same bytes
        // that Find was asked with.
        QByteArray bytes = file;
        prepared.size = ReadPngSize(AsBytes(bytes));
        {
            // The whole file must be a picture, not just its header.
            const PngPicture picture = PngPicture::Load(AsBytes(bytes), PngPicture::Transparency::Keep);
            // A side of exactly kMaxEntryDimension passes. The message writes the limit out as a
            // number, so the two have to be changed together.
            if (prepared.size.width > kMaxEntryDimension || prepared.size.height > kMaxEntryDimension) {
                prepared.refusal
                    = Notice{NoticeKind::FileRefused, Tr("Error"),
                             Tr("The picture is %1 x %2 pixels; a firmware image can be at most 65535 x 65535 pixels")
                                 .arg(prepared.size.width)
                                 .arg(prepared.size.height),
                             MessageIcon::Error};
                return prepared;
            }
            // Before any tool runs, which on a large photo would take minutes.
            if ((prepared.refusal = Unreachable(request, picture, prepared.size)))
                return prepared;
        }

        TempPngFolder temp;
        // The tools report into prepared.tools, which is read below to decide on caching. The area
        // is multiplied in 64 bits: 65535 x 65535 is 4294836225, more than a 32-bit integer holds.
        PictureTools tools(request.tools, prepared.tools,
                           ToolTimeLimit(std::int64_t(prepared.size.width) * prepared.size.height));
        std::variant<Source, Notice> source = SourceOf(request, bytes, tools, temp);
        if (Notice* refusal = std::get_if<Notice>(&source)) {
            prepared.refusal = std::move(*refusal);
            return prepared;
        }
        // A reference into source, which therefore must stay unchanged until the fit below is
        // done.
        const QByteArray& fitSource = std::get<Source>(source).bytes; // what colour reduction starts from
        const bool transparent = std::get<Source>(source).transparent;
        const bool optimize = request.fixColors && request.workingKind == TImageKind::ikPng;
        bytes = Processed(temp.MakeTempPngName(), fitSource, [&](const QString& t) {
            if (optimize)
                tools.OptimizePng(t, transparent);
        });
        // The optimised bytes are held against fitSource, the last picture from before the
        // optimiser, which still has the alpha channel as it should be.
        if (optimize && transparent)
            bytes = tools.WithAlphaOf(std::move(bytes), fitSource);
        prepared.bytes = bytes;
        if (request.fit) {
            // The fit gets both pictures: the optimised bytes and the source from before
            // optimising, from which colours are reduced. Where it returns no bytes, the optimised
            // ones stand.
            FitOutcome fitted
                = FitToSize(*request.fit, prepared.bytes, fitSource, request.fixColors, tools, prepared.tools, temp);
            if (fitted.bytes)
                prepared.bytes = std::move(*fitted.bytes);
            prepared.fit = fitted.fit;
            prepared.fitShort = fitted.fellShort;
            prepared.smallestFitSize = fitted.smallestSize;
        }
        // A result made while a tool failed is not kept, or later runs would get it back instead
        // of trying the tool again. Storing comes before AddWarnings, so the kept result has no
        // warnings and a later find adds its own.
        if (cache && prepared.tools.failures.empty())
            cache->Store(request, file, prepared);
        AddWarnings(prepared);
    } catch (const StoppedError&) {
        // Passed on so that a stop is not recorded as a failure of the file.
        throw;
    } catch (const GlyphError& e) {
        prepared.failure = e.message();
    }
    return prepared;
}

// Drops the notice that says why the file could not be made ready; callers learn only that there
// is no source.
std::optional<QByteArray> FitSource(const ReplacementRequest& request, const QByteArray& file, PictureTools& tools,
                                    TempPngFolder& temp)
{
    std::variant<Source, Notice> source = SourceOf(request, file, tools, temp);
    if (Source* made = std::get_if<Source>(&source))
        return std::move(made->bytes);
    return std::nullopt;
}

// Reads the file anew and uses neither the cache nor the size and room checks of
// PrepareReplacement. A request without a fit gives no options and runs no tool.
std::vector<FitOption> ReductionOptions(const ReplacementRequest& request, const std::vector<int>& qualities,
                                        ToolReport& report)
{
    if (!request.fit)
        return {};
    try {
        TempPngFolder temp;
        const QByteArray file = ReadFileBytes(request.pngFile);
        const PngSize size = ReadPngSize(AsBytes(file));
        PictureTools tools(request.tools, report, ToolTimeLimit(std::int64_t(size.width) * size.height));
        if (const std::optional<QByteArray> source = FitSource(request, file, tools, temp))
            return MeasureReductions(*request.fit, *source, qualities, request.fixColors, tools, report, temp);
    } catch (const StoppedError&) {
        throw;
    } catch (const GlyphError&) {
        // The file changed since it was prepared: it is not reduced.
    }
    return {};
}

} // namespace glyphsmith
