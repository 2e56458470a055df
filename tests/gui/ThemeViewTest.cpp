// The theme being made, in view, on the demo firmware: the list showing the new pictures
// when asked, the Theme window with the labelled sheet it saves, and the preview a patch
// wrote, shown as soon as it is written.

#include "GuiTest.h"
#include "app/ListRows.h"
#include "app/ThemeSheet.h"
#include "app/ThemeWindow.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

// Takes the URLs the program asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this slot by the name "Open" given as a string, so renaming it still
    // compiles but breaks the call at run time.
    void Open(const QUrl& url) { urls.append(url); }
};

// The colour at the middle of the square `box` pixels wide at `left` in the row of `picture`.
QColor RowPixel(const Window& w, int picture, int left, int box)
{
    const QModelIndex index = w.List()->model()->index(w.RowOf(picture), 0);
    // The grab below holds just the visible part of the list, so the row has to be scrolled in
    // before its rectangle is taken.
    w.List()->scrollTo(index);
    const QRect row = w.List()->visualRect(index);
    // With a 48-pixel thumbnail, the small square beside it is asked for as left 48, box 24, and
    // sampled at x = 48 + 12 = 60 from the row's left edge.
    return w.List()->viewport()->grab().toImage().pixelColor(row.left() + left + box / 2, row.top() + row.height() / 2);
}

bool Near(const QColor& a, const QColor& b)
{
    // The channel differences are summed, so (16, 224, 16) and (20, 230, 25) differ by 4 + 6 + 9 =
    // 19 and count as near. Alpha is ignored.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

// Whether `image` holds a pixel of `colour` anywhere.
bool Holds(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixelColor(x, y), colour))
                return true;
    // An empty or null image ends here too, since neither loop runs.
    return false;
}

} // namespace

// Qt Test runs the private slots as tests, apart from the one ending in _data, which supplies rows
// to its namesake. Edited is no slot and so is a plain helper. Each test makes its own Window.
class ThemeViewTest : public GuiTest {
    Q_OBJECT

private:
    // Green, which reads the same with red and blue exchanged, as PNG entries hold them.
    const QColor green{0x10, 0xE0, 0x10};

    // The demo with one PNG picture replaced by a green square and one deleted; the pictures.
    std::pair<int, int> Edited(Window& w)
    {
        w.main->show();
        w.main->SetUseNames(true);
        w.Open(raw_);
        // These are picture numbers, not list rows, so they stay valid when the list is rebuilt.
        // The demo must hold at least two PNG pictures.
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        const TfnImage& o = w.Session().OriginalImages()[static_cast<std::size_t>(png[0])];
        w.SelectPictures({png[0]});
        // SolidPng writes the low byte first, so 0xFF10E010 becomes red 0x10, green 0xE0, blue
        // 0x10, alpha 0xFF, which is `green`. The square has the original's size, as another size
        // would bring up a message.
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("green.png")), SolidPng(o.Width, o.Height, 0xFF10E010)));
        Delete(w, png[1]);
        return {png[0], png[1]};
    }

private Q_SLOTS:
    void theListShowsTheNewPicturesWhenAsked()
    {
        {
            Window w(names_);
            const auto [replaced, deleted] = Edited(w);
            const int box = w.Find<QSpinBox>("seThumbHeight")->value();
            // As designed, the rows show the originals.
            const QColor original = RowPixel(w, replaced, 0, box);
            // Were the original greenish itself, finding green after the switch would prove
            // nothing.
            QVERIFY(!Near(original, green));

            // Ctrl+T: the new picture, the original small beside it, the deleted mark.
            QTest::keyClick(w.main.get(), Qt::Key_T, Qt::ControlModifier);
            QVERIFY(w.Find<QCheckBox>("cbShowNewPictures")->isChecked());
            QVERIFY(Near(RowPixel(w, replaced, 0, box), green));
            QVERIFY(Near(RowPixel(w, replaced, box, box / 2), original));
            const QModelIndex row = w.List()->model()->index(w.RowOf(deleted), 0);
            w.List()->scrollTo(row);
            const QRect square(w.List()->visualRect(row).topLeft(), QSize(box, box));
            // Just the thumbnail square is grabbed, so black pixels elsewhere in the row cannot
            // pass for the mark.
            const QImage mark = w.List()->viewport()->grab(square).toImage();
            QVERIFY(Holds(mark, Qt::black));
            w.Find<QCheckBox>("cbShowNewPictures")->setChecked(false);
            QVERIFY(w.List()->viewport()->grab(square).toImage() != mark); // the original there
            // Ticked again so that the window closes with the box on, which the second window must
            // then find.
            w.Find<QCheckBox>("cbShowNewPictures")->setChecked(true);
            w.dialogs->choices = {Answer::No}; // the edits are not kept
            // The answer is queued first because an empty queue answers Cancel. The block then
            // destroys this window before the next one reads the settings.
            QVERIFY(w.main->close());
        }
        // The choice is kept.
        Window again(names_);
        QVERIFY(again.Find<QCheckBox>("cbShowNewPictures")->isChecked());
    }

    void aThemeEntryNamesItsPictureSizesAndReduction_data()
    {
        // The column names and types must match the QFETCH lines of the test, which looks them up
        // at run time.
        QTest::addColumn<QString>("readable");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("reduced");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("by id") << QString() << false << QString()
                               << QStringList{QStringLiteral("1A2B"), QStringLiteral("16\u00D716 \u2192 20\u00D712")};
        QTest::newRow("by name, reduced")
            << QStringLiteral("CAMERA_ICN") << false << QStringLiteral("reduced to 64 colors, quality 80")
            << QStringList{QStringLiteral("CAMERA_ICN"), QStringLiteral("1A2B"),
                           QStringLiteral("16\u00D716 \u2192 20\u00D712"),
                           QStringLiteral("reduced to 64 colors, quality 80")};
        QTest::newRow("deleted") << QStringLiteral("CAMERA_ICN") << true << QString()
                                 << QStringList{QStringLiteral("CAMERA_ICN"), QStringLiteral("1A2B"),
                                                QStringLiteral("16\u00D716 \u2192 deleted")};
    }

    void aThemeEntryNamesItsPictureSizesAndReduction()
    {
        QFETCH(QString, readable);
        QFETCH(bool, deleted);
        QFETCH(QString, reduced);
        QFETCH(QStringList, lines);
        ThemeEntry entry;
        entry.id = QStringLiteral("1A2B");
        entry.readable = readable;
        entry.deleted = deleted;
        entry.originalSize = QSize(16, 16);
        // Set for the deleted row as well, which shows that "deleted" takes the place of the new
        // size instead of 20×12.
        entry.newSize = QSize(20, 12);
        entry.reduced = reduced;
        QCOMPARE(ThemeEntryLines(entry), lines);
    }

    void theThemeWindowShowsEveryEditAndSavesItsSheet()
    {
        Window w(names_);
        // Nothing changed: it says so.
        w.main->show();
        w.Open(raw_);
        w.Trigger("acShowTheme");
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Theme"));
        QVERIFY(w.dialogs->dialogsShown.isEmpty());

        Edited(w);
        int changed = 0;
        // Counted from the session, so the title is checked against the pictures that really
        // changed and not a fixed number.
        for (int i = 0; i < w.Session().ImageCount(); ++i)
            changed += w.Session().IsChanged(i) ? 1 : 0;
        const QString sheetFile = Path(QStringLiteral("sheet"));
        // A sheet left by an earlier run would otherwise be read back below as if just saved.
        QFile::remove(sheetFile + QStringLiteral(".png"));
        QImage shown;
        QString title;
        // Runs inside Exec while the window is up, so the sheet and title are copied out for
        // checks made after it closes.
        w.dialogs->whileDialogShown = [&](QDialog& dialog) {
            auto& theme = static_cast<TfmTheme&>(dialog);
            shown = theme.Sheet();
            title = theme.windowTitle();
            // The click opens the file dialog at once, so its answer must already be queued. The
            // name has no extension, and the saved file is expected to gain .png.
            w.dialogs->files.push_back(sheetFile);
            QTest::mouseClick(theme.findChild<QPushButton*>(QStringLiteral("btSaveThemeSheet")), Qt::LeftButton);
        };
        QTest::keyClick(w.main.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.dialogs->dialogsShown, QStringList{QStringLiteral("fmTheme")});
        QCOMPARE(title, QStringLiteral("Theme for demo_MAIN.raw \u2014 %1 pictures changed").arg(changed));
        // The new picture is on the sheet, and the sheet is what was saved, as a PNG.
        QVERIFY(Holds(shown, green));
        QCOMPARE(QFileInfo(w.dialogs->fileRequests.back().fileName).fileName(), QStringLiteral("demo_MAIN_theme.png"));
        const QImage saved(sheetFile + QStringLiteral(".png"), "PNG");
        QCOMPARE(saved.size(), shown.size());
        // QImage compares formats as well as pixels, and a PNG may load in another format than the
        // sheet was drawn in.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Theme sheet saved: sheet.png"));
    }

    void aPatchShowsThePreviewItWroteAndItsFolder()
    {
        Window w(names_);
        Edited(w);
        OpenedUrls opened;
        // The handler serves the whole process; without it the click below would open a real file
        // manager.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
        const QString patch = Path(QStringLiteral("theme.vkp"));
        QFile::remove(patch);
        QString said;
        QImage preview;
        w.dialogs->whileDialogShown = [&](QDialog& dialog) {
            said = dialog.findChild<QLabel*>(QStringLiteral("lbPatchMade"))->text();
            preview = dialog.findChild<QLabel*>(QStringLiteral("imPatchPreview"))->pixmap().toImage();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btOpenPatchFolder")), Qt::LeftButton);
        };
        w.Run("acMakeVKP", patch);
        // Removed before the checks, since a failing one returns from the test at once and would
        // leave the handler registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(w.dialogs->dialogsShown, QStringList{QStringLiteral("fmPatchMade")});
        QVERIFY2(said.startsWith(QStringLiteral("Patch written and verified: ")), qPrintable(said));
        // The preview lies beside the patch and is named after it: theme.vkp gives
        // theme_preview.png.
        const QImage written(Path(QStringLiteral("theme_preview.png")));
        QVERIFY(!written.isNull());
        QCOMPARE(preview.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 written.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Comparing the whole list also shows that the button opened one URL, the folder and not
        // the patch itself.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(patch).absolutePath())});
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Patch written and verified: theme.vkp"));
    }
};

QTEST_MAIN(ThemeViewTest)
#include "ThemeViewTest.moc"
