// The main window as people work in it, on the demo firmware: a file that fails to open
// or load leaves the work open as it was; the panes follow the current row after any
// rebuild of the list; the status bar counts only the work, not the dialogs; and what a
// command leaves undone is said when it happens.

#include "GuiTest.h"
#include "app/PictureBox.h"
#include "core/base/ProgramFiles.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

// The milliseconds "Finished in N milliseconds, now waiting" names; -1 when it says else.
qint64 FinishedIn(const Window& w)
{
    static const QRegularExpression finished(QStringLiteral("^Finished in (\\d+) milliseconds, now waiting$"));
    const QRegularExpressionMatch m = finished.match(w.Text("sbStatusPanel0"));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// How many colours the list's rows show: a handful when nothing is drawn.
int ListColours(const Window& w)
{
    const QImage shown = w.List()->viewport()->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            colours.insert(shown.pixel(x, y));
    return static_cast<int>(colours.size());
}

// What the window shows of the work open, to compare before and after a failure.
struct Shown {
    QString title;
    QStringList rows;
    QString tableData;
    QString count;
    int current;
    bool operator==(const Shown&) const = default;
};

Shown ShownOf(const Window& w)
{
    return {w.main->windowTitle(), w.Rows(), w.Text("lbData"), w.Text("sbStatusPanel1"),
            w.main->PictureList().RowToImageIndex(-2)};
}

} // namespace

class WorkKeptTest : public GuiTest {
    Q_OBJECT

private Q_SLOTS:
    void aFileThatFailsLeavesTheWorkAsItWas()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        Delete(w, png[0]);
        w.SelectPictures({png[1]});
        const Shown before = ShownOf(w);
        const auto kept = [&] {
            QVERIFY(w.Session().IsChanged(png[0]));
            QVERIFY(w.Session().History().CanUndo());
            QCOMPARE(ShownOf(w), before);
            QVERIFY(w.Find<PictureBox>("imOriginal")->HasPicture());
            QVERIFY(w.Action("acSaveImg")->isEnabled());
            QVERIFY(w.Idle());
        };

        // A text file dropped on the window: no image table. It is read before anything
        // else happens, so nothing is asked and nothing of the work goes.
        const QString notes = WriteBytes(Path(QStringLiteral("notes.txt")), "shopping list\n");
        QVERIFY(Drop(w.Find<QWidget>("pnAbout"), QPoint(5, 5), notes));
        QVERIFY2(w.dialogs->LastMessage().startsWith(QStringLiteral("No image table found")),
                 qPrintable(w.dialogs->LastMessage()));
        QVERIFY(w.dialogs->LastMessage().contains(QDir::toNativeSeparators(notes)));
        QVERIFY(w.dialogs->questions.isEmpty());
        kept();

        // Files that cannot be read: the message names the file and the reason, the system's own.
        const QString missing = Path(QStringLiteral("nonexistent.raw"));
        const QString empty = WriteBytes(Path(QStringLiteral("empty.raw")), QByteArray());
        QFile absent(missing);
        QVERIFY(!absent.open(QIODevice::ReadOnly));
        for (const auto& [file, reason] :
             {std::pair{missing, absent.errorString()}, std::pair{empty, QStringLiteral("the file is empty")}}) {
            w.Open(file);
            const auto& said = w.dialogs->messages.back();
            QCOMPARE(said.icon, MessageIcon::Error);
            QVERIFY2(said.text.startsWith(QStringLiteral("Failed to open RAW file\n\r") + QDir::toNativeSeparators(file)
                                          + QStringLiteral(": ")),
                     qPrintable(said.text));
            QVERIFY2(said.text.contains(reason), qPrintable(said.text));
            kept();
        }

        // A project that is no project.
        w.Run("acLoadProject", WriteBytes(Path(QStringLiteral("broken.imt")), "not a project"));
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Error);
        kept();
    }

    void filesNamedOnTheCommandLineStopAtOneThatFails()
    {
        // A patch of one deletion, made on the demo.
        const QString patch = Path(QStringLiteral("first.vkp"));
        int deleted = -1;
        {
            Window w(names_);
            w.Open(raw_);
            deleted = PicturesOfKind(w.Session(), TImageKind::ikPng).front();
            Delete(w, deleted);
            QFile::remove(patch);
            w.Run("acMakeVKP", patch);
            QVERIFY(QFile::exists(patch));
        }

        // "glyphsmith demo_MAIN.raw first.vkp nonexistent.raw": the firmware and its patch
        // stay open, the missing file is named, and the window is usable at once.
        const QString missing = Path(QStringLiteral("nonexistent.raw"));
        Window w(names_);
        w.main->show();
        w.main->OpenFiles({raw_, patch, missing});
        QVERIFY(w.Session().IsChanged(deleted));
        QCOMPARE(w.main->windowTitle(), ProgramTitle() + QStringLiteral(" - demo_MAIN.raw"));
        QVERIFY(w.dialogs->questions.isEmpty());
        QVERIFY(w.dialogs->LastMessage().contains(QDir::toNativeSeparators(missing)));
        QVERIFY(w.Idle());

        // Alone, into an empty window.
        Window fresh(names_);
        fresh.main->show();
        fresh.main->OpenFiles({missing});
        QVERIFY(fresh.dialogs->LastMessage().contains(QDir::toNativeSeparators(missing)));
        QCOMPARE(fresh.main->windowTitle(), ProgramTitle());
        QCOMPARE(fresh.Rows().size(), 0);
        QVERIFY(!fresh.Action("acSaveProject")->isEnabled());
        QVERIFY(fresh.Idle());
    }

    void panesFollowTheCurrentRow()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.main->SetUseNames(true);
        w.Open(raw_);
        auto* filter = w.Find<QLineEdit>("edFilterName");
        auto* useNames = w.Find<QCheckBox>("cbUseNames");
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);

        // The rows filtered away and back, names off and on again (the list takes the focus
        // back meanwhile, which makes its first row current), then the first row clicked:
        // its picture is in the panes and its commands are offered.
        QTest::keyClicks(filter, QStringLiteral("zzz"));
        QCOMPARE(w.Rows().size(), 0);
        filter->clear();
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(useNames, Qt::LeftButton, Qt::NoModifier, QPoint(4, useNames->height() / 2));
        QVERIFY(w.Session().NamesMap());
        const QModelIndex first = w.List()->model()->index(0, 0);
        w.List()->scrollTo(first);
        QTest::mouseClick(w.List()->viewport(), Qt::LeftButton, Qt::NoModifier, w.List()->visualRect(first).center());
        QCOMPARE(w.List()->currentIndex().row(), 0);
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), w.Session().FindImageByName(w.Rows()[0]));
        QVERIFY(w.Find<PictureBox>("imOriginal")->HasPicture());
        QVERIFY(w.Text("lbOrigImageInfo").contains(QStringLiteral("Image type: ")));
        QVERIFY(w.Action("acSaveImg")->isEnabled());

        // A refilter that keeps the current row keeps its picture in the panes; one that
        // brings another picture to the current row's place shows that one.
        const int shown = w.main->PictureList().RowToImageIndex(-2);
        const QString name = w.Session().ImageNameList()[shown];
        filter->setText(name);
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), shown);
        QVERIFY(w.Text("lbOrigImageInfo").contains(QStringLiteral("Image type: ")));
        filter->clear();
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), shown);

        // Delete then acts on the row shown.
        const int png = PicturesOfKind(w.Session(), TImageKind::ikPng).front();
        w.SelectPictures({png});
        w.List()->setFocus();
        QTest::keyClick(w.List(), Qt::Key_Delete);
        QVERIFY(w.Session().IsChanged(png));
        QVERIFY(w.Find<PictureBox>("imPreview")->HasPicture()); // the deleted mark
    }

    void theStatusCountsTheWorkNotTheDialogs()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(raw_);
        Delete(w, PicturesOfKind(w.Session(), TImageKind::ikPng).front());

        // Making a patch or a restore patch waits for a save dialog; the user takes long there
        // and cancels. Meanwhile the wait window steps aside and the list stays drawn.
        constexpr int kDialogMs = 1500;
        bool waitShown = true;
        int colours = 0;
        w.dialogs->whileFileDialogShown = [&] {
            waitShown = w.main->findChild<TfmWait*>()->isVisible();
            colours = ListColours(w);
            QTest::qSleep(kDialogMs);
        };
        const int coloursBefore = ListColours(w);
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        for (const char* command : {"btMakeVKP", "btRestoreGraphicsVKP"}) {
            w.dialogs->files.push_back(std::nullopt);
            w.Find<QToolButton>(command)->click();
            const qint64 ms = FinishedIn(w);
            QVERIFY2(ms >= 0 && ms < kDialogMs, qPrintable(w.Text("sbStatusPanel0")));
            QVERIFY(!waitShown);
            QVERIFY2(colours > coloursBefore / 2,
                     qPrintable(QStringLiteral("%1 of %2").arg(colours).arg(coloursBefore)));
        }
        w.dialogs->whileFileDialogShown = nullptr;
        // A patch is named after the firmware.
        w.Trigger("acMakeVKP");
        QCOMPARE(QFileInfo(w.dialogs->fileRequests.back().fileName).fileName(), QStringLiteral("demo_MAIN.vkp"));

        // A cancelled save or load of a project leaves the status as it was.
        const QString status = w.Text("sbStatusPanel0");
        w.Trigger("acSaveProject");
        QCOMPARE(w.Text("sbStatusPanel0"), status);
        w.dialogs->choices = {Answer::Cancel};
        w.Trigger("acLoadProject");
        QCOMPARE(w.Text("sbStatusPanel0"), status);

        // The time runs from the command's start: the window coming up busy (slow where the
        // platform draws slowly) is part of it.
        constexpr int kShowMs = 400;
        struct SlowShow : QObject {
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Show)
                    QTest::qSleep(kShowMs);
                return false;
            }
        } slow;
        w.main->findChild<TfmWait*>()->installEventFilter(&slow);
        w.dialogs->choices = {Answer::No}; // the deletion is not kept
        w.Open(raw_);
        QVERIFY2(FinishedIn(w) >= kShowMs, qPrintable(w.Text("sbStatusPanel0")));
    }

    void whatACommandLeavesUndoneIsSaid()
    {
        Window w(QStringLiteral("/nonexistent/IconsHash.xml"));
        w.main->show();
        w.Open(raw_);
        EditSession& s = w.Session();
        const std::vector<int> png = PicturesOfKind(s, TImageKind::ikPng);
        const int blackWhite = PicturesOfKind(s, TImageKind::ikBlackWhite).front();

        // A selection with a black-and-white picture: the others are deleted, and the box
        // says which was not and why.
        w.SelectPictures({blackWhite, png[0], png[1]});
        w.Trigger("acDeleteImg");
        QVERIFY(s.IsChanged(png[0]) && s.IsChanged(png[1]));
        QVERIFY(!s.IsChanged(blackWhite));
        QCOMPARE(w.dialogs->LastMessage(),
                 QStringLiteral("1 black-and-white picture of the selection was not deleted: such pictures cannot be "
                                "deleted."));
        QCOMPARE(w.Action("acUndo")->toolTip(), QStringLiteral("Undo delete 2 images (Ctrl+Z)"));

        // A file of another size replaces the picture, and says so.
        const int target = png[2];
        const TfnImage& original = s.OriginalImages()[std::size_t(target)];
        w.SelectPictures({target});
        w.Run("acReplaceImg", PngFile(QStringLiteral("bigger.png"), original.Width + 16, original.Height + 16));
        QVERIFY(s.IsChanged(target));
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Size changed"));
        QVERIFY(w.dialogs->LastMessage().contains(
            QStringLiteral("%1 x %2").arg(original.Width + 16).arg(original.Height + 16)));
        const std::size_t said = w.dialogs->messages.size();
        w.Run("acReplaceImg", PngFile(QStringLiteral("same.png"), original.Width, original.Height));
        QCOMPARE(w.dialogs->messages.size(), said);

        // A picture of unknown kind offers no replacement and says its sizes are unknown.
        const std::vector<int> unknown = PicturesOfKind(s, TImageKind::ikUnknown);
        if (!unknown.empty()) {
            w.SelectPictures({unknown.front()});
            QVERIFY(!w.Action("acReplaceImg")->isEnabled());
            QVERIFY(w.Text("lbOrigImageInfo").contains(QStringLiteral("Bytes size: unknown")));
        }

        // Names that cannot be read leave "Use names" unticked.
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        auto* useNames = w.Find<QCheckBox>("cbUseNames");
        QTest::mouseClick(useNames, Qt::LeftButton, Qt::NoModifier, QPoint(4, useNames->height() / 2));
        QVERIFY(w.dialogs->LastMessage().startsWith(QStringLiteral("Cannot read the names file")));
        QVERIFY(!useNames->isChecked());
        QVERIFY(!s.Options.UseNames);

        // Saving every picture leaves the deleted ones out, and says so.
        int deleted = 0;
        for (int i = 0; i < s.ImageCount(); ++i)
            deleted += s.IsChanged(i) && s.WorkingImages()[std::size_t(i)].Deleted() ? 1 : 0;
        QVERIFY(deleted >= 2);
        const QString out = Path(QStringLiteral("all"));
        QDir(out).removeRecursively();
        w.dialogs->folders = {out};
        w.Trigger("acSaveAllImages");
        QCOMPARE(QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files).size(), s.ImageCount() - deleted);
        QCOMPARE(w.dialogs->LastMessage(),
                 QStringLiteral("%1 deleted pictures were left out: they hold no pictures of their own.").arg(deleted));
        QCOMPARE(
            w.Text("sbStatusPanel0"),
            QStringLiteral("%1 images saved in %2").arg(s.ImageCount() - deleted).arg(QDir::toNativeSeparators(out)));
    }

    void theFilterAndTheStatusFollowEveryChange()
    {
        Window w(names_);
        w.main->show();
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        w.SelectPictures({png[0]});
        w.Run("acReplaceImg", PngFile(QStringLiteral("new.png"), 8, 8));
        Delete(w, png[1]);
        auto* notice = w.Find<QWidget>("pnNoRows");
        QVERIFY(!notice->isVisible());

        // Only the replaced pictures: the rows follow Restore RAW, undo and redo.
        w.Find<QCheckBox>("cbDeleted")->setChecked(false);
        w.Find<QCheckBox>("cbUnchanged")->setChecked(false);
        const QStringList replaced{w.Session().ImageNameList()[png[0]]};
        QCOMPARE(w.Rows(), replaced);
        w.Trigger("acClearFW");
        QCOMPARE(w.Rows(), QStringList());
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Every edit discarded"));
        QVERIFY(notice->isVisible());
        w.Trigger("acUndo");
        QCOMPARE(w.Rows(), replaced);
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Undone: restore RAW"));
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), -1); // nothing was current
        w.Trigger("acUndo");
        w.Trigger("acUndo");
        QCOMPARE(w.Rows(), QStringList());
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Undone: replace image %1").arg(replaced.front()));
        w.Trigger("acRedo");
        QCOMPARE(w.Rows(), replaced);
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Redone: replace image %1").arg(replaced.front()));

        // A current, selected row stays so where its picture is still shown.
        w.Find<QCheckBox>("cbDeleted")->setChecked(true);
        w.Trigger("acRedo");                // the deletion again
        w.SelectPictures({png[1], png[0]}); // the replaced one current
        w.Trigger("acRestoreOriginal");
        QVERIFY(!w.Rows().contains(replaced.front()));
        QVERIFY(w.Rows().contains(w.Session().ImageNameList()[png[1]]));
        QCOMPARE(w.Text("sbStatusPanel0"),
                 QStringLiteral("Original restored: %1").arg(w.Session().PictureLabel(png[0])));
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), -1);
        w.SelectPictures({png[1]});
        w.Trigger("acUndo");
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), png[1]);
        QVERIFY(w.List()->selectionModel()->isRowSelected(w.RowOf(png[1])));

        // The notice over an empty list shows every picture again.
        w.Trigger("acClearFW");
        QVERIFY(notice->isVisible());
        QTest::mouseClick(w.Find<QPushButton>("btShowAllPictures"), Qt::LeftButton);
        QCOMPARE(w.Rows().size(), w.Session().ImageCount());
        QVERIFY(w.Find<QCheckBox>("cbReplaced")->isChecked() && w.Find<QCheckBox>("cbUnchanged")->isChecked());
        QVERIFY(!notice->isVisible());

        // Another firmware opens with every picture shown, whatever the filter before.
        w.Find<QLineEdit>("edFilterName")->setText(QStringLiteral("no such picture"));
        QVERIFY(notice->isVisible());
        w.Find<QCheckBox>("cbUnchanged")->setChecked(false);
        w.Open(mbn_);
        QCOMPARE(w.Session().FirmwareFileName(), mbn_);
        QCOMPARE(w.Find<QLineEdit>("edFilterName")->text(), QString());
        QCOMPARE(w.Rows().size(), w.Session().ImageCount());
        QVERIFY(!notice->isVisible());
    }

    void aTransparencyThePhoneWouldNotShowIsSaidAtOnce()
    {
        Window w(names_);
        w.Open(raw_);
        EditSession& s = w.Session();
        const std::vector<int> png = PicturesOfKind(s, TImageKind::ikPng);
        // Taken as it is, the file keeps a tRNS chunk, which the phone shows opaque. (A
        // deleted picture lifts the size rule, so that the file is taken whatever its size.)
        auto* fixColors = w.Find<QCheckBox>("cbFixColors");
        fixColors->setChecked(false);
        QVERIFY(!s.Options.FixColors);
        w.SelectPictures({PicturesOfKind(s, TImageKind::ikPacked).front()});
        w.Trigger("acDeleteImg");
        const QString file = QStringLiteral(GLYPHSMITH_SOURCE_DIR "/tests/data/pngsuite/tbrn2c08.png");
        const auto warning = [](const QString& name) {
            return QStringLiteral(
                       "The transparency of %1 is given by a tRNS chunk, which the phone shows opaque: turn "
                       "on \"Fix colors and optimize image\" to keep it as an alpha channel.")
                .arg(name);
        };

        // One picture: its own box, as the replacement is made.
        w.SelectPictures({png[0]});
        w.dialogs->messages.clear();
        w.Run("acReplaceImg", file);
        QVERIFY(s.IsChanged(png[0]));
        QVERIFY(std::any_of(w.dialogs->messages.begin(), w.dialogs->messages.end(), [&](const auto& m) {
            return m.icon == MessageIcon::Warning && m.text == warning(QStringLiteral("tbrn2c08.png"));
        }));

        // A batch: the summary lists it under the file and picture it belongs to.
        const QString pack = Path(QStringLiteral("transparent"));
        QDir(pack).removeRecursively();
        QDir().mkpath(pack);
        const QString packFile = s.OriginalImages()[std::size_t(png[1])].Name + QStringLiteral(".png");
        QFile::copy(file, QDir(pack).filePath(packFile));
        w.dialogs->folders = {pack};
        w.dialogs->whileDialogShown = [](QDialog& review) {
            QTest::mouseClick(review.findChild<QPushButton*>(QStringLiteral("btPackReplace")), Qt::LeftButton);
        };
        w.Trigger("acReplaceFromFolder");
        QVERIFY(s.IsChanged(png[1]));
        const QStringList summary = w.dialogs->messages.back().text.split(QStringLiteral("\n\r"));
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Warning);
        QVERIFY2(summary.contains(
                     QStringLiteral("%1 \u2192 %2: %3").arg(packFile, s.PictureLabel(png[1]), warning(packFile))),
                 qPrintable(summary.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(WorkKeptTest)
#include "WorkKeptTest.moc"
