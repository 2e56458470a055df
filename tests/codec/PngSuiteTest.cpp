// Every valid PngSuite image must load with exactly the pixels an independent decoder gives,
// every corrupted one must be refused with a message, and a PNG entry holding any of them
// decodes or fails the same way.
#include "../Fixtures.h"
#include "core/base/Error.h"
#include "core/codec/EntryDecoder.h"

#include <QDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <png.h>

namespace glyphsmith::test {
namespace {

QStringList SuiteFiles(const QString& pattern)
{
    return QDir(QStringLiteral(PNGSUITE_DIR)).entryList({pattern}, QDir::Files, QDir::Name);
}

// The file without its gAMA chunk. The program shows the stored samples, as the phone does,
// and applies no gamma; without the chunk the reference assumes sRGB samples and leaves them
// as stored too.
QByteArray WithoutGamma(const QByteArray& png)
{
    QByteArray out = png.left(8);
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
        const qsizetype chunk = 12 + length;
        if (png.mid(at + 4, 4) != "gAMA")
            out += png.mid(at, chunk);
        at += chunk;
    }
    return out;
}

struct Reference {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // 8-bit red, green, blue and straight alpha
};

// libpng's simplified API reading 8-bit RGBA: transparency of any form becomes alpha, and
// 16-bit samples are taken as sRGB values, scaled to 8 bits.
Reference ReferenceDecode(const QByteArray& file)
{
    const QByteArray png = WithoutGamma(file);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Reference out;
    if (!png_image_begin_read_from_memory(&image, png.constData(), static_cast<std::size_t>(png.size())))
        throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_RGBA;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    return out;
}

// The first pixel where `picture` differs from the reference by more than `tolerance` in a
// sample, as "(x, y) RRGGBBAA, expected RRGGBBAA"; empty when none does. `swapped`: the
// picture holds red and blue exchanged; `alpha`: its alpha is compared too.
std::string FirstDifference(const PngPicture& picture, const Reference& reference, bool swapped, bool alpha,
                            int tolerance)
{
    if (picture.Width() != reference.width || picture.Height() != reference.height)
        return "size " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const std::uint8_t* got = picture.Row(y) + 4 * x;
            const std::uint8_t* want = reference.rgba.data() + (std::size_t(y) * reference.width + x) * 4;
            const int order[4] = {swapped ? 2 : 0, 1, swapped ? 0 : 2, 3};
            for (int c = 0; c < (alpha ? 4 : 3); ++c)
                if (std::abs(got[order[c]] - want[c]) > tolerance) {
                    char text[64];
                    std::snprintf(text, sizeof text, "(%d, %d) %02X%02X%02X%02X, expected %02X%02X%02X%02X", x, y,
                                  got[order[0]], got[order[1]], got[order[2]], got[order[3]], want[0], want[1], want[2],
                                  want[3]);
                    return text;
                }
        }
    return {};
}

TEST(PngSuiteTest, ValidImagesDecodeAsAnIndependentDecoderReadsThem)
{
    int checked = 0;
    for (const QString& name : SuiteFiles(QStringLiteral("*.png"))) {
        if (name.startsWith(QLatin1Char('x')))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QByteArray png = ReadWholeFile(QStringLiteral(PNGSUITE_DIR "/") + name);
        const bool sixteenBits = png.at(24) == 16;
        // libpng's simplified API puts the rows of an interlaced 16-bit picture out of order
        // when it reduces them to 8 bits; for those, the reference reads the same picture
        // stored without interlacing.
        const bool interlaced = png.at(28) == 1;
        const Reference reference = ReferenceDecode(
            sixteenBits && interlaced ? ReadWholeFile(QStringLiteral(PNGSUITE_DIR "/basn") + name.mid(4)) : png);
        // Of a 16-bit sample the program keeps the upper byte, the reference scales it: the
        // two may differ by one.
        const int tolerance = sixteenBits ? 1 : 0;
        EXPECT_EQ(FirstDifference(PngPicture::Load(AsBytes(png), PngPicture::Transparency::Expand), reference, false,
                                  true, tolerance),
                  "");

        // As a PNG entry the picture shows red and blue exchanged; only an alpha channel
        // of the file is kept.
        const TableFirmware fw = BuildTableFirmware({PngEntry(png)}, {{0x1000, 0}});
        TimArray images = RecordsOf(ReadImageTable(AsBytes(fw.bytes)).images);
        try {
            const auto picture = GetImagePicture(AsBytes(fw.bytes), fw.picBase, images, 0);
            EXPECT_EQ(images[0].Size, png.size());
            const int colorType = png.at(25);
            EXPECT_EQ(FirstDifference(*picture, reference, true, colorType == 4 || colorType == 6, tolerance), "");
        } catch (const GlyphError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 161);
}

TEST(PngSuiteTest, CorruptedImagesAreRefusedWithAMessage)
{
    int checked = 0;
    for (const QString& name : SuiteFiles(QStringLiteral("x*.png"))) {
        const QByteArray png = ReadWholeFile(QStringLiteral(PNGSUITE_DIR "/") + name);
        try {
            PngPicture::Load(AsBytes(png));
            ADD_FAILURE() << name.toStdString() << " was accepted";
        } catch (const GlyphError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Invalid PNG image: "))) << e.message().toStdString();
            EXPECT_GT(e.message().size(), 20) << name.toStdString();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 14);
}

} // namespace
} // namespace glyphsmith::test
