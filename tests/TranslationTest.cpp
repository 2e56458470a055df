// The message catalogues: read with their own parser whatever the system locale, switched
// at run time, the toolkit's catalogue asked after the program's own.
#include "SessionFixture.h"
#include "core/base/Translation.h"
#include "core/editing/FreeBlocks.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace glyphsmith::test {
namespace {

void Catalogue(const QTemporaryDir& dir, const QString& code, const QString& domain, const QByteArray& entries)
{
    const QString folder = dir.filePath(code + QStringLiteral("/LC_MESSAGES"));
    QDir().mkpath(folder);
    const QString po = WriteFile(dir, code + QLatin1Char('_') + domain + QStringLiteral(".po"),
                                 "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + entries);
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"),
                 {QStringLiteral("-o"), folder + QLatin1Char('/') + domain + QStringLiteral(".mo"), po});
    ASSERT_TRUE(msgfmt.waitForFinished()) << "msgfmt";
    ASSERT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().toStdString();
}

class TranslationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "msgfmt, which compiles the test's catalogues, is a tool of the build machine; the window's "
                        "tests read the built catalogues on Windows";
#endif
        qputenv("LANG", "C");
        qputenv("LC_ALL", "C");
        Catalogue(dir, QStringLiteral("uk"), QStringLiteral("default"),
                  "msgid \"Error\"\nmsgstr \"Помилка\"\n\nmsgid \"Free space: %1 bytes in %2 blocks\"\n"
                  "msgstr \"Вільно: %1 байт у %2 блоках\"\n\nmsgid \"Undo %1\"\nmsgstr \"Скасувати %1\"\n\n"
                  "msgid \"delete image %1\"\nmsgstr \"видалення зображення %1\"\n");
        Catalogue(dir, QStringLiteral("uk"), QStringLiteral("acnt"), "msgid \"&Yes\"\nmsgstr \"&Так\"\n");
        Catalogue(dir, QStringLiteral("hu"), QStringLiteral("default"), "msgid \"Error\"\nmsgstr \"Hiba\"\n");
        QDir(dir.path()).mkpath(QStringLiteral("EN"));
        SetCatalogFolder(dir.path());
    }
    void TearDown() override
    {
        SelectLanguage(QStringLiteral("en"));
        SetCatalogFolder(QString());
    }
};

TEST_F(TranslationTest, TextsFollowTheSelectedLanguageAtOnce)
{
    SelectLanguage(QStringLiteral("uk"));
    EXPECT_EQ(Tr("Error"), QStringLiteral("Помилка"));
    EXPECT_EQ(Tr("&Yes"), QStringLiteral("&Так")); // from the toolkit's catalogue
    EXPECT_EQ(Tr("Not in any catalogue"), QStringLiteral("Not in any catalogue"));
    // The core's own messages are translated too.
    const TBlockArray blocks{{0, 10, 0}};
    EXPECT_TRUE(FreeSpaceStatistics(blocks, 0, 0).startsWith(QStringLiteral("Вільно: 10 байт у 1 блоках")));

    SelectLanguage(QStringLiteral("hu"));
    EXPECT_EQ(Tr("Error"), QStringLiteral("Hiba"));
    EXPECT_EQ(Tr("&Yes"), QStringLiteral("&Yes"));
    SelectLanguage(QStringLiteral("de")); // no catalogue: the texts as written
    EXPECT_EQ(Tr("Error"), QStringLiteral("Error"));
    EXPECT_EQ(SelectedLanguage(), QStringLiteral("de"));
}

TEST_F(TranslationTest, LanguagesAreTheCatalogueSubfoldersWithTheirEnglishNames)
{
    EXPECT_EQ(LanguageCodes(), (QStringList{QStringLiteral("EN"), QStringLiteral("hu"), QStringLiteral("uk")}));
    EXPECT_EQ(LanguageName(QStringLiteral("en")), QStringLiteral("English"));
    EXPECT_EQ(LanguageName(QStringLiteral("hu")), QStringLiteral("Hungarian"));
    EXPECT_EQ(LanguageName(QStringLiteral("uk")), QStringLiteral("Ukrainian"));
    EXPECT_EQ(LanguageName(QStringLiteral("EN")), QString());
    EXPECT_EQ(LanguageName(QStringLiteral("zz")), QString());
}

TEST_F(TranslationTest, UndoStepsAreNamedInTheLanguageOfTheMoment)
{
    // A step recorded in one language reads in the one chosen later, not half in each.
    SessionFixture fixture;
    fixture.Open(
        BuildSmallFirmware({PngEntry(MakePicture(3, 3, [](int, int) { return 0xFF336699u; }).Save())}, {{0x1000, 0}})
            .bytes);
    fixture.session.DeleteImages({{0, 0}}, 1);
    EXPECT_EQ(fixture.session.History().UndoText(), QStringLiteral("Undo delete image 1000"));
    SelectLanguage(QStringLiteral("uk"));
    EXPECT_EQ(fixture.session.History().UndoText(), QStringLiteral("Скасувати видалення зображення 1000"));
}

} // namespace
} // namespace glyphsmith::test
