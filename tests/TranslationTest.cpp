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
                                 "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                 "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && "
                                 "n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n"
                                     + entries);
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
                  "msgid \"Error\"\nmsgstr \"Помилка\"\n\nmsgid \"Free space: %1 bytes in %2 block\"\n"
                  "msgid_plural \"Free space: %1 bytes in %2 blocks\"\nmsgstr[0] \"Вільно: %1 байт у %2 блоці\"\n"
                  "msgstr[1] \"Вільно: %1 байт у %2 блоках\"\nmsgstr[2] \"Вільно: %1 байт у %2 блоках\"\n\n"
                  "msgid \"%1 file\"\nmsgid_plural \"%1 files\"\nmsgstr[0] \"%1 файл\"\nmsgstr[1] \"%1 файли\"\n"
                  "msgstr[2] \"%1 файлів\"\n\nmsgid \"Undo %1\"\nmsgstr \"Скасувати %1\"\n\n"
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
    EXPECT_TRUE(FreeSpaceStatistics(blocks, 0, 0).startsWith(QStringLiteral("Вільно: 10 байт у 1 блоці")));

    SelectLanguage(QStringLiteral("hu"));
    EXPECT_EQ(Tr("Error"), QStringLiteral("Hiba"));
    EXPECT_EQ(Tr("&Yes"), QStringLiteral("&Yes"));
    SelectLanguage(QStringLiteral("de")); // no catalogue: the texts as written
    EXPECT_EQ(Tr("Error"), QStringLiteral("Error"));
    EXPECT_EQ(SelectedLanguage(), QStringLiteral("de"));
}

TEST_F(TranslationTest, CountedTextsTakeTheLanguagesPluralForms)
{
    const auto files = [](qint64 n) { return TrN("%1 file", "%1 files", n).arg(n); };
    SelectLanguage(QStringLiteral("uk"));
    const std::pair<qint64, const char*> forms[] = {{1, "1 файл"},
                                                    {2, "2 файли"},
                                                    {4, "4 файли"},
                                                    {5, "5 файлів"},
                                                    {11, "11 файлів"},
                                                    {12, "12 файлів"},
                                                    {21, "21 файл"},
                                                    {22, "22 файли"},
                                                    {111, "111 файлів"},
                                                    {0, "0 файлів"},
                                                    // Beyond what an int holds: the last digits still decide.
                                                    {3000000001, "3000000001 файл"},
                                                    {3000000012, "3000000012 файлів"}};
    for (const auto& [n, text] : forms)
        EXPECT_EQ(files(n), QString::fromUtf8(text)) << n;
    // English, and any language without the text: singular for one, plural otherwise.
    SelectLanguage(QStringLiteral("hu"));
    EXPECT_EQ(files(1), QStringLiteral("1 file"));
    EXPECT_EQ(files(0), QStringLiteral("0 files"));
    EXPECT_EQ(files(21), QStringLiteral("21 files"));
}

TEST_F(TranslationTest, LanguagesAreTheCatalogueSubfoldersEachNamedInItself)
{
    EXPECT_EQ(LanguageCodes(), (QStringList{QStringLiteral("EN"), QStringLiteral("hu"), QStringLiteral("uk")}));
    EXPECT_EQ(LanguageName(QStringLiteral("en")), QStringLiteral("English"));
    EXPECT_EQ(LanguageName(QStringLiteral("hu")), QStringLiteral("Magyar"));
    EXPECT_EQ(LanguageName(QStringLiteral("uk")), QStringLiteral("Українська"));
    EXPECT_EQ(LanguageName(QStringLiteral("ru")), QStringLiteral("Русский"));
    EXPECT_EQ(LanguageName(QStringLiteral("de")), QStringLiteral("Deutsch"));
    EXPECT_EQ(LanguageName(QStringLiteral("EN")), QString());
    EXPECT_EQ(LanguageName(QStringLiteral("zz")), QString());
}

TEST_F(TranslationTest, UndoStepsAreNamedInTheLanguageOfTheMoment)
{
    // A step recorded in one language reads in the one chosen later, not half in each.
    SessionFixture fixture;
    fixture.Open(
        BuildTableFirmware({PngEntry(MakePicture(3, 3, [](int, int) { return 0xFF336699u; }).Save())}, {{0x1000, 0}})
            .bytes);
    fixture.session.DeleteImages({{0, 0}}, 1);
    EXPECT_EQ(fixture.session.History().UndoText(), QStringLiteral("Undo delete image 1000"));
    SelectLanguage(QStringLiteral("uk"));
    EXPECT_EQ(fixture.session.History().UndoText(), QStringLiteral("Скасувати видалення зображення 1000"));
}

} // namespace
} // namespace glyphsmith::test
