// The main window from the keyboard and on a small screen, on the demo firmware: keys act
// where the focus is, Tab goes through the controls as they are seen and shows where it
// is in every skin, menus open from the keyboard, hints name their shortcuts; every
// language fits a 1024 x 600 screen with every control in reach.

#include "GuiTest.h"
#include "app/UserDialogs.h"

#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Presses Tab where the focus is; the control that has it then.
QWidget* Tab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
}

// The controls Tab reaches from `start` on, in the order it reaches them, until it comes
// back round.
QList<QWidget*> TabChain(QWidget* start)
{
    start->setFocus();
    QList<QWidget*> chain;
    for (QWidget* w = Tab(); w && !chain.contains(w) && chain.size() < 80; w = Tab())
        chain.append(w);
    return chain;
}

// Opens the menu of `button` with `key` and gives the menu that came up (closed again).
QMenu* MenuOpenedBy(QToolButton* button, Qt::KeyboardModifiers modifiers)
{
    QMenu* shown = nullptr;
    QTimer::singleShot(0, button, [&shown] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown)
            shown->close();
    });
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Down, modifiers);
    Settle();
    return shown;
}

} // namespace

class KeyboardAndSizeTest : public GuiTest {
    Q_OBJECT

private Q_SLOTS:
    void editingKeysBelongToTheControlWithTheFocus()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.Open(raw_);
        const int png = PicturesOfKind(w.Session(), TImageKind::ikPng).front();
        const QString name = w.Session().ImageNameList()[png];
        w.SelectPictures({png});

        // In the filter box, Ctrl+Delete deletes the word after the cursor: the picture stays.
        auto* filter = w.Find<QLineEdit>("edFilterName");
        filter->setFocus();
        QTest::keyClicks(filter, name);
        QTest::keyClick(filter, Qt::Key_Home);
        QTest::keyClick(filter, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(filter->text(), QString());
        QVERIFY(!w.Session().IsChanged(png));
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), png);

        // In the list, it deletes the selected picture.
        w.List()->setFocus();
        QTest::keyClick(w.List(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(w.Session().IsChanged(png));

        // Ctrl+Z in the filter box takes back what was typed there, not the deletion.
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("x"));
        QTest::keyClick(filter, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!filter->text().contains(QLatin1Char('x')));
        QVERIFY(w.Session().IsChanged(png));
    }

    void tabGoesThroughTheControlsAsTheyAreSeen()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.Open(raw_);
        Delete(w, PicturesOfKind(w.Session(), TImageKind::ikPng).front()); // undo is offered
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        Settle();
        const QList<QWidget*> chain = TabChain(w.List());

        // The top bar's buttons, left to right (undo above redo), as Tab reaches them.
        QList<QToolButton*> seen;
        for (QToolButton* button : w.Find<QWidget>("pnTop")->findChildren<QToolButton*>())
            if (button->isVisible() && button->isEnabled())
                seen.append(button);
        std::sort(seen.begin(), seen.end(), [&w](const QToolButton* a, const QToolButton* b) {
            const QPoint pa = a->mapTo(w.main.get(), QPoint(0, 0));
            const QPoint pb = b->mapTo(w.main.get(), QPoint(0, 0));
            return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
        });
        QStringList expected, reached;
        for (const QToolButton* button : seen)
            expected.append(button->objectName());
        for (const QWidget* widget : chain)
            if (qobject_cast<const QToolButton*>(widget) && w.Find<QWidget>("pnTop")->isAncestorOf(widget))
                reached.append(widget->objectName());
        QCOMPARE(reached, expected);

        // The expert tools are on the way.
        for (const char* tool :
             {"ToolButton2", "btShowImageAddress", "btLinkImg", "btRestoreGraphicsVKP", "cbUseNames"})
            QVERIFY2(chain.contains(w.Find<QWidget>(tool)), tool);
    }

    void menusOpenFromTheKeyboard()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.Open(raw_);
        Delete(w, PicturesOfKind(w.Session(), TImageKind::ikPng).front());

        // Shift+F10 in the list opens the rows' menu at the current row.
        w.List()->setFocus();
        QTest::keyClick(w.List(), Qt::Key_F10, Qt::ShiftModifier);
        auto* rows = w.Find<QMenu>("pmImages");
        QVERIFY(rows->isVisible());
        const QRect current = w.List()->visualRect(w.List()->currentIndex());
        QVERIFY(rows->geometry().contains(w.List()->viewport()->mapToGlobal(current.center())));
        rows->close();

        // Down or Alt+Down on a button with a menu opens it.
        QCOMPARE(MenuOpenedBy(w.Find<QToolButton>("btOpenFw"), Qt::AltModifier), w.Find<QMenu>("pmRecentFirmware"));
        QCOMPARE(MenuOpenedBy(w.Find<QToolButton>("btLoadProject"), Qt::NoModifier), w.Find<QMenu>("pmRecentProjects"));
        QMenu* undo = MenuOpenedBy(w.Find<QToolButton>("btUndo"), Qt::AltModifier);
        QCOMPARE(undo, w.Find<QMenu>("pmUndoHistory"));
        QCOMPARE(undo->actions().size(), 1);
    }

    void hintsAndTheRowMenuNameTheShortcuts()
    {
        Window w(names_);
        w.Open(raw_);
        Delete(w, PicturesOfKind(w.Session(), TImageKind::ikPng).front());
        const QString del = QKeySequence(Qt::CTRL | Qt::Key_Delete).toString(QKeySequence::NativeText);
        QCOMPARE(w.Find<QToolButton>("btDelImg")->toolTip(), QStringLiteral("Delete image (%1)").arg(del));
        QCOMPARE(w.Find<QToolButton>("btOpenFw")->toolTip(), QStringLiteral("Open RAW file (Ctrl+O)"));
        QVERIFY(w.Find<QToolButton>("btUndo")->toolTip().endsWith(QStringLiteral(" (Ctrl+Z)")));
        QCOMPARE(w.Action("miDeleteImage")->text(), QStringLiteral("Delete\t") + del);
        QCOMPARE(w.Action("miCopyId")->text(), QStringLiteral("Copy id")); // no shortcut of its own

        // In every language.
        auto* languages = w.Find<QComboBox>("cbLanguage");
        Choose(languages, static_cast<int>(LanguageCodes().indexOf(QStringLiteral("ru"))));
        QVERIFY(w.Find<QToolButton>("btDelImg")->toolTip().endsWith(QStringLiteral(" (%1)").arg(del)));
        QVERIFY(w.Action("miDeleteImage")->text().endsWith(QLatin1Char('\t') + del));
    }

    void everyTabStopShowsItsFocusInEverySkin()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.Open(raw_);
        Delete(w, PicturesOfKind(w.Session(), TImageKind::ikPng).front());
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        auto* skins = w.Find<QComboBox>("cbSkins");
        QStringList unseen;
        for (int k = 0; k < skins->count(); ++k) {
            Choose(skins, k);
            Settle();
            const QList<QWidget*> chain = TabChain(w.List());
            QVERIFY(chain.size() > 25);
            // Each control as it looks without the focus, then with it, reached by Tab.
            w.main->centralWidget()->setFocus();
            Settle();
            QHash<QWidget*, QImage> without;
            for (QWidget* widget : chain)
                without.insert(widget, widget->grab().toImage());
            w.main->centralWidget()->setFocus();
            for (QWidget* widget = Tab(); widget && without.contains(widget); widget = Tab()) {
                Settle();
                if (widget->grab().toImage() == without.take(widget))
                    unseen.append(skins->itemText(k) + QStringLiteral(": ") + widget->objectName());
            }
        }
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QLatin1Char('\n'))));
    }

    void everyLanguageFitsASmallScreen()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(raw_);
        auto* languages = w.Find<QComboBox>("cbLanguage");
        auto* splitter = w.Find<QSplitter>("sSplitter1");
        auto* tools = w.Find<QToolBar>("pnDevControls");
        QStringList tooLarge, cut;
        for (int k = 0; k < languages->count(); ++k) {
            Choose(languages, k);
            const QString language = LanguageCodes().value(k);
            for (const bool expert : {false, true}) {
                w.Find<QCheckBox>("cbExpertMode")->setChecked(expert);
                // Wrapped captions take their height only once laid out at their width: the
                // window's minimum follows a round later.
                for (int round = 0; round < 3; ++round) {
                    w.main->resize(0, 0);
                    Settle();
                }
                // A 1024 x 600 screen, with room for the window's frame and title bar.
                const QSize least = w.main->size();
                if (least.width() > 1016 || least.height() > 560)
                    tooLarge.append(QStringLiteral("%1%2: %3 x %4")
                                        .arg(language, expert ? QStringLiteral(", expert") : QString())
                                        .arg(least.width())
                                        .arg(least.height()));
                // The pictures keep room to be seen, below every line of their information.
                QVERIFY(w.Find<QWidget>("imOriginal")->height() >= 48);
                for (const char* part : {"sPanel3", "lbOrigImageInfo", "pnAbout"}) {
                    const QWidget* widget = w.Find<QWidget>(part);
                    if (widget->isVisible() && widget->height() < widget->minimumSizeHint().height())
                        tooLarge.append(
                            QStringLiteral("%1%2: %3 squeezed")
                                .arg(language, expert ? QStringLiteral(", expert") : QString(), QLatin1String(part)));
                }
            }
            // The list widened as far as it goes: every developer tool stays in reach.
            splitter->setSizes({w.main->width(), 0});
            Settle();
            for (const char* name :
                 {"ToolButton2", "btShowImageAddress", "btLinkImg", "btRestoreGraphicsVKP", "cbUseNames"}) {
                const QWidget* tool = w.Find<QWidget>(name);
                if (!tool->isVisible() || !tools->rect().contains(tool->geometry()))
                    cut.append(language + QStringLiteral(": ") + QLatin1String(name));
            }
            splitter->setSizes({150, w.main->width() - 150});
        }
        QVERIFY2(tooLarge.isEmpty(), qPrintable(tooLarge.join(QLatin1Char('\n'))));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

        // Rows stay as high as their text.
        auto* thumbnails = w.Find<QSpinBox>("seThumbHeight");
        QVERIFY(thumbnails->minimum() >= w.List()->fontMetrics().height());
        thumbnails->setValue(1);
        QCOMPARE(thumbnails->value(), thumbnails->minimum());
    }

    void messageBoxesAreWideEnoughForTheirCaptions()
    {
        const QString caption = QStringLiteral("Replace from folder");
        const auto box
            = NewMessageBox(MessageIcon::Information, caption, QStringLiteral("Done."), QMessageBox::Ok, nullptr);
        box->show();
        Settle();
        QFont title = box->font();
        title.setBold(true);
        QVERIFY(box->width() > QFontMetrics(title).horizontalAdvance(caption) + 100);
    }
};

QTEST_MAIN(KeyboardAndSizeTest)
#include "KeyboardAndSizeTest.moc"
