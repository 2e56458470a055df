// Opening VKP patches and moving through the undo history in the real window, on the demo
// firmware: the open-patch command and a dropped patch with their questions, the marks and
// panels a patch leaves, undo and redo by their keys, buttons and history menus, and the
// unsaved-edits question after undoing back to what was saved.

#include "GuiTest.h"
#include "app/PictureBox.h"
#include "core/base/Translation.h"

#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

// The entries of a history button's menu, as the user sees them when it opens.
QList<QAction*> MenuEntries(QToolButton* button)
{
    QMenu* menu = button->menu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    const QList<QAction*> entries = menu->actions();
    menu->hide();
    return entries;
}

QStringList Captions(const QList<QAction*>& entries)
{
    QStringList captions;
    for (const QAction* entry : entries)
        captions.append(entry->text());
    return captions;
}

} // namespace

class PatchAndHistoryTest : public GuiTest {
    Q_OBJECT

private:
    void Replace(Window& w, int picture, const QString& png) const
    {
        w.SelectPictures({picture});
        w.Run("acReplaceImg", png);
    }

    static bool Changed(const Window& w, int picture) { return w.Session().IsChanged(picture); }

    // A patch of the demo firmware that deletes picture `deleted` and replaces `replaced`
    // with a 30 x 20 picture, made by the window itself.
    QString MadePatch(const QString& name, int deleted, int replaced) const
    {
        Window w(names_);
        w.Open(raw_);
        Delete(w, deleted);
        Replace(w, replaced, PngFile(QStringLiteral("patch-picture.png"), 30, 20));
        const QString patch = Path(name);
        QFile::remove(patch);
        w.Run("acMakeVKP", patch);
        if (!QFile::exists(patch))
            qFatal("no patch was made");
        return patch;
    }

private Q_SLOTS:
    void openedPatchMarksItsPicturesAndIsOneStep()
    {
        Window probe(names_);
        probe.Open(raw_);
        const std::vector<int> png = PicturesOfKind(probe.Session(), TImageKind::ikPng);
        const QString patch = MadePatch(QStringLiteral("edits.vkp"), png[0], png[1]);

        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        QVERIFY(!w.Action("acOpenPatch")->isEnabled()); // no firmware yet
        w.Open(raw_);
        QVERIFY(w.Action("acOpenPatch")->isEnabled());
        w.SelectPictures({png[5]});
        w.main->PictureList().lbImagesClick();
        w.Run("acOpenPatch", patch);
        QCOMPARE(w.dialogs->fileRequests.back().dialog, FileDialog::OpenFile);
        QCOMPARE(w.dialogs->fileRequests.back().filter,
                 QStringLiteral("VKP patches (*.vkp)|*.vkp|All files (*.*)|*.*"));
        QVERIFY(w.dialogs->messages.empty());
        QVERIFY(w.dialogs->questions.isEmpty()); // nothing was edited before
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[0])).Deleted());
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[1])).Changed());
        QVERIFY(!Changed(w, png[5]));
        QVERIFY(w.Idle());
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Patch opened: edits.vkp"));
        QVERIFY(!w.Text("lbFreeBlocks").isEmpty());

        // The panels show the first changed picture of the list, as after an edit.
        const int first = w.RowOf(png[0]) < w.RowOf(png[1]) ? png[0] : png[1];
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), first);
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), first == png[0] ? QSize(120, 40) : QSize(30, 20));
        QVERIFY(!w.Text("lbImageInfo").isEmpty());

        // The rows carry the marks of their edits.
        w.SelectPictures({png[5]});
        QCOMPARE(w.RowBackground(w.RowOf(png[1])), QColor(Qt::yellow));
        QCOMPARE(w.RowBackground(w.RowOf(png[0])), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(w.RowBackground(w.RowOf(png[2])), w.List()->palette().color(QPalette::Base));

        // One step, undone and redone as any edit.
        QCOMPARE(w.Action("acUndo")->toolTip(), QStringLiteral("Undo open patch (Ctrl+Z)"));
        w.Trigger("acUndo");
        QVERIFY(!Changed(w, png[0]) && !Changed(w, png[1]));
        QCOMPARE(w.RowBackground(w.RowOf(png[1])), w.List()->palette().color(QPalette::Base));
        w.Trigger("acRedo");
        QVERIFY(Changed(w, png[0]) && Changed(w, png[1]));

        // Bytes a patch changes outside the pictures are named, and the pictures open.
        const auto firstByte = static_cast<unsigned>(w.Session().Firmware()[0]);
        const QString withCode = WriteBytes(Path(QStringLiteral("with-code.vkp")),
                                            ReadBytes(patch)
                                                + QStringLiteral("00000000: %1 %2\r\n")
                                                      .arg(firstByte, 2, 16, QLatin1Char('0'))
                                                      .arg(firstByte ^ 0xFFu, 2, 16, QLatin1Char('0'))
                                                      .toLatin1());
        w.dialogs->choices = {Answer::No}; // the patch's edits are not saved
        w.Run("acOpenPatch", withCode);
        // The message also names the pictures whose edits the patch's edits replace.
        const QString said = w.dialogs->messages.back().text;
        QVERIFY2(said.startsWith(QStringLiteral("The edits of the patch take the place of the edits before it, of ")),
                 qPrintable(said));
        QVERIFY2(said.endsWith(QStringLiteral("\n\rThis patch also changes 1 byte outside the pictures; it is not "
                                              "part of the edits.\n\r1 byte at 44140000")),
                 qPrintable(said));
        QVERIFY(Changed(w, png[0]) && Changed(w, png[1]));
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Patch opened: with-code.vkp"));

        // A patch the firmware holds already opens nothing, with the core's message, and
        // the edits stay.
        const QString held
            = WriteBytes(Path(QStringLiteral("held.vkp")), QStringLiteral(";held\r\n+44140000\r\n00000000: %1\r\n")
                                                               .arg(firstByte, 2, 16, QLatin1Char('0'))
                                                               .toLatin1());
        w.dialogs->choices = {Answer::No};
        w.Run("acOpenPatch", held);
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Nothing to open"));
        QVERIFY(Changed(w, png[0]) && Changed(w, png[1]));
        QCOMPARE(w.Action("acUndo")->toolTip(), QStringLiteral("Undo open patch (Ctrl+Z)"));
    }

    void droppedOrGivenPatchAsksAboutUnsavedEditsFirst()
    {
        Window probe(names_);
        probe.Open(raw_);
        const std::vector<int> png = PicturesOfKind(probe.Session(), TImageKind::ikPng);
        const QString patch = MadePatch(QStringLiteral("dropped.vkp"), png[2], png[3]);

        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        QWidget* notice = w.Find<QWidget>("pnAbout");
        w.Open(raw_);
        Delete(w, png[4]);

        // Cancel keeps the edits and opens nothing; No opens the patch in their place.
        w.dialogs->choices = {Answer::Cancel};
        QVERIFY(Drop(notice, QPoint(5, 5), patch));
        QCOMPARE(w.dialogs->questions.size(), 1);
        QVERIFY(Changed(w, png[4]) && !Changed(w, png[2]));
        w.dialogs->choices = {Answer::No};
        QVERIFY(Drop(notice, QPoint(5, 5), patch));
        QCOMPARE(w.dialogs->questions.size(), 2);
        QVERIFY(!Changed(w, png[4]));
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[2])).Deleted());
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[3])).Changed());
        // The edits before are one undo away.
        w.Trigger("acUndo");
        QVERIFY(Changed(w, png[4]) && !Changed(w, png[2]));

        // Named on the command line after its firmware, the patch opens in a fresh window;
        // after a firmware that fails to open, nothing more is tried.
        Window given(names_);
        given.main->OpenFiles({raw_, patch});
        QVERIFY(given.dialogs->messages.empty());
        QVERIFY(Changed(given, png[2]) && Changed(given, png[3]));
        Window failed(names_);
        failed.main->OpenFiles({Path(QStringLiteral("missing.raw")), patch});
        QCOMPARE(failed.dialogs->messages.size(), std::size_t(1));
        QCOMPARE(failed.Session().ImageCount(), 0);
        failed.Trigger("acOpen"); // the way out of the busy state a failed open leaves
        QVERIFY(failed.Idle());

        // A patch alone asks for its firmware among the recent ones; declined, nothing opens.
        Window alone(names_);
        alone.main->OpenFile(patch);
        QCOMPARE(alone.dialogs->dialogsShown, QStringList{QStringLiteral("fmFirmwareChoice")});
        QCOMPARE(alone.Session().ImageCount(), 0);
        QVERIFY(alone.dialogs->messages.empty());
    }

    void mismatchQuestionAnsweredBothWays()
    {
        Window probe(names_);
        probe.Open(raw_);
        const std::vector<int> png = PicturesOfKind(probe.Session(), TImageKind::ikPng);
        const QString made = MadePatch(QStringLiteral("made.vkp"), png[6], png[7]);

        // One line's old bytes are not what the firmware holds.
        QString text = QString::fromLatin1(ReadBytes(made));
        const QRegularExpression dataLine(QStringLiteral("^([0-9A-F]{8}: )([0-9A-F])"),
                                          QRegularExpression::MultilineOption);
        const QRegularExpressionMatch line = dataLine.match(text);
        QVERIFY(line.hasMatch());
        const QChar digit = line.captured(2).front();
        text[line.capturedStart(2)] = digit == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        const QString patch = WriteBytes(Path(QStringLiteral("mismatch.vkp")), text.toLatin1());

        Window w(names_);
        w.Open(raw_);
        const QString question
            = QStringLiteral("Patch does not match: The patch does not match this firmware: 1 line differs.\n\rLine ");
        w.dialogs->answers = {false};
        w.Run("acOpenPatch", patch);
        QVERIFY(w.dialogs->questions.back().startsWith(question));
        QVERIFY(w.dialogs->questions.back().endsWith(QStringLiteral("Open it anyway?")));
        QVERIFY(!Changed(w, png[6]) && !Changed(w, png[7]));
        QVERIFY(!w.Action("acUndo")->isEnabled());
        QVERIFY(w.Idle());

        w.dialogs->answers = {true};
        w.Run("acOpenPatch", patch);
        QVERIFY(w.dialogs->questions.back().startsWith(question));
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[6])).Deleted());
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[7])).Changed());
        QVERIFY(w.Action("acUndo")->isEnabled());
    }

    void undoAndRedoByKeysButtonsAndHistoryMenus()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        const auto name = [&w](int picture) { return w.Session().ImageNameList()[picture]; };
        auto* undo = w.Find<QToolButton>("btUndo");
        auto* redo = w.Find<QToolButton>("btRedo");
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        const QString freeBefore = w.Text("lbFreeBlocks");
        Delete(w, png[0]);
        Delete(w, png[1]);
        Replace(w, png[2], PngFile(QStringLiteral("history.png"), 12, 12));
        const QString freeAfter = w.Text("lbFreeBlocks");
        QVERIFY(undo->isEnabled() && !redo->isEnabled());
        QCOMPARE(undo->toolTip(), QStringLiteral("Undo replace image %1 (Ctrl+Z)").arg(name(png[2])));

        // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; the panels, the free space and the
        // hints follow, and the keys go on acting on the list.
        w.SelectPictures({png[2]});
        w.Find<QCheckBox>("cbStretchPreview")->setFocus();
        QTest::keyClick(w.main.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!Changed(w, png[2]));
        QVERIFY(!w.Find<PictureBox>("imPreview")->HasPicture());
        QCOMPARE(redo->toolTip(),
                 QStringLiteral("Redo replace image %1 (%2)").arg(name(png[2]), QStringLiteral("Ctrl+Shift+Z")));
        QCOMPARE(undo->toolTip(), QStringLiteral("Undo delete image %1 (Ctrl+Z)").arg(name(png[1])));
        QTRY_COMPARE(QApplication::focusWidget(), w.List());
        QTest::keyClick(w.main.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Changed(w, png[2]));
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), QSize(12, 12));
        QTest::keyClick(w.main.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w.main.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(Changed(w, png[2]));
        QVERIFY(!redo->isEnabled());
        QCOMPARE(w.Text("lbFreeBlocks"), freeAfter);

        // The buttons, clicked beside their menu arrows.
        QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, QPoint(8, undo->height() / 2));
        QVERIFY(!Changed(w, png[2]) && Changed(w, png[1]));
        QTest::mouseClick(redo, Qt::LeftButton, Qt::NoModifier, QPoint(8, redo->height() / 2));
        QVERIFY(Changed(w, png[2]));

        // The history menus list the steps, the next one first; choosing one moves through
        // it and every step before it.
        const QList<QAction*> undoSteps = MenuEntries(undo);
        QCOMPARE(Captions(undoSteps), (QStringList{QStringLiteral("Replace image ") + name(png[2]),
                                                   QStringLiteral("Delete image ") + name(png[1]),
                                                   QStringLiteral("Delete image ") + name(png[0])}));
        undoSteps[2]->trigger();
        QVERIFY(!Changed(w, png[0]) && !Changed(w, png[1]) && !Changed(w, png[2]));
        QCOMPARE(w.Text("lbFreeBlocks"), freeBefore);
        QVERIFY(!undo->isEnabled());
        const QList<QAction*> redoSteps = MenuEntries(redo);
        QCOMPARE(Captions(redoSteps), (QStringList{QStringLiteral("Delete image ") + name(png[0]),
                                                   QStringLiteral("Delete image ") + name(png[1]),
                                                   QStringLiteral("Replace image ") + name(png[2])}));
        redoSteps[1]->trigger();
        QVERIFY(Changed(w, png[0]) && Changed(w, png[1]) && !Changed(w, png[2]));
        QCOMPARE(Captions(MenuEntries(redo)), QStringList{QStringLiteral("Replace image ") + name(png[2])});
        QTRY_COMPARE(QApplication::focusWidget(), w.List());

        // A new edit drops the steps to redo.
        Delete(w, png[3]);
        QVERIFY(!redo->isEnabled());
        QVERIFY(MenuEntries(redo).isEmpty());

        // While a command waits for an answer, undo and redo are refused like every command.
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        w.dialogs->whileInputShown = [&w] {
            w.Trigger("acUndo");
            MenuEntries(w.Find<QToolButton>("btUndo")).back()->trigger();
        };
        w.SelectPictures({png[4]});
        w.Find<QToolButton>("btLinkImg")->click();
        QVERIFY(Changed(w, png[0]) && Changed(w, png[1]) && Changed(w, png[3]));
        w.dialogs->whileInputShown = nullptr;

        // After a change of language the hints still name their steps.
        Choose(w.Find<QComboBox>("cbLanguage"), static_cast<int>(LanguageCodes().indexOf(QStringLiteral("ru"))));
        QVERIFY(undo->toolTip().startsWith(QStringLiteral("Отменить: ")));
        QVERIFY(undo->toolTip().endsWith(name(png[3]) + QStringLiteral(" (Ctrl+Z)")));
        QCOMPARE(redo->toolTip(), QStringLiteral("Повторить (Ctrl+Shift+Z)"));
        Choose(w.Find<QComboBox>("cbLanguage"), static_cast<int>(LanguageCodes().indexOf(QStringLiteral("en"))));

        // Opening another firmware clears the history.
        w.dialogs->choices = {Answer::No};
        w.Open(raw_);
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    }

    void undoingBackToWhatWasSavedLeavesNothingUnsaved()
    {
        Window w(names_);
        w.main->show();
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        Delete(w, png[0]);
        const QString project = Path(QStringLiteral("saved.imt"));
        QFile::remove(project);
        w.Run("acSaveProject", project);
        Delete(w, png[1]);

        // Back to the saved edits, and further back to none: no question.
        w.Trigger("acUndo");
        QVERIFY(Changed(w, png[0]) && !Changed(w, png[1]));
        w.Trigger("acUndo");
        w.Trigger("acRedo");
        w.Open(raw_);
        QVERIFY(w.dialogs->questions.isEmpty());

        // An edit the project does not hold is asked about, also when reached by redo.
        w.Run("acLoadProject", project);
        Delete(w, png[1]);
        w.Trigger("acUndo");
        w.Trigger("acRedo");
        w.dialogs->choices = {Answer::Cancel};
        QVERIFY(!w.main->close());
        QCOMPARE(w.dialogs->questions.size(), 1);
        w.Trigger("acUndo");
        QVERIFY(w.main->close());
        QCOMPARE(w.dialogs->questions.size(), 1);
    }
};

QTEST_MAIN(PatchAndHistoryTest)
#include "PatchAndHistoryTest.moc"
