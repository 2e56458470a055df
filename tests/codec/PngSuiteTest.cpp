// Every valid PngSuite image must load, every corrupted one must be refused with a
// message, and a PNG entry holding any of them decodes or fails the same way.
#include "../Fixtures.h"
#include "core/base/Error.h"
#include "core/codec/EntryDecoder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

QStringList SuiteFiles(const QString& pattern)
{
    return QDir(QStringLiteral(PNGSUITE_DIR)).entryList({pattern}, QDir::Files, QDir::Name);
}

TEST(PngSuiteTest, ValidImagesDecodeAsPngEntries)
{
    int checked = 0;
    for (const QString& name : SuiteFiles(QStringLiteral("*.png"))) {
        if (name.startsWith(QLatin1Char('x')))
            continue;
        const QByteArray png = ReadWholeFile(QStringLiteral(PNGSUITE_DIR "/") + name);
        const PngPicture loaded = PngPicture::Load(AsBytes(png));
        const SmallFirmware fw = BuildSmallFirmware({PngEntry(png)}, {{0x1000, 0}});
        TimArray images = ReadImageTable(AsBytes(fw.bytes)).images;
        try {
            const auto picture = GetImagePicture(AsBytes(fw.bytes), fw.picBase, images, 0);
            EXPECT_EQ(picture->Width(), loaded.Width()) << name.toStdString();
            EXPECT_EQ(images[0].Size, png.size()) << name.toStdString();
            // Shown colours are the stored ones with red and blue exchanged.
            const std::uint32_t c = loaded.Pixel(0, 0);
            EXPECT_EQ(picture->Pixel(0, 0), ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF))
                << name.toStdString();
        } catch (const GlyphError& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.message().toStdString();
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
