// Decoding every picture of the firmware, against zlib and libpng alone on the same
// entries: the least work that turns the entries into pixels.

#include "BenchSupport.h"

#include "core/base/Error.h"
#include "core/codec/EntryDecoder.h"

#include <malloc.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace glyphsmith::bench {

namespace {

// One record's entry as the baseline decodes it.
struct BaselineJob {
    TImageKind kind = TImageKind::ikUnknown;
    const std::uint8_t* data = nullptr; // the entry's data after its header
    std::size_t length = 0;             // PNG: the stream; packed: the rest of the firmware
    int width = 0;
    int height = 0;
};

using Pixels = std::unique_ptr<std::uint8_t[]>;

Pixels NewPixels(int width, int height)
{
    return Pixels(new std::uint8_t[std::size_t(width) * std::size_t(height) * 4]);
}

Pixels InflatePacked(const BaselineJob& job)
{
    Pixels out = NewPixels(job.width, job.height);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("inflateInit failed");
    z.next_in = const_cast<Bytef*>(job.data);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(job.length, std::numeric_limits<uInt>::max()));
    z.next_out = out.get();
    z.avail_out = static_cast<uInt>(std::size_t(job.width) * std::size_t(job.height) * 4);
    const int code = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (code != Z_STREAM_END)
        throw std::runtime_error("a packed entry did not inflate to its picture");
    return out;
}

struct PngMemoryRead {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    Pixels pixels;
    std::vector<png_bytep> rows;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* read = static_cast<PngMemoryRead*>(png_get_io_ptr(png));
    if (length > read->size - read->pos)
        png_error(png, "PNG data ends too early");
    std::memcpy(out, read->data + read->pos, length);
    read->pos += length;
}

// libpng's classic API into 8-bit RGBA rows. Everything with a destructor lives in
// `read`, outside the frame that libpng's error jump returns to.
bool DecodePngInto(PngMemoryRead& read)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &read, ReadFromMemory);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    read.pixels = NewPixels(static_cast<int>(width), static_cast<int>(height));
    read.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        read.rows[y] = read.pixels.get() + std::size_t(y) * width * 4;
    png_read_image(png, read.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

Pixels DecodePng(const BaselineJob& job)
{
    PngMemoryRead read;
    read.data = job.data;
    read.size = job.length;
    if (!DecodePngInto(read))
        throw std::runtime_error("libpng rejected a PNG entry");
    return std::move(read.pixels);
}

Pixels UnpackBlackWhite(const BaselineJob& job)
{
    Pixels out = NewPixels(job.width, job.height);
    const int count = job.width * job.height;
    for (int n = 0; n < count; ++n) {
        const std::uint8_t level = (job.data[n / 8] >> (n % 8)) & 1 ? 0x00 : 0xFF;
        std::memset(out.get() + 4 * n, level, 3);
        out[std::size_t(4 * n + 3)] = 0xFF;
    }
    return out;
}

// The image table of the demo firmware, and the baseline's view of its entries. The
// PNG streams are cut where the core measured their end.
struct DecodeInput {
    TImageTableInfo info;
    TimArray originals;
    std::vector<BaselineJob> jobs;

    DecodeInput()
    {
        const Bytes firmware = AsBytes(Demo().raw);
        ImageTableResult table = ReadImageTable(firmware);
        if (!table.error.isEmpty())
            throw std::runtime_error(table.error.toStdString());
        info = table.info;
        originals = RecordsOf(table.images);

        TimArray measured = originals;
        for (int i = 0; i < static_cast<int>(measured.size()); ++i)
            GetImagePicture(firmware, info.PicBase, measured, i);
        for (const TfnImage& image : measured) {
            const std::int64_t entry = std::int64_t(info.PicBase) + image.Offset;
            BaselineJob job;
            job.kind = image.Kind;
            switch (image.Kind) {
            case TImageKind::ikPacked:
                job.data = firmware.data() + entry + kEntryHeaderSize;
                job.length = firmware.size() - static_cast<std::size_t>(entry + kEntryHeaderSize);
                job.width = ReadLe16(firmware, entry + 1);
                job.height = ReadLe16(firmware, entry + 3);
                break;
            case TImageKind::ikPng:
                job.data = firmware.data() + entry + kEntryHeaderSize;
                job.length = static_cast<std::size_t>(image.Size);
                break;
            case TImageKind::ikBlackWhite:
                job.data = firmware.data() + entry + kBlackWhiteHeaderSize;
                job.width = ReadByte(firmware, entry + 1);
                job.height = ReadByte(firmware, entry + 2);
                break;
            default: break;
            }
            jobs.push_back(job);
        }
    }

    int Count(TImageKind kind) const
    {
        return static_cast<int>(
            std::count_if(jobs.begin(), jobs.end(), [kind](const BaselineJob& j) { return j.kind == kind; }));
    }
};

void BM_DecodeAllPictures(benchmark::State& state)
{
    const auto* prepared = Prepared<DecodeInput>(state);
    if (!prepared)
        return;
    const DecodeInput& input = *prepared;
    const Bytes firmware = AsBytes(Demo().raw);
    // Freed pictures stay in the heap between iterations, as they do in a running
    // program; otherwise the allocator returns them to the system after each iteration
    // and both sides pay for faulting them in again, at random and in large amounts.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    RatioReport report;
    std::vector<Pixels> baselinePixels;
    baselinePixels.reserve(input.jobs.size());
    for (auto _ : state) {
        // Copying the table and freeing the pictures afterwards are not timed.
        TimArray images = input.originals;
        QString error;
        const double seconds = report.Measure(
            [&] {
                try {
                    for (int i = 0; i < static_cast<int>(images.size()); ++i)
                        GetImagePicture(firmware, input.info.PicBase, images, i);
                } catch (const GlyphError& e) {
                    error = e.message();
                }
            },
            [&] {
                try {
                    for (const BaselineJob& job : input.jobs) {
                        switch (job.kind) {
                        case TImageKind::ikPacked: baselinePixels.push_back(InflatePacked(job)); break;
                        case TImageKind::ikPng: baselinePixels.push_back(DecodePng(job)); break;
                        case TImageKind::ikBlackWhite: baselinePixels.push_back(UnpackBlackWhite(job)); break;
                        default: break;
                        }
                    }
                } catch (const std::runtime_error& e) {
                    error = QString::fromUtf8(e.what());
                }
            });
        if (!error.isEmpty()) {
            state.SkipWithError(("a picture failed to decode: " + error).toStdString().c_str());
            break;
        }
        state.SetIterationTime(seconds);
        baselinePixels.clear();
    }
    mallopt(M_TRIM_THRESHOLD, 128 * 1024); // glibc's default again
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations())
                            * static_cast<std::int64_t>(input.jobs.size()));
    state.counters["packed"] = input.Count(TImageKind::ikPacked);
    state.counters["png"] = input.Count(TImageKind::ikPng);
    state.counters["bw"] = input.Count(TImageKind::ikBlackWhite);
    report.Publish(state, 1.2);
}
BENCHMARK(BM_DecodeAllPictures)
    ->Name("GetImagePicture/all_3000/vs_zlib_libpng/target_1.2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

} // namespace

} // namespace glyphsmith::bench
