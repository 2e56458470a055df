#include "Inflate.h"

#include "../base/Error.h"
#include "../base/Translation.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace glyphsmith {

namespace {

QString ZlibText(int code)
{
    if (code == Z_NEED_DICT)
        return Tr("the stream needs a preset dictionary");
    return QString::fromLatin1(zError(code));
}

// zlib counts in 32-bit units; inputs are handed over in pieces no larger than this.
constexpr std::int64_t kZlibChunk = std::numeric_limits<uInt>::max() / 2;

struct InflateStream {
    z_stream z{};
    InflateStream()
    {
        if (inflateInit(&z) != Z_OK)
            throw GlyphError(ZlibText(Z_MEM_ERROR));
    }
    ~InflateStream() { inflateEnd(&z); }
};

} // namespace

InflateResult InflateAt(Bytes buffer, std::int64_t position, std::int64_t limit, std::int64_t cap, bool keep)
{
    limit = std::min<std::int64_t>(limit, static_cast<std::int64_t>(buffer.size()));
    if (position < 0 || position > limit)
        throw GlyphError(ZlibText(Z_BUF_ERROR));

    InflateStream stream;
    z_stream& z = stream.z;
    const std::uint8_t* input = buffer.data() + position;
    std::int64_t inputLeft = limit - position;

    InflateResult result;
    // The kept output grows with the data, up to the cap; the rest goes to a scratch area.
    const std::int64_t keepLimit = keep ? cap : 0;
    result.bytes.resize(static_cast<qsizetype>(std::min<std::int64_t>(keepLimit, 64 * 1024)));
    std::int64_t kept = 0;
    std::int64_t measured = 0; // output not kept but still within the cap
    std::int64_t overrun = 0;
    QByteArray scratch;

    for (;;) {
        if (z.avail_in == 0 && inputLeft > 0) {
            const std::int64_t piece = std::min(inputLeft, kZlibChunk);
            z.next_in = const_cast<Bytef*>(input);
            z.avail_in = static_cast<uInt>(piece);
            input += piece;
            inputLeft -= piece;
        }
        if (kept < keepLimit && kept == result.bytes.size())
            result.bytes.resize(
                static_cast<qsizetype>(std::min<std::int64_t>(keepLimit, std::max<std::int64_t>(kept * 2, 1))));
        const bool toScratch = kept >= keepLimit;
        if (toScratch) {
            if (scratch.isEmpty())
                scratch.resize(64 * 1024);
            z.next_out = reinterpret_cast<Bytef*>(scratch.data());
            z.avail_out = static_cast<uInt>(scratch.size());
        } else {
            z.next_out = reinterpret_cast<Bytef*>(result.bytes.data()) + kept;
            z.avail_out = static_cast<uInt>(result.bytes.size() - kept);
        }
        const uInt before = z.avail_out;
        const int code = inflate(&z, Z_NO_FLUSH);
        const std::int64_t produced = before - z.avail_out;
        if (!toScratch) {
            kept += produced;
        } else {
            // Output beyond the kept part counts against the cap first, then as overrun.
            const std::int64_t withinCap = std::min(produced, std::max<std::int64_t>(0, cap - kept - measured));
            measured += withinCap;
            overrun += produced - withinCap;
        }
        if (code == Z_STREAM_END)
            break;
        if (code != Z_OK)
            throw GlyphError(ZlibText(code));
        if (overrun > kInflateOverrun)
            throw GlyphError(Tr("the packed data inflates to far more than its picture needs"));
    }
    result.bytes.resize(static_cast<qsizetype>(kept));
    result.consumed = static_cast<std::int64_t>(z.total_in);
    result.capped = overrun > 0;
    return result;
}

QByteArray CompressToBytes(Bytes input, int level)
{
    if (input.size() > std::numeric_limits<uInt>::max())
        throw GlyphError(ZlibText(Z_BUF_ERROR));
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw GlyphError(ZlibText(Z_MEM_ERROR));
    QByteArray out;
    out.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(input.size()))));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int code = deflate(&z, Z_FINISH);
    const auto written = static_cast<qsizetype>(z.total_out);
    deflateEnd(&z);
    if (code != Z_STREAM_END)
        throw GlyphError(ZlibText(code));
    out.resize(written);
    return out;
}

} // namespace glyphsmith
