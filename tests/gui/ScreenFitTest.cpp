// The main window on the screens people have: a desktop, a 1024 x 600 netbook, and laptops
// at 144 dots per inch (the screens of screens.json). The window always fits the screen's
// free area, on its first start and with a size stored on another screen, in every
// language, with every control in reach; the list is as wide as its names, and the log
// leaves the pictures room.

#include "GuiTest.h"
#include "app/ScreenFit.h"

#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

// Handling one posted layout request can post another, for instance from a child's layout to its
// parent's. One pass could therefore leave sizes half updated, so the queue is emptied three times
// before a test measures anything.
void Settle()
{
    for (int k = 0; k < 3; ++k) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Never returns null: qFatal ends the whole run when no screen has the name. The tests that use it
// therefore run the skip macro first, which turns a run without the test screens into a skip.
QScreen* ScreenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    qFatal("no screen %s: the tests run on the screens of screens.json", name);
}

// The screens of screens.json, which the platform is given by the test's command line.
#define GLYPHSMITH_QSKIP_WITHOUT_TEST_SCREENS()                                                                        \
    if (QGuiApplication::screens().size() < 4)                                                                         \
    QSKIP("the offscreen platform was not given the screens of screens.json")

// Shows the window on `screen`, as it starts there.
void ShowOn(Window& w, QScreen* screen)
{
    w.main->setScreen(screen);
    // The position is global, so the offset is added to the corner of this screen's own free area.
    // It is set before show(), so the window first appears on the screen under test.
    w.main->move(screen->availableGeometry().topLeft() + QPoint(40, 30));
    w.main->show();
    // A failing QVERIFY returns only from this helper. The failure is recorded, but the calling
    // test goes on with its next line.
    QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
    Settle();
}

// Where the window is not within its screen's free area, or a control of the top bar lies
// outside the window.
QStringList OutOfReach(const Window& w, const QString& where)
{
    // Problems are gathered as text instead of asserted, so one run can report every screen,
    // language and mode that fails. An empty list means that all is in reach.
    QStringList out;
    const QRect available = w.main->screen()->availableGeometry();
    // frameGeometry() counts the title bar and borders, which must fit the free area too, while
    // rect() below covers only the inside.
    if (!available.contains(w.main->frameGeometry()))
        out.append(QStringLiteral("%1: the window %2,%3 %4 x %5 leaves %6 x %7")
                       .arg(where)
                       .arg(w.main->frameGeometry().x())
                       .arg(w.main->frameGeometry().y())
                       .arg(w.main->frameGeometry().width())
                       .arg(w.main->frameGeometry().height())
                       .arg(available.width())
                       .arg(available.height()));
    const QRect inside = w.main->rect();
    for (const char* name : {"btOpenFw", "btAbout", "seThumbHeight", "cbFixColors", "cbExpertMode", "cbSkins",
                             "cbLanguage", "sbStatusPanel0", "lbImages"}) {
        const QWidget* control = w.Find<QWidget>(name);
        // Mapped into the window's coordinates, where the window's own rect starts at 0,0, so
        // controls nested at different depths compare with the same rectangle.
        const QRect at(control->mapTo(w.main.get(), QPoint(0, 0)), control->size());
        // Both checks are needed: isVisible() stays true for a control laid out beyond the
        // window's edge, and a hidden one may still have a rectangle inside.
        if (!control->isVisible() || !inside.contains(at))
            out.append(where + QStringLiteral(": ") + QLatin1String(name) + QStringLiteral(" out of reach"));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, pairing a slot with the one of the same name ending in
// _data. The frame fitting is checked on plain rectangles; the other tests build their own Window,
// show it on a named screen and measure the result.
class ScreenFitTest : public GuiTest {
    Q_OBJECT

private Q_SLOTS:
    void aFrameIsFittedIntoTheFreeArea_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        // 560 rather than 600 high: the rows are fitted into a free area, which is smaller than
        // the whole screen.
        const QRect netbook(0, 0, 1024, 560);
        QTest::newRow("fits as it is") << QRect(10, 10, 800, 500) << netbook << QRect(10, 10, 800, 500);
        // Only the axis that overflows changes: 673 is cut to 560 and the top goes from 30 to 0,
        // while 40 + 930 = 970 fits into 1024, so left and width stay.
        QTest::newRow("too high") << QRect(40, 30, 930, 673) << netbook << QRect(40, 0, 930, 560);
        QTest::newRow("too wide and too high")
            << QRect(0, 0, 1380, 1000) << QRect(0, 0, 853, 650) << QRect(0, 0, 853, 650);
        // The size fits, so the frame is moved and not shrunk: its left edge becomes 1024 - 300 =
        // 724.
        QTest::newRow("off the right edge") << QRect(900, 10, 300, 200) << netbook << QRect(724, 10, 300, 200);
        // The free area need not start at 0,0. Left goes from 1800 to 1920 and top from -20 to 0,
        // with the size kept.
        QTest::newRow("above and left of a second screen")
            << QRect(1800, -20, 400, 300) << QRect(1920, 0, 1024, 600) << QRect(1920, 0, 400, 300);
    }

    void aFrameIsFittedIntoTheFreeArea()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(FitFrameInto(frame, available), fitted);
    }

    void theFirstStartFitsEveryScreen()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TEST_SCREENS();
        QStringList out;
        for (const char* name : {"desktop", "netbook", "laptop-144dpi", "sxga-144dpi"}) {
            Window w(names_);
            ShowOn(w, ScreenNamed(name));
            out += OutOfReach(w, QLatin1String(name));
            // The designed size is expected only on the desktop, and gives way to the window's
            // minimum size where that is larger.
            if (QLatin1String(name) == QLatin1String("desktop"))
                QCOMPARE(w.main->size(), QSize(922, 669).expandedTo(w.main->minimumSize())); // as designed
        }
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
    }

    void aSizeStoredOnAnotherScreenStillFits()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TEST_SCREENS();
        // Stored on a desktop at 96 dots per inch, restored on a screen of 1280 x 1024 at 144
        // (853 x 682 as the window counts), and placed partly off it.
        QScreen* dense = ScreenNamed("sxga-144dpi");
        {
            // This window only produces the stored geometry and is never shown. The block destroys
            // it before the window under test is built.
            Window stored(names_);
            stored.main->setScreen(dense);
            // 1380 x 1000 is larger than the 853 x 682 screen in both directions, so moving the
            // window alone cannot make it fit; it has to shrink as well.
            stored.main->setGeometry(QRect(dense->geometry().topLeft() + QPoint(300, 200), QSize(1380, 1000)));
            Store(QStringLiteral("Geometry"), stored.main->saveGeometry());
        }
        Window w(names_);
        ShowOn(w, dense);
        const QStringList out = OutOfReach(w, QStringLiteral("restored"));
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
    }

    void everyLanguageFitsTheSmallScreensWithEveryControlInReach()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TEST_SCREENS();
        QStringList out;
        for (const char* name : {"netbook", "laptop-144dpi", "sxga-144dpi"}) {
            Window w(names_);
            ShowOn(w, ScreenNamed(name));
            w.Open(raw_);
            auto* languages = w.Find<QComboBox>("cbLanguage");
            // One window lives through all languages, so texts are also measured after a switch
            // and not just after a fresh start. The label relies on the box listing languages in
            // the order of LanguageCodes().
            for (int k = 0; k < languages->count(); ++k) {
                Choose(languages, k);
                for (const bool expert : {false, true}) {
                    // Expert mode goes off and then on for each language, so the next language
                    // begins by switching it off again. Settle() must follow, or the old layout
                    // would be measured.
                    w.Find<QCheckBox>("cbExpertMode")->setChecked(expert);
                    Settle();
                    const QString where = QStringLiteral("%1, %2%3")
                                              .arg(QLatin1String(name), LanguageCodes().value(k),
                                                   expert ? QStringLiteral(", expert") : QString());
                    out += OutOfReach(w, where);
                    const QStringList cut = CutCaptions(w.main.get());
                    if (!cut.isEmpty())
                        out.append(where + QStringLiteral(": ") + cut.join(QStringLiteral(", ")));
                }
            }
        }
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
    }

    void theReviewGivesTheStateItsRoomOnASmallScreen()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TEST_SCREENS();
        Window w(names_);
        ShowOn(w, ScreenNamed("netbook"));
        w.main->SetUseNames(true);
        w.Open(raw_);
        // Files far larger than the space a few deletions free: every row may not place, and
        // says by how much.
        const QString pack = Path(QStringLiteral("large"));
        QDir().mkpath(pack);
        // Stops at eight files, the number the Russian totals below expect. Pictures without a
        // readable name are passed over, since the file is named after it, and so are kinds other
        // than PNG and packed.
        for (int i = 0, made = 0; i < w.Session().ImageCount() && made < 8; ++i) {
            const QString readable = w.Session().ReadableName(w.Session().ImageNameList()[i]);
            const TImageKind kind = w.Session().OriginalImages()[static_cast<std::size_t>(i)].Kind;
            if (readable.isEmpty() || (kind != TImageKind::ikPng && kind != TImageKind::ikPacked))
                continue;
            // Noise hardly compresses, so these files stay large even at 40 x 40.
            WriteBytes(QDir(pack).filePath(readable + QStringLiteral(".png")), NoisePng(40, 40));
            ++made;
        }
        // The indexes below need at least 23 packed pictures in the demo. Deleting three frees a
        // little space, far less than the eight files ask for.
        const std::vector<int> packed = PicturesOfKind(w.Session(), TImageKind::ikPacked);
        w.SelectPictures({packed[20], packed[21], packed[22]});
        w.Trigger("acDeleteImg");
        auto* languages = w.Find<QComboBox>("cbLanguage");
        QStringList cut;
        for (int k = 0; k < languages->count(); ++k) {
            Choose(languages, k);
            w.dialogs->folders = {pack};
            // Set before the trigger below, because it runs while the review is open. It only
            // measures and presses no button, so the same folder can be reviewed again in the next
            // language.
            w.dialogs->whileDialogShown = [&](QDialog& review) {
                QVERIFY(QTest::qWaitForWindowExposed(&review));
                const QString language = LanguageCodes().value(k);
                if (!review.screen()->availableGeometry().contains(review.frameGeometry()))
                    cut.append(language + QStringLiteral(": the review leaves the screen"));
                // The totals count in the language's plural forms.
                if (language == QLatin1String("ru")
                    && review.findChild<QLabel*>(QStringLiteral("lbPackTotals"))->text()
                           != QStringLiteral("8 файлов: 8 будут заменены"))
                    cut.append(review.findChild<QLabel*>(QStringLiteral("lbPackTotals"))->text());
                const auto* table = review.findChild<QTableWidget*>(QStringLiteral("tbPackRows"));
                // A scroll bar with a maximum above 0 means that the columns need more than the
                // visible width.
                if (table->horizontalScrollBar()->maximum() > 0)
                    cut.append(language + QStringLiteral(": the columns are wider than the review"));
                const int state = table->columnCount() - 1;
                for (int r = 0; r < table->rowCount(); ++r) {
                    const QTableWidgetItem* item = table->item(r, state);
                    // The text does not get the full column: the icon and 16 pixels more are taken
                    // off before wrapping is worked out.
                    const int textWidth = table->columnWidth(state) - table->iconSize().width() - 16;
                    // The height of 1000 is only generous room for wrapping; the returned
                    // rectangle has the height the text really takes, which is then compared with
                    // the row's.
                    const QRect needed = table->fontMetrics().boundingRect(QRect(0, 0, textWidth, 1000),
                                                                           Qt::TextWordWrap, item->text());
                    if (!item->text().contains(QLatin1Char(';')) || needed.height() > table->rowHeight(r))
                        cut.append(language + QStringLiteral(": ") + item->text());
                }
            };
            w.Trigger("acReplaceFromFolder");
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void theLogGivesWayBeforeThePictures()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TEST_SCREENS();
        Window w(names_);
        ShowOn(w, ScreenNamed("netbook"));
        w.Open(raw_);
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        Settle();
        QVERIFY2(w.Find<QWidget>("imOriginal")->height() >= 96,
                 qPrintable(QString::number(w.Find<QWidget>("imOriginal")->height())));
        // Checked along with the height above, so that hiding the log altogether would not pass as
        // giving way.
        QVERIFY(w.Find<QWidget>("meLog")->isVisible());
        // On a screen with room, the log keeps its designed height.
        w.main->setScreen(ScreenNamed("desktop"));
        w.main->move(40, 30);
        // The designed width with height to spare: the log must stay at 186 and leave the extra
        // height to the rest.
        w.main->resize(922, 900);
        Settle();
        QCOMPARE(w.Find<QWidget>("pnLog")->height(), 186);
    }

    void theListIsAsWideAsItsNamesUntilTheUserMovesIt()
    {
        GLYPHSMITH_QSKIP_WITHOUT_TEST_SCREENS();
        Window w(names_);
        ShowOn(w, ScreenNamed("desktop"));
        w.main->SetUseNames(true);
        w.Open(raw_);
        auto* splitter = w.Find<QSplitter>("sSplitter1");
        const int fitted = splitter->sizes().value(0);
        QVERIFY2(fitted > 150, qPrintable(QString::number(fitted)));
        // The column may follow its names only up to 35 % of the window: at 922 wide, 0.35 * 922 =
        // 322.7, so at most 322.
        QVERIFY(fitted <= 0.35 * w.main->width());
        // The names of the rows in sight show whole (the rows are cut with an ellipsis).
        const QFontMetrics bold = [&] {
            // Measured in bold, normally the wider form, so a name that fits this way also fits in
            // plain type.
            QFont f = w.List()->font();
            f.setBold(true);
            return QFontMetrics(f);
        }();
        // What is left for the text once the thumbnail's space, taken as the height setting plus
        // 3, is off the visible width.
        const int room = w.List()->viewport()->width() - w.Find<QSpinBox>("seThumbHeight")->value() - 3;
        const QModelIndex first = w.List()->model()->index(0, 0);
        // A row number is not an image index, so it is converted before the name is looked up.
        const int picture = w.main->PictureList().RowToImageIndex(0);
        const QString shown = w.Session().ReadableName(w.Session().ImageNameList()[picture]);
        // An empty name has no width and would pass the comparison below without proving anything.
        QVERIFY(!shown.isEmpty());
        QVERIFY(first.isValid());
        QVERIFY2(bold.horizontalAdvance(shown) < room, qPrintable(shown));

        // Names off: the rows are shorter, and so is the column.
        w.main->SetUseNames(false);
        QVERIFY(splitter->sizes().value(0) < fitted);

        // Moved by the user, it stays as the user left it, also in the next run.
        splitter->setSizes({200, w.main->width() - 200});
        // QSplitter does not emit splitterMoved from setSizes(), only when a handle is dragged.
        // The test emits it by hand, with position 200 and handle 1, to stand for the user's drag.
        Q_EMIT splitter->splitterMoved(200, 1);
        // Turning names on changes the width the names ask for, which would refit the column if
        // the user's choice did not hold.
        w.main->SetUseNames(true);
        QCOMPARE(splitter->sizes().value(0), 200);
        // The first window is closed before the second is built, so the second stands for the next
        // run and must come up with 200 from what was kept.
        QVERIFY(w.main->close());
        Window again(names_);
        ShowOn(again, ScreenNamed("desktop"));
        again.main->SetUseNames(true);
        again.Open(raw_);
        QCOMPARE(again.Find<QSplitter>("sSplitter1")->sizes().value(0), 200);
    }
};

// QTEST_MAIN supplies main() with the application object. The .moc include after it is needed
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
