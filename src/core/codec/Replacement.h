#pragma once

// The first half of replacing a picture: a PNG file made ready for the picture's kind.
// It reads the file and runs the picture tools on private temporary copies; it touches no
// editing state and no host, so several files can be prepared at once on worker threads.
// It lives below the editing state, which cannot be reached from here: the editing state
// takes the result on the window's thread (EditSession::ApplyReplacement).

#include "../base/Notice.h"
#include "Fitting.h"
#include "PictureProcessing.h"
#include "PictureRecord.h"
#include "PngPicture.h"

#include <optional>

namespace glyphsmith {

class PreparationCache;

// The most data bytes a picture's new entry could ever get, and the entry's kind.
struct EntryRoom {
    TImageKind kind = TImageKind::ikPng;
    std::int64_t mostBytes = 0;
    bool operator==(const EntryRoom&) const = default;
};

// Everything a preparation depends on: equal requests prepare equal bytes.
struct ReplacementRequest {
    QString pngFile;
    TImageKind originalKind = TImageKind::ikPng; // a packed picture's file is converted to RGBA
    TImageKind workingKind = TImageKind::ikPng;  // a PNG entry's file is optimised after the colour fix
    bool fixColors = true;                       // "Fix colors and optimize image"
    PictureToolPaths tools;
    std::optional<FitRequest> fit; // nothing: the file's colours are kept
    // A file whose data no tool could bring into it is refused before any tool runs.
    std::optional<EntryRoom> room;

    bool operator==(const ReplacementRequest&) const = default;
};

// A replacement file made ready for its picture.
struct PreparedReplacement {
    ReplacementRequest request;
    QByteArray bytes;               // the PNG stream the new data is made of
    PngSize size{0, 0};             // the file's picture size
    std::optional<QString> failure; // the file cannot be read or holds no picture: the command fails
    std::optional<Notice> refusal;  // the picture cannot be used (FileRefused)
    ToolReport tools;               // what the external tools reported
    std::vector<Notice> warnings;   // what the user is told although the picture is taken
    std::optional<ColorFit> fit;    // the colours were reduced to make it fit
    // A fit was asked and reduced colours did not reach its target: the smallest entry size a
    // reduction made, or nothing when pngquant could not keep the lowest quality at all.
    bool fitShort = false;
    std::optional<std::int64_t> smallestFitSize;
};

// Prepares the file of `request`: reads it, checks that it is a picture a firmware entry can
// hold, converts a packed picture's file to RGBA, fixes the colours and optimises a PNG
// entry's file. Transparency of any kind (an alpha channel, or a tRNS chunk of a palette,
// grey or RGB file) ends in an alpha channel, the only transparency the phone shows: the
// optimisers are told to keep it, and their result is not taken where they did not. With
// the colour fix off a PNG entry's file is taken as it is, with a warning where its
// transparency is a tRNS chunk. With a fit request, an entry over its size limit is fitted
// (FitToSize). Before any tool runs, a file whose data could never fit the request's room is
// refused with the sizes (LeastEntryDataBytes); each tool may take ToolTimeLimit of the
// picture's size. Any further step that reworks the file belongs here, with what it needs to
// know of the picture in the request.
// With a cache, a request prepared before from the same file bytes by the same tools is
// taken from it, and a preparation the tools did without failing is kept in it.
PreparedReplacement PrepareReplacement(const ReplacementRequest& request, PreparationCache* cache = nullptr);

// What colour reduction starts from for the file of `request` with the bytes `file`, as
// PrepareReplacement makes it ready: a packed picture's file converted to RGBA, the colours
// fixed with the colour fix. Nothing where the converted file is no picture.
std::optional<QByteArray> FitSource(const ReplacementRequest& request, const QByteArray& file, PictureTools& tools,
                                    TempPngFolder& temp);

// The reductions fitting a whole set chooses among for the file of `request`, whose fit names
// the entry's kind and the lowest quality: at each of `qualities`, as MeasureReductions
// measures them, from the file made ready as PrepareReplacement makes it. None where it cannot
// be made ready or a tool fails (in `report`).
std::vector<FitOption> ReductionOptions(const ReplacementRequest& request, const std::vector<int>& qualities,
                                        ToolReport& report);

// "Smallest size with reduced colors: ..." for a fit that fell short, or empty.
QString FitShortText(const PreparedReplacement& prepared);

// The picture a PNG file makes in an entry of `entryKind`, as the phone shows it: what the
// entry decodes to once the file is prepared, found without the tools, which keep every
// pixel. With the colour fix on, the file's picture with its transparency kept; with it off,
// the file taken in the firmware's channel order (and a PNG entry's transparency read from
// its alpha channel only). GlyphError when the file is no picture.
PngPicture ShownAfterReplacement(Bytes png, TImageKind entryKind, bool fixColors);

// A file whose picture is not of the size of the picture it replaces is said, with both
// sizes, wherever the replacement is made or reviewed; both texts are empty where the sizes
// agree or the picture's own is not known. The whole message: "Picture NAME was W x H
// pixels; the file makes it ...".
QString OtherSizeText(const QString& picture, PngSize pictureSize, PngSize fileSize);
// The short form a review's row gives: "a W x H file onto a W x H picture".
QString OtherSizeDetail(PngSize pictureSize, PngSize fileSize);

// Black-and-white and unknown pictures cannot be built anew: why (KindNotReplaceable), or
// nothing for a kind that can.
std::optional<Notice> KindRefusal(TImageKind kind);

} // namespace glyphsmith
