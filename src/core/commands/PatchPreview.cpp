// The preview picture beside a patch: every changed picture in a column, its original in
// the upper band and its replacement in the lower one, framed by olive lines.
#include "PatchPreview.h"

#include "../base/Host.h"
#include "../base/Translation.h"
#include "../editing/EditSession.h"

#include <algorithm>
#include <cstring>

namespace glyphsmith {

namespace {

constexpr std::uint8_t kOlive[4] = {128, 128, 0, 255};
// The size question is asked above this width.
constexpr std::int64_t kLargePreviewWidth = 5000;

// Clips the rectangle to the target on all four sides, so one that hangs over an edge is drawn in
// part and one wholly outside draws nothing. It writes 4 bytes a pixel, alpha included.
void FillRect(PngPicture& target, int x, int y, int width, int height)
{
    const int right = std::min(target.Width(), x + width);
    const int bottom = std::min(target.Height(), y + height);
    for (int row = std::max(0, y); row < bottom; ++row) {
        std::uint8_t* out = target.Row(row);
        for (int col = std::max(0, x); col < right; ++col)
            std::memcpy(out + 4 * col, kOlive, 4);
    }
}

// The shared pointers keep both pictures alive from the layout until they are pasted. Both must be
// set, since width() dereferences them.
struct PreviewColumn {
    std::shared_ptr<const PngPicture> original;
    std::shared_ptr<const PngPicture> replacement;
    int width() const { return std::max(original->Width(), replacement->Width()); }
};

// The columns of the preview and its size: wide enough for every column and tall enough for
// every decoded picture, so each is shown in full even where the records' sizes say less.
// `recordsWidth` is the width the records' own sizes give, which the size question looks at.
struct PreviewLayout {
    std::vector<PreviewColumn> columns;
    std::int64_t recordsWidth = 0;
    std::int64_t width = 0;
    std::int64_t originalsHeight = 0;
    std::int64_t replacementsHeight = 0;
};

PreviewLayout LayOutPreview(EditSession& session)
{
    PreviewLayout layout;
    std::int64_t n = 0, ho = 0, hr = 0, w = 0;
    for (std::size_t i = 0; i < session.WorkingImages().size(); ++i) {
        if (!session.IsChanged(static_cast<int>(i)))
            continue;
        session.host().ProcessEvents();
        ++n;
        const TfnImage& original = session.OriginalImages()[i];
        const TfnImage& working = session.WorkingImages()[i];
        ho = std::max<std::int64_t>(ho, original.Height);
        hr = std::max<std::int64_t>(hr, working.Height);
        // Each column counts its wider record plus 10 pixels, and 10 are taken off again only when
        // there is more than one column: records 20 and 30 wide give 30 + 40 - 10 = 60.
        w += std::max(working.Width, original.Width) + 10;
        layout.columns.push_back(
            {session.GetImagePicture(static_cast<int>(i)), session.GetNewImagePicture(static_cast<int>(i))});
    }
    if (n > 1)
        w -= 10;
    // The width that drawing takes up: 3 pixels before the first column, 8 between columns, and 4
    // after the last for the 2-pixel shift of replacements and the right line. Pictures 20 and 30
    // wide need 3 + 8 + 4 + 50 = 65. These numbers must follow the steps in BuildPreviewPicture,
    // or PastePicture skips a last replacement that no longer fits.
    std::int64_t needed = 3 + 8 * (n - 1) + 4;
    for (const PreviewColumn& c : layout.columns) {
        needed += c.width();
        ho = std::max<std::int64_t>(ho, c.original->Height());
        hr = std::max<std::int64_t>(hr, c.replacement->Height());
    }
    layout.recordsWidth = w;
    // Where records and pictures agree in width, `needed` is the larger for two to four columns,
    // and `w` for a single one or for five and more.
    layout.width = std::max(w, needed);
    layout.originalsHeight = ho;
    layout.replacementsHeight = hr;
    return layout;
}

} // namespace

void PastePicture(PngPicture& target, const PngPicture& source, int column, int row)
{
    if (column < 0 || std::int64_t(column) + source.Width() > target.Width())
        return;
    // Unless both have alpha, only the three colour bytes are copied and the target keeps its own
    // alpha byte. Pixels are 4 bytes apart in either case.
    const bool alpha = target.HasAlpha() && source.HasAlpha();
    for (int r = 0; r < source.Height() && row + r < target.Height(); ++r) {
        // A negative start row is allowed: source rows above the target are passed over and the
        // rest still land in place.
        if (row + r < 0)
            continue;
        const std::uint8_t* in = source.Row(r);
        std::uint8_t* out = target.Row(row + r) + 4 * std::size_t(column);
        if (alpha) {
            std::memcpy(out, in, 4 * std::size_t(source.Width()));
            continue;
        }
        for (int x = 0; x < source.Width(); ++x, in += 4, out += 4)
            std::memcpy(out, in, 3);
    }
}

std::optional<QString> LargePreviewQuestion(EditSession& session)
{
    PreviewLayout layout;
    try {
        layout = LayOutPreview(session);
    } catch (const std::exception&) {
        return std::nullopt; // making it says what fails
    }
    if (layout.recordsWidth <= kLargePreviewWidth)
        return std::nullopt;
    return Tr("The .vkp is ready, now it's time to create a preview.\r\nBut patch preview image size is large "
              "(%1x%2 pixels), and software can crash while generating it.\r\nGenerate preview anyway?")
        .arg(layout.width)
        .arg(layout.originalsHeight + layout.replacementsHeight + 10);
}

PngPicture BuildPreviewPicture(EditSession& session)
{
    Host& host = session.host();
    const PreviewLayout layout = LayOutPreview(session);
    const std::vector<PreviewColumn>& columns = layout.columns;
    const std::int64_t width = layout.width;
    const std::int64_t ho = layout.originalsHeight;
    const std::int64_t hr = layout.replacementsHeight;
    // From the top: 2 rows of line, the originals, 2 of line, 4 blank, the replacements, 3 blank
    // and 2 of line. Bands of 16 and 20 rows give 49.
    const std::int64_t height = ho + hr + 13;
    PngPicture preview = PngPicture::Blank(kColorTypeRgba, static_cast<int>(width), static_cast<int>(height));
    const int pw = preview.Width();
    const int ph = preview.Height();
    FillRect(preview, 0, 0, 2, ph - 1);
    int x = 3;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        host.ProcessEvents();
        const PngPicture& o = *columns[k].original;
        const PngPicture& r = *columns[k].replacement;
        // The narrower picture of a pair is centred on the wider one, and a lower one within its
        // band: an original 20 wide above a replacement 30 wide starts at x + 5.
        PastePicture(preview, o, x + (r.Width() > o.Width() ? (r.Width() - o.Width()) / 2 : 0),
                     2 + (o.Height() < ho ? static_cast<int>((ho - o.Height()) / 2) : 0));
        // Replacements sit 2 pixels further right than originals, so the widest ends at x + c + 1,
        // which leaves two blank pixels before the line at x + c + 4.
        PastePicture(preview, r, x + (o.Width() > r.Width() ? (o.Width() - r.Width()) / 2 : 0) + 2,
                     static_cast<int>(ho) + 8 + (r.Height() < hr ? static_cast<int>((hr - r.Height()) / 2) : 0));
        const int c = columns[k].width();
        if (k + 1 < columns.size())
            FillRect(preview, x + c + 4, 0, 2, ph - 1);
        x += c + 8;
    }
    // Placed from the picture's own width rather than from x, since the layout can be wider than
    // its columns take up.
    FillRect(preview, pw - 2, 0, 2, ph);
    FillRect(preview, 0, static_cast<int>(ho) + 2, pw, 2);
    FillRect(preview, 0, 0, pw, 2);
    FillRect(preview, 0, ph - 2, pw, 2);
    return preview;
}

} // namespace glyphsmith
