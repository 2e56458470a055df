// The real main window driven as a person uses it, on the demo firmware: the dialogs
// answer from a script, everything else is the program itself.

#include "../DemoPictures.h"
#include "../ForgeEdits.h"
#include "GuiTest.h"
#include "app/Application.h"
#include "app/CommandGate.h"
#include "app/ListController.h"
#include "app/ListRows.h"
#include "app/MainWindow.h"
#include "app/PictureBox.h"
#include "app/SkinManager.h"
#include "app/WaitWindow.h"
#include "core/base/Error.h"
#include "core/base/FileBytes.h"
#include "core/base/ProgramFiles.h"
#include "core/base/Translation.h"
#include "core/codec/EntryEncoder.h"
#include "core/codec/PngPicture.h"
#include "demo/DemoFirmware.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

// The user's data folder moved into `home` for the life of the object.
struct UserDataFolder {
    // The default initialiser runs before the constructor's body, so this holds the value from
    // before the change. An unset variable reads as an empty array, which the destructor takes as
    // the sign to unset it again.
    QByteArray before = qgetenv("XDG_DATA_HOME");
    QString path;
    explicit UserDataFolder(const QString& home)
    {
        // The variable has to change before the path is asked for: on Linux QStandardPaths looks
        // at it at each call. For the same reason a test makes this object before the window that
        // is to see the folder.
        qputenv("XDG_DATA_HOME", home.toLocal8Bit());
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // writableLocation names a folder without making it. A test that writes a file straight
        // into `path`, as the one for the missing names file does, needs it to exist.
        QDir().mkpath(path);
    }
    ~UserDataFolder()
    {
        // An empty value and no value look alike here, and both end as no variable. Putting back
        // an empty string instead would leave a variable set that may not have been there.
        if (before.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", before);
    }
};

// Runs a shell pipeline of the gettext tools; fails the test when it fails.
bool Shell(const QString& command)
{
    // The result tells the caller whether the command ended in time with exit code 0. The callers
    // turn false into a failure themselves, with QVERIFY or qFatal, while the tool's own error
    // text goes out as a warning.
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // waitForFinished also gives false when the shell could not be started, so a missing `sh` and
    // a run of more than 60 seconds end here too. For a pipeline the exit code is that of its last
    // command.
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(command), shell.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A catalogue folder with one subfolder per code; `po` gives a code its compiled
// catalogues, as sources (domain name to .po text).
QString CatalogueFolder(const QTemporaryDir& dir, const QStringList& codes,
                        const QMap<QString, QMap<QString, QByteArray>>& po = {})
{
    // The folder tree is root/code/LC_MESSAGES. A code without an entry in `po` gets an empty
    // LC_MESSAGES folder, which is enough for it to be listed as a language. With no codes at all
    // the root is not even made, and the returned path leads nowhere.
    const QString root = dir.filePath(QStringLiteral("locale"));
    for (const QString& code : codes) {
        const QString folder = root + QLatin1Char('/') + code + QStringLiteral("/LC_MESSAGES");
        QDir().mkpath(folder);
        // For a code that `po` does not hold, value() gives an empty map and the inner loop does
        // nothing. The map is kept in a variable so that begin() and end() belong to the same
        // object.
        const QMap<QString, QByteArray> domains = po.value(code);
        for (auto it = domains.begin(); it != domains.end(); ++it) {
            const QString source = folder + QLatin1Char('/') + it.key() + QStringLiteral(".po");
            QFile file(source);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(source));
            // The entry with the empty msgid is the catalogue's header. It declares UTF-8, which
            // the translations need as soon as they hold letters outside ASCII. The blank line
            // ends it, so the text given by the caller can start with its first msgid.
            file.write("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + it.value());
            file.close();
            // The file is closed first, as msgfmt is another process and would miss what is still
            // in the buffer. Both %1 take the same path without its extension:
            // hu/LC_MESSAGES/acnt.po becomes acnt.mo beside it. The quotes keep a path with spaces
            // in one piece.
            if (!Shell(QStringLiteral("msgfmt -o '%1.mo' '%1.po'").arg(folder + QLatin1Char('/') + it.key())))
                qFatal("msgfmt failed");
        }
    }
    return root;
}

} // namespace

// Qt Test runs the private slots in the order they stand here, with init() before each one and
// before each row of a `_data` table, so stored settings and language do not pass from one test to
// the next. Files in the test's folder do stay until the program ends. Tests that need a window
// make their own, and a restart is played by closing one window and building another on the same
// settings.
class MainWindowTest : public GuiTest {
    Q_OBJECT

private:
    // Pictures of the demo whose row leads to them, by kind.
    std::vector<int> Pictures(const Window& w, TImageKind kind) const { return PicturesOfKind(w.Session(), kind); }

    // Deletes one picture and replaces another (a PNG picture, with a picture of 30 x 20).
    void Edit(Window& w, int deleted, int replaced)
    {
        // The commands work on the list's selection, so each has its own SelectPictures before it.
        // The deletion comes first: the space it frees is there when the replacement is taken.
        // Both pictures are changed afterwards, one as deleted and one with a new entry.
        w.SelectPictures({deleted});
        w.Trigger("acDeleteImg");
        w.SelectPictures({replaced});
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("new.png")), SolidPng(30, 20, 0xFF2040E0)));
    }

private Q_SLOTS:
    // The rows state the rule for a thumbnail: it is shrunk to fit a square as high as the row,
    // keeps its proportions, is not enlarged, stands at the left edge and is centred from top to
    // bottom.
    void thumbnailsFitTheirSquare_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        // 80 x 20 is halved to 40 x 10 to fit the width of the square, and (40 - 10) / 2 = 15 is
        // left above it.
        QTest::newRow("wide") << QSize(80, 20) << QRect(0, 15, 40, 10);
        QTest::newRow("tall") << QSize(10, 40) << QRect(0, 0, 10, 40);
        QTest::newRow("square, large") << QSize(200, 200) << QRect(0, 0, 40, 40);
        // A picture without a size has no proportions to keep and would lead to a division by
        // zero; it gets the whole square.
        QTest::newRow("no size") << QSize(0, 0) << QRect(0, 0, 40, 40);
        // The 27 pixels left over, 40 - 13, do not halve evenly: 13 go above the picture and 14
        // below.
        QTest::newRow("odd remainder") << QSize(40, 13) << QRect(0, 13, 40, 13);
    }
    void thumbnailsFitTheirSquare()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        // The cell is 300 wide but the side of the square comes from its height of 40, so no
        // expected rectangle is wider than 40.
        QCOMPARE(ThumbnailRect(picture.width(), picture.height(), QRect(0, 0, 300, 40)), expected);
    }

    void openListsEveryPictureAndEndsTheBusyState_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("RAW") << QStringLiteral("demo_MAIN.raw");
        QTest::newRow("MBN") << QStringLiteral("demo_MAIN.mbn");
    }
    // Both containers hold the same demo firmware, so every expectation below is the same for the
    // two rows of data.
    void openListsEveryPictureAndEndsTheBusyState()
    {
        QFETCH(QString, file);
        Window w(names_);
        // With no firmware open there is nothing to export, but a project can be loaded: it names
        // the firmware it belongs to and opens it, as projectSavesAndLoadsTheEdits shows.
        QVERIFY(!w.Action("acSaveImg")->isEnabled());
        QVERIFY(w.Action("acLoadProject")->isEnabled());
        w.Open(Path(file));

        // The comparison covers the order as well as the count: with no filter, the rows are the
        // picture table's names from first to last.
        QCOMPARE(w.Rows(), w.Session().ImageNameList());
        QCOMPARE(w.Rows().size(), int(Demo().pictures.size()));
        QCOMPARE(w.Text("lbFilteredImages"), QStringLiteral("Images shown: %1").arg(Demo().pictures.size()));
        // The time differs from run to run, so the pattern fixes the words and takes any number.
        // The anchors at both ends keep a longer text from passing.
        QVERIFY(QRegularExpression(QStringLiteral("^Finished in \\d+ milliseconds, now waiting$"))
                    .match(w.Text("sbStatusPanel0"))
                    .hasMatch());
        QCOMPARE(w.Text("sbStatusPanel1"), QStringLiteral("%1 images found    ").arg(Demo().pictures.size()));
        QCOMPARE(w.main->windowTitle(), ProgramTitle() + QStringLiteral(" - ") + QFileInfo(file).fileName());
        QVERIFY(w.Text("lbData").startsWith(QStringLiteral("table start: ")));
        QVERIFY(w.Idle());
        QCOMPARE(w.Action("acOpen")->toolTip(), QStringLiteral("Open RAW file (Ctrl+O)"));

        // Every row leads to the first picture of its Name.
        for (int row = 0; row < w.Rows().size(); ++row)
            QCOMPARE(w.main->PictureList().RowToImageIndex(row), w.Session().FindImageByName(w.Rows()[row]));

        // Row 0 is current and its panel shows picture 0 of the table.
        QCOMPARE(w.List()->currentIndex().row(), 0);
        const TfnImage& first = w.Session().OriginalImages()[0];
        QVERIFY(w.Text("lbOrigImageInfo").startsWith(QStringLiteral("  Image type: ")));
        // The address and the offset are two ways to write one place. Both are worked out here
        // from the table's own offset, so the panel has to agree with the session's layout and not
        // just look like a number.
        QVERIFY(w.Text("lbOrigImageInfo")
                    .endsWith(QStringLiteral("\n  Image address: %1 (offset %2)")
                                  .arg(w.Session().Layout().PositionOf(PictureOffset{first.Offset}).Text(),
                                       Hex6(first.Offset))));
        // The second panel belongs to the edited state of the picture. Nothing is edited yet, so
        // its text and its preview are both empty.
        QVERIFY(w.Text("lbImageInfo").isEmpty());
        QVERIFY(w.Find<PictureBox>("imOriginal")->HasPicture());
        QVERIFY(!w.Find<PictureBox>("imPreview")->HasPicture());
        for (const char* action : {"acSaveImg", "acMakeVKP", "acClearFW", "acSaveProject", "acRestoreOriginal"})
            QVERIFY2(w.Action(action)->isEnabled(), action);

        // The progress bar goes two seconds after the command.
        auto* progress = w.Find<QProgressBar>("pbProgress");
        // The window is not shown in this test, so isVisible() would be false for all its
        // controls. isVisibleTo() asks whether the control would be seen if the window were.
        auto* timer = w.Find<QTimer>("tmHideProgress");
        QVERIFY(progress->isVisibleTo(w.main.get()));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        // The timer gets its own tick by hand, which saves the wait of two seconds. The id is
        // valid only while the timer runs, which is why isActive() is checked before it.
        QTimerEvent tick(timer->timerId());
        QCoreApplication::sendEvent(timer, &tick);
        QVERIFY(!progress->isVisibleTo(w.main.get()));
    }

    void cancelledOpenKeepsTheFirmwareAndItsEdits()
    {
        Window w(names_);
        w.Open(raw_);
        const int png = Pictures(w, TImageKind::ikPng).front();
        w.SelectPictures({png});
        w.Trigger("acDeleteImg");
        w.Trigger("acOpen"); // the dialog is cancelled
        QCOMPARE(w.Rows().size(), int(Demo().pictures.size()));
        // The edit must outlive the cancelled dialog along with the rows. The row count alone
        // would not show it, as a deleted picture keeps its row.
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png)).Deleted());
        QCOMPARE(w.dialogs->fileRequests.back().fileName, raw_); // the dialog keeps its name
    }

    void blackAndWhitePicturesCannotBeReplacedOrDeleted()
    {
        Window w(names_);
        w.Open(raw_);
        // What the two actions allow follows the kind of the selected picture, so the selection is
        // changed between the checks and the PNG picture proves that they come back.
        w.SelectPictures({Pictures(w, TImageKind::ikBlackWhite).front()});
        QVERIFY(!w.Action("acReplaceImg")->isEnabled());
        QVERIFY(!w.Action("acDeleteImg")->isEnabled());
        w.SelectPictures({Pictures(w, TImageKind::ikPng).front()});
        QVERIFY(w.Action("acReplaceImg")->isEnabled());
        QVERIFY(w.Action("acDeleteImg")->isEnabled());
    }

    void deleteReplaceAndRestoreShowInRowsAndPanels()
    {
        Window w(names_);
        w.main->show();
        w.Open(raw_);
        // The test uses the first seven PNG pictures in fixed parts: 0, 1 and 6 are deleted, 2 and
        // 5 replaced, 3 is selected while colours are read, and 4 stays untouched. A demo with
        // fewer PNG pictures would break the indexing.
        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        const int blackWhite = Pictures(w, TImageKind::ikBlackWhite).front();

        // Delete two pictures and a black-and-white one with the Delete key: only the two go.
        w.SelectPictures({png[0], blackWhite, png[1]});
        // A mixed selection is not refused as a whole: the command passes over the picture it may
        // not delete and carries on with the one after it.
        QTest::keyClick(w.List(), Qt::Key_Delete);
        const EditSession& s = w.Session();
        QVERIFY(s.WorkingImages().at(static_cast<std::size_t>(png[0])).Deleted());
        QVERIFY(s.WorkingImages().at(static_cast<std::size_t>(png[1])).Deleted());
        QVERIFY(!s.IsChanged(blackWhite));
        QVERIFY(w.Idle());
        // The command gives the focus back to the list. Without that, the next press of Delete by
        // a user would go to some other control.
        QCOMPARE(w.main->focusWidget(), w.List());
        w.SelectPictures({png[1]});
        // The preview and the text tell different things about a deleted picture: the preview
        // draws a mark of 120 x 40, while the text describes what is stored in its place, a packed
        // picture of one pixel.
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), QSize(120, 40)); // the deleted mark
        QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Image type: packed")));
        QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Pixels size: 1x1")));
        QVERIFY(w.Text("lbFreeBlocks").startsWith(QStringLiteral("Free space: ")));
        // The Delete key of the keypad does the same.
        w.SelectPictures({png[6]});
        // The keypad's key arrives with a modifier of its own, so a comparison with a plain Delete
        // that takes modifiers into account would miss it.
        QTest::keyClick(w.List(), Qt::Key_Delete, Qt::KeypadModifier);
        QVERIFY(s.WorkingImages().at(static_cast<std::size_t>(png[6])).Deleted());

        // Replace: a picture larger than its space is taken once a deleted picture exists.
        w.SelectPictures({png[2]});
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("big.png")), SolidPng(64, 48, 0xFF00FF00)));
        // Changed() stands for a replaced picture here and Deleted() for the ones above. The panel
        // then shows the new picture with its own size, 64 x 48, not that of the original.
        QVERIFY(s.WorkingImages().at(static_cast<std::size_t>(png[2])).Changed());
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), QSize(64, 48));
        QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Pixels size: 64x48")));
        QVERIFY(w.Text("lbFreeBlocks").contains(QStringLiteral("Need to replace: 1 image consuming")));
        QVERIFY(w.Idle());
        // A function and not a stored colour: the palette is asked again at each call, so the same
        // expression serves before and after the replacement that no longer fits.
        const auto freeSpaceColour
            = [&w] { return w.Find<QLabel>("lbFreeBlocks")->palette().color(QPalette::WindowText); };
        QVERIFY(freeSpaceColour() != QColor(Qt::red));
        // A replacement that no longer fits turns the line red. (Larger than every span the
        // entries could give, it would be refused.)
        w.SelectPictures({png[5]});
        // Noise hardly compresses. Its 784 pixels take more bytes than the 3072 pixels of one
        // colour above, which is how a smaller picture uses up the space. The edit is still
        // accepted; the red line is the warning.
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("noise.png")), NoisePng(28, 28)));
        QVERIFY(s.WorkingImages().at(static_cast<std::size_t>(png[5])).Changed());
        QCOMPARE(freeSpaceColour(), QColor(Qt::red));

        // Rows: yellow for replaced, silver for deleted, the list's colour for the rest.
        w.SelectPictures({png[3]});
        // The selection has moved to picture 3 first, because a selected row shows the highlight
        // and hides the colour of its state. The two edited rows and the untouched one can then be
        // told apart.
        QCOMPARE(w.RowBackground(w.RowOf(png[2])), QColor(Qt::yellow));
        QCOMPARE(w.RowBackground(w.RowOf(png[0])), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(w.RowBackground(w.RowOf(png[4])), w.List()->palette().color(QPalette::Base));
        QCOMPARE(w.RowBackground(w.RowOf(png[3])), w.List()->palette().color(QPalette::Highlight));

        // Restore the replaced picture, then every edit.
        w.SelectPictures({png[2]});
        w.Trigger("acRestoreOriginal");
        // Restoring acts on the selection and leaves the deletions in place. acClearFW below needs
        // no selection and empties the whole list of edits.
        QVERIFY(!s.IsChanged(png[2]));
        QVERIFY(!w.Find<PictureBox>("imPreview")->HasPicture());
        QVERIFY(w.Text("lbImageInfo").isEmpty());
        w.Trigger("acClearFW");
        QVERIFY(s.WorkingImages().empty());
        QVERIFY(w.Text("lbFreeBlocks").isEmpty());
        QCOMPARE(w.RowBackground(w.RowOf(png[0])), w.List()->palette().color(QPalette::Base));
    }

    void filterChecksAndTextChooseTheRows()
    {
        Window w(names_);
        w.Open(raw_);
        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        Edit(w, png[0], png[1]);
        const QString deleted = w.Session().ImageNameList()[png[0]];
        const QString replaced = w.Session().ImageNameList()[png[1]];
        auto* cbDeleted = w.Find<QCheckBox>("cbDeleted");
        auto* cbReplaced = w.Find<QCheckBox>("cbReplaced");
        auto* cbUnchanged = w.Find<QCheckBox>("cbUnchanged");
        const int all = w.Session().ImageCount();
        // Pictures that share the deleted or replaced entry follow it.
        int deletedCount = 0;
        // The expected counts come from the session and are not written as 1, since one deletion
        // or replacement may show in several rows.
        int replacedCount = 0;
        for (const TfnImage& r : w.Session().WorkingImages()) {
            deletedCount += r.Deleted() ? 1 : 0;
            replacedCount += r.HasNewEntry() ? 1 : 0;
        }

        // The three boxes are tried in three settings: only deleted, only replaced, then deleted
        // with unchanged. The last must give every picture except the replaced ones, which holds
        // only if each picture falls into exactly one of the three groups.
        cbUnchanged->setChecked(false);
        cbReplaced->setChecked(false);
        QCOMPARE(w.Rows().size(), deletedCount);
        QVERIFY(w.Rows().contains(deleted));
        QCOMPARE(w.Text("lbFilteredImages"), QStringLiteral("Images shown: %1").arg(deletedCount));
        cbDeleted->setChecked(false);
        cbReplaced->setChecked(true);
        QCOMPARE(w.Rows().size(), replacedCount); // a deleted picture counts only as deleted
        QVERIFY(w.Rows().contains(replaced));
        cbReplaced->setChecked(false);
        cbDeleted->setChecked(true);
        cbUnchanged->setChecked(true);
        QCOMPARE(w.Rows().size(), all - replacedCount);
        QVERIFY(!w.Rows().contains(replaced));

        // A filter text alone decides, whatever the boxes say; letter case does not matter.
        cbDeleted->setChecked(false);
        cbUnchanged->setChecked(false);
        // All three boxes are off at this point, so any row that shows is due to the text. The
        // spaces around it must be trimmed, or nothing would match.
        w.Find<QLineEdit>("edFilterName")->setText(QStringLiteral("  ") + replaced.toLower() + QStringLiteral(" "));
        QVERIFY(w.Rows().contains(replaced));
        for (const QString& row : w.Rows())
            QVERIFY(row.contains(replaced, Qt::CaseInsensitive));

        // Refiltering keeps the current row while it is shown, and none otherwise.
        w.SelectPictures({png[1]});
        w.Find<QLineEdit>("edFilterName")->setText(replaced.left(2));
        // The first two characters of the name match it as well, so the row survives the new
        // filter. The current row is found again by its picture, whatever its new position in the
        // shorter list.
        QCOMPARE(w.List()->currentIndex().data().toString(), replaced);
        w.Find<QLineEdit>("edFilterName")->setText(QStringLiteral("no such picture"));
        QVERIFY(!w.List()->currentIndex().isValid());
        // The picture filtered away leaves the panels, and its commands go with it.
        QVERIFY(!w.Find<PictureBox>("imOriginal")->HasPicture());
        QVERIFY(!w.Find<PictureBox>("imPreview")->HasPicture());
        QVERIFY(w.Text("lbOrigImageInfo").isEmpty() && w.Text("lbImageInfo").isEmpty());
        for (const char* action : {"acSaveImg", "acReplaceImg", "acDeleteImg", "acRestoreOriginal"})
            QVERIFY2(!w.Action(action)->isEnabled(), action);
        // These commands work on the whole firmware and its edits and need no current picture, so
        // they stay available while the list is empty.
        for (const char* action : {"acMakeVKP", "acSaveProject", "acClearFW"})
            QVERIFY2(w.Action(action)->isEnabled(), action);
        w.Find<QToolButton>("sbClearEdFilter")->click();
        QVERIFY(w.Find<QLineEdit>("edFilterName")->text().isEmpty());
        // With the text gone the boxes decide again. This is the other half of the rule checked
        // above, where the text overruled them.
        QCOMPARE(w.Rows().size(), 0); // every box is unchecked
    }

    void readableNamesInRowsFilterAndExport()
    {
        Window w(names_);
        // Ticking the box without a firmware is remembered and is no error. The names map is built
        // when the firmware is opened, as the next lines check.
        w.Find<QCheckBox>("cbUseNames")->setChecked(true); // no firmware yet: nothing to search
        QVERIFY(!w.Session().NamesMap());
        w.Open(raw_);
        QVERIFY(w.Session().NamesMap());
        QVERIFY(w.Idle());

        // A picture with a readable name: the filter finds it by that name.
        int named = -1;
        // Not every picture need have a readable name, so the first PNG picture that has one is
        // looked for. The -1 left by a fruitless search is caught before it is used as an index.
        for (int i : Pictures(w, TImageKind::ikPng))
            if (!w.Session().ReadableName(w.Session().ImageNameList()[i]).isEmpty()) {
                named = i;
                break;
            }
        QVERIFY(named >= 0);
        const QString name = w.Session().ImageNameList()[named];
        const QString readable = w.Session().ReadableName(name);
        w.Find<QLineEdit>("edFilterName")->setText(readable.toLower());
        QVERIFY(w.Rows().contains(name));
        w.Find<QLineEdit>("edFilterName")->clear();
        {
            // A readable name written in small letters is found by a filter in capitals.
            const QString lower = Path(QStringLiteral("lower.xml"));
            // The copy of the names file differs in one name, now in small letters; its hash is
            // untouched, so the picture still finds it. Together with the filter above, letter
            // case is tried in both directions.
            WriteBytes(lower, ReadBytes(names_).replace("KnownID=\"" + readable.toUtf8() + '"',
                                                        "KnownID=\"" + readable.toLower().toUtf8() + '"'));
            Window small(lower);
            small.Find<QCheckBox>("cbUseNames")->setChecked(true);
            small.Open(raw_);
            QCOMPARE(small.Session().ReadableName(name), readable.toLower());
            small.Find<QLineEdit>("edFilterName")->setText(readable);
            QVERIFY(small.Rows().contains(name));
        }

        // The hint under the mouse is the readable name.
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        // The row is scrolled into view before the mouse moves. For a row outside the viewport
        // visualRect would give a place where there is nothing to point at.
        const QModelIndex row = w.List()->model()->index(w.RowOf(named), 0);
        w.List()->scrollTo(row);
        QTest::mouseMove(w.List()->viewport(), w.List()->visualRect(row).center());
        // A hint comes up after a delay, so the check is repeated until it holds or its time runs
        // out.
        QTRY_COMPARE(QToolTip::text(), readable + QStringLiteral(" (") + name + QStringLiteral(")")); // and the id

        // Export offers the readable name, in the firmware's folder at first; the file is the
        // stored PNG, byte for byte.
        w.SelectPictures({named});
        // The chosen name ends in .txt but the file is written as exported.png: the extension
        // follows the stored picture and not the user's text.
        const QString target = Path(QStringLiteral("exported.txt"));
        w.Run("acSaveImg", target);
        QCOMPARE(w.dialogs->fileRequests.back().fileName,
                 QFileInfo(w.Session().FirmwareFileName()).absoluteDir().filePath(readable));
        const QByteArray png = ReadBytes(Path(QStringLiteral("exported.png")));
        const TfnImage& r = w.Session().OriginalImages()[static_cast<std::size_t>(named)];
        // The size equals that of the entry in the table, which shows that the stored bytes are
        // copied out and not decoded and written anew.
        QCOMPARE(png.size(), r.Size);
        QVERIFY(png.startsWith("\x89PNG"));
        QVERIFY(w.Idle());

        // Writing it again asks first; No leaves the file alone.
        WriteBytes(Path(QStringLiteral("exported.png")), "keep");
        // The scripted answer has to be queued before the command runs, as the question comes up
        // in the middle of it. The short text put into the file beforehand makes any write show at
        // once.
        w.dialogs->answers.push_back(false);
        w.Run("acSaveImg", target);
        QCOMPARE(w.dialogs->questions.back(), QStringLiteral("Rewrite?: File already exists. Rewrite?"));
        QCOMPARE(ReadBytes(Path(QStringLiteral("exported.png"))), QByteArray("keep"));
        QVERIFY(w.Idle());

        // Unchecking releases the names; the export offers the hexadecimal Name again.
        w.Find<QCheckBox>("cbUseNames")->setChecked(false);
        QVERIFY(!w.Session().NamesMap());
        w.Trigger("acSaveImg");
        // No file is queued, so this dialog is cancelled. The proposed name is all that matters
        // here, and it is already recorded by then.
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(name)); // in the folder last chosen
    }

    void makePatchWritesTheVkpAndItsPreview()
    {
        Window w(names_);
        w.Open(raw_);
        // With no edits the command ends with a message and writes nothing. It is tried before the
        // edits are made, and the window has to be idle again after it.
        w.Trigger("acMakeVKP");
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Nothing to write"));
        QVERIFY(w.Idle());

        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        Edit(w, png[0], png[1]);
        // The extension given is replaced here too: patch.txt leads to patch.vkp, and the picture
        // of the changes goes beside it as patch_preview.png.
        w.Run("acMakeVKP", Path(QStringLiteral("patch.txt")));
        // In the firmware's folder, named after it.
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(QStringLiteral("demo_MAIN.vkp")));
        const QByteArray vkp = ReadBytes(Path(QStringLiteral("patch.vkp")));
        // The first line of the patch is the part of the firmware's file name before _MAIN, here
        // "demo".
        QVERIFY(vkp.startsWith(";demo\r\n")); // the version from the file name demo_MAIN.raw
        QVERIFY(vkp.contains("\r\n+44140000\r\n"));
        QVERIFY(ReadBytes(Path(QStringLiteral("patch_preview.png"))).startsWith("\x89PNG"));
        QVERIFY(w.Idle());
        QVERIFY(w.Find<QPlainTextEdit>("meLog")->toPlainText().contains(QStringLiteral("Patch verified")));
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Patch written and verified: patch.vkp"));

        // The restore patch proposes its own name, a patch the firmware's, in the folder chosen last.
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        // The restore command is a button and not an action, so its file is queued by hand and the
        // button clicked, where Run does both for an action.
        w.dialogs->files.push_back(Path(QStringLiteral("restore.vkp")));
        w.Find<QToolButton>("btRestoreGraphicsVKP")->click();
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(QStringLiteral("restore_demo")));
        // Both patches open with the same version line. The second line is what marks this one as
        // the way back to the original graphics.
        QVERIFY(ReadBytes(Path(QStringLiteral("restore.vkp"))).startsWith(";demo\r\n;restore original graphics"));
        // The restore patch has just had a proposal of its own. The dialog is cancelled this time,
        // and its proposal shows that the other command's name was not carried over.
        w.Trigger("acMakeVKP");
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(QStringLiteral("demo_MAIN.vkp")));
        QVERIFY(w.Idle());
    }

    // A patch that fails its check is not written: the file of that name stays as it was.
    void aPatchThatFailsItsCheckLeavesTheOlderFile()
    {
        Window w(names_);
        w.Open(raw_);
        // Two packed pictures with entries of their own.
        std::vector<int> alone;
        // A picture counts as alone when its original offset occurs once in the table, which is
        // the picture itself. Pictures that share an entry would be changed together, and the
        // contradiction made below would no longer concern just one of them.
        const TimArray& originals = w.Session().OriginalImages();
        for (int p : Pictures(w, TImageKind::ikPacked))
            if (std::count_if(originals.begin(), originals.end(),
                              [&](const TfnImage& q) { return q.OrigOffset == originals[std::size_t(p)].OrigOffset; })
                == 1)
                alone.push_back(p);
        QVERIFY(alone.size() >= 2);
        w.Session().DeleteImages({{0, alone[0]}, {1, alone[1]}}, 2);
        // A deleted picture that claims to show another picture.
        PngPicture other = PngPicture::Blank(kColorTypeRgba, 1, 1);
        // One pixel, the same size as the picture of a deleted entry, so that what differs is the
        // colour and not the measurements.
        other.SetPixel(0, 0, 0x4488CC);
        // The edit state is changed directly, as the commands would not make such a contradiction.
        // The picture keeps its mark as deleted, but its new data becomes a header of 12 zero
        // bytes and the packed other picture. The decoded picture is dropped so that it cannot
        // stand in for the new bytes.
        glyphsmith::test::ForgeEdits(w.Session(), [&](EditState& edits) {
            TfnImage& contradictory = edits.WorkingImages[static_cast<std::size_t>(alone[1])];
            contradictory.NewData = QByteArray(12, '\0') + PackPicture(other);
            contradictory.Picture.reset();
        });
        const QString target = Path(QStringLiteral("failing.vkp"));
        // The file has to exist before the command runs: its unchanged content afterwards shows
        // that the check comes before the first write to the target.
        WriteBytes(target, "older patch");
        w.Run("acMakeVKP", target);
        QCOMPARE(ReadBytes(target), QByteArray("older patch"));
        QVERIFY(!QFile::exists(Path(QStringLiteral("failing_preview.png"))));
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Patch verification failed"));
        QVERIFY(w.dialogs->messages.back().text.endsWith(QStringLiteral("Nothing was written.")));
        QVERIFY(w.Text("sbStatusPanel0") != QStringLiteral("Patch written and verified: failing.vkp"));
        QVERIFY(w.Idle());
    }

    void projectSavesAndLoadsTheEdits()
    {
        const QString project = Path(QStringLiteral("work.imt"));
        // The folder is shared by all tests of the program. With any older file gone, the one
        // found later was written by this test.
        QFile::remove(project);
        // The indices outlive the first window because they are needed for the second one. They
        // mean the same pictures there, since the project opens the same firmware.
        std::vector<int> png;
        {
            Window w(names_);
            w.Open(raw_);
            png = Pictures(w, TImageKind::ikPng);
            Edit(w, png[0], png[1]);
            // The name is given without an extension and the file appears as work.imt, the name
            // that is checked and loaded below.
            w.Run("acSaveProject", Path(QStringLiteral("work")));
            QVERIFY(QFile::exists(project));
            QVERIFY(w.Idle());

            // Into the same window after "Restore RAW".
            w.Trigger("acClearFW");
            // The edits were cleared just before, so the two states checked next can come from
            // nowhere but the file.
            w.Run("acLoadProject", project);
            QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[0])).Deleted());
            QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[1])).Changed());
            QCOMPARE(w.List()->currentIndex().row(), 0);
            QVERIFY(w.Text("lbFreeBlocks").startsWith(QStringLiteral("Free space: ")));
            QVERIFY(w.Idle());

            // Saving over it asks first.
            w.dialogs->answers.push_back(false);
            w.Run("acSaveProject", project);
            QCOMPARE(w.dialogs->questions.back(), QStringLiteral("Rewrite?: File already exists. Rewrite?"));
        }
        // Into a window with no firmware open: the project opens its firmware.
        Window fresh(names_);
        // The first window is gone by now. What this one shows comes from the project file: the
        // firmware to open and the edits to put on it.
        fresh.Run("acLoadProject", project);
        QCOMPARE(fresh.Rows().size(), int(Demo().pictures.size()));
        QVERIFY(fresh.Session().WorkingImages().at(static_cast<std::size_t>(png[1])).Changed());
        QVERIFY(fresh.Action("acMakeVKP")->isEnabled());
        QVERIFY(fresh.Idle());
    }

    void badFilesLeaveAUsableWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The smallest file that gets as far as the version check: the two mark bytes at the
        // start, the version number 3 in the fourth byte, zeros elsewhere. The casts are needed
        // because both marks lie above 127, the largest value of a signed char.
        QByteArray babe(2048, '\0');
        babe[0] = char(0xBA);
        babe[1] = char(0xBE);
        babe[3] = 3;
        QTest::newRow("empty file") << QStringLiteral("empty.raw") << QByteArray()
                                    << QStringLiteral("Failed to open RAW file");
        // The two files of x bytes fail at different places. The .raw one is searched for its
        // picture table, while the .mbn one is turned away earlier, at its header.
        QTest::newRow("no image table") << QStringLiteral("plain.raw") << QByteArray(4096, 'x')
                                        << QStringLiteral("No image table found");
        QTest::newRow("not a BABE file") << QStringLiteral("damaged.mbn") << QByteArray(2048, 'x')
                                         << QStringLiteral("It's not a BABE file or it is corrupted, cannot open!");
        QTest::newRow("BABE version 3") << QStringLiteral("old.mbn") << babe
                                        << QStringLiteral("Not supported BABE version: 3");
    }
    void badFilesLeaveAUsableWindow()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Window w(names_);
        w.Open(raw_);
        // The rows are noted before the bad file is opened. A window that cleared its list first
        // and read the file afterwards would fail the comparison below.
        const QStringList rows = w.Rows();
        w.Open(WriteBytes(Path(name), bytes));
        // Only the start of the message is compared, so details may follow it; on failure the
        // whole message is printed.
        QVERIFY2(w.dialogs->LastMessage().startsWith(message), qPrintable(w.dialogs->LastMessage()));
        // The firmware open before stays on show, as it was: pictures, counts, table data, title.
        QCOMPARE(w.Rows(), rows);
        QVERIFY(w.Find<PictureBox>("imOriginal")->HasPicture());
        QCOMPARE(w.Text("lbFilteredImages"), QStringLiteral("Images shown: %1").arg(Demo().pictures.size()));
        QVERIFY(w.Text("sbStatusPanel1").contains(QString::number(Demo().pictures.size())));
        QVERIFY(w.Text("lbData").startsWith(QStringLiteral("table start: ")));
        QCOMPARE(w.main->windowTitle(), ProgramTitle() + QStringLiteral(" - demo_MAIN.raw"));
        QVERIFY(w.Idle());
        QCOMPARE(w.Action("acOpen")->toolTip(), QStringLiteral("Open RAW file (Ctrl+O)"));
        QVERIFY(w.Action("acMakeVKP")->isEnabled());

        // Into an empty window: nothing opens, and the window goes on working.
        Window fresh(names_);
        // The bad file is still in the folder from the first half, so its path is enough here.
        fresh.Open(Path(name));
        QCOMPARE(fresh.Rows().size(), 0);
        QVERIFY(!fresh.Action("acSaveImg")->isEnabled());
        QVERIFY(!fresh.Action("acMakeVKP")->isEnabled());
        QCOMPARE(fresh.main->windowTitle(), ProgramTitle());
        QVERIFY(fresh.Idle());
        // The same window opens a good file after the failure, which shows that nothing of the
        // failed attempt blocks the next command.
        fresh.Open(raw_);
        QCOMPARE(fresh.Rows().size(), int(Demo().pictures.size()));
    }

    void failedCommandShowsItsErrorAndEndsTheBusyState()
    {
        Window w(names_);
        w.Open(raw_);
        w.SelectPictures({Pictures(w, TImageKind::ikPng).front()});
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("not-a-picture.png")), "not a picture"));
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Error);
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Error"));
        QVERIFY(w.Idle());
        QVERIFY(!w.Session().IsChanged(Pictures(w, TImageKind::ikPng).front()));
    }

    // Every failure that stops a command reaches the user in one form, whatever its kind.
    void failuresAreShownInTheirOwnWords_data()
    {
        // Each row carries a function that throws, so one test body covers every kind of failure.
        QTest::addColumn<std::function<void()>>("work");
        QTest::addColumn<QString>("shown");
        // The first letter lies outside ASCII: it shows that the message arrives whole and is not
        // squeezed through a narrower encoding on its way.
        QTest::newRow("the program's error")
            << std::function<void()>([] { throw GlyphError(QStringLiteral("Ä bad file")); })
            << QStringLiteral("Ä bad file");
        QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); }) << OutOfMemoryText();
        // The expected text is made with FailureText from an equal exception, so this row checks
        // that FailureOf passes such an exception on to the same wording, whatever the wording is.
        QTest::newRow("any other") << std::function<void()>([] { throw std::invalid_argument("stoi"); })
                                   << FailureText(std::make_exception_ptr(std::invalid_argument("stoi")));
        // Work that ends normally gives no text at all. value_or turns that into an empty string,
        // which lets this row share the comparison with the others.
        QTest::newRow("none") << std::function<void()>([] {}) << QString();
    }
    void failuresAreShownInTheirOwnWords()
    {
        QFETCH(std::function<void()>, work);
        QFETCH(QString, shown);
        QCOMPARE(FailureOf(work).value_or(QString()), shown);
    }

    void linkAndAddressToolsWriteTheLog()
    {
        Window w(names_);
        w.Open(raw_);
        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        w.SelectPictures({png[0]});
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        w.Find<QToolButton>("btShowImageAddress")->click();
        const TfnImage& r = w.Session().OriginalImages()[static_cast<std::size_t>(png[0])];
        QVERIFY(w.Find<QPlainTextEdit>("meLog")->toPlainText().endsWith(
            QStringLiteral("Image %1: offset=%2; length=%3 bytes").arg(r.Name, Hex6(r.Offset)).arg(r.Size)));

        // Link to the entry of another picture, typed as its panel shows it: the row turns
        // replaced, and the log says how the number was read.
        const TfnImage& target = w.Session().OriginalImages()[static_cast<std::size_t>(png[1])];
        // Picture 1 is selected just to read its address from the panel; the selection goes back
        // to picture 0, the one to be linked, before the command runs.
        w.SelectPictures({png[1]});
        const QRegularExpressionMatch shown
            = QRegularExpression(QStringLiteral("Image address: ([0-9A-F]{8}) \\(offset ([0-9A-F]{6})\\)$"))
                  .match(w.Text("lbOrigImageInfo"));
        QVERIFY2(shown.hasMatch(), qPrintable(w.Text("lbOrigImageInfo")));
        QCOMPARE(shown.captured(2), Hex6(target.Offset));
        w.SelectPictures({png[0]});
        // Each way of writing it must lead to the same entry. The restore at the start of each
        // round takes back the link made in the round before, so the second one cannot pass on the
        // first one's result.
        for (const QString& typed : {shown.captured(1), shown.captured(2)}) {
            w.Action("acRestoreOriginal")->trigger();
            w.dialogs->inputs.push_back(typed);
            w.Find<QToolButton>("btLinkImg")->click();
            QCOMPARE(w.Session().WorkingImages().at(static_cast<std::size_t>(png[0])).Offset, target.Offset);
            QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Image type: PNG")));
        }
        const QStringList log = w.Find<QPlainTextEdit>("meLog")->toPlainText().split(QLatin1Char('\n'));
        // The eight digits were read as a position and turned into an offset. In the next check
        // the six digits were read as an offset and turned into a phone address. The log thus
        // tells the user which reading was chosen.
        QVERIFY(log.contains(QStringLiteral("Link image %1: %2 is a position in the firmware file: picture offset %3")
                                 .arg(r.Name, shown.captured(1), shown.captured(2))));
        QVERIFY(log.contains(
            QStringLiteral("Link image %1: %2 is an offset from the picture base: phone address %3")
                .arg(r.Name, shown.captured(2), w.Session().Layout().AddressOf(PictureOffset{target.Offset}).Text())));

        // A text that is no number is the command's error, shown in the error box.
        w.dialogs->inputs.push_back(QStringLiteral("xyz"));
        w.Find<QToolButton>("btLinkImg")->click();
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Error);
        QVERIFY(w.Idle());

        w.Find<QToolButton>("ToolButton2")->click();
        // The button adds a line of 54 dashes to the log. Only the end of the text is compared, as
        // the entries of the earlier steps are still there.
        QVERIFY(w.Find<QPlainTextEdit>("meLog")->toPlainText().endsWith(QString(54, QLatin1Char('-'))));
        w.Action("acClearLog")->trigger();
        QVERIFY(w.Find<QPlainTextEdit>("meLog")->toPlainText().isEmpty());
    }

    void noSecondCommandStartsInsideARunningOne()
    {
        Window w(names_);
        w.main->show();
        w.Open(raw_);
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        // While the link command waits for its address, the user tries other commands.
        bool closed = true;
        // This runs while the link command is still waiting for its answer, the moment when events
        // are handled and a user could reach other controls. A file is queued so that an open
        // command that did start would find one and be noticed.
        w.dialogs->whileInputShown = [&] {
            w.dialogs->files.push_back(raw_);
            w.Trigger("acOpen");
            w.Trigger("acClearFW");
            w.Find<QCheckBox>("cbUseNames")->setChecked(true);
            closed = w.main->close();
        };
        w.Find<QToolButton>("btLinkImg")->click();
        QVERIFY(!closed);
        // The one request is that of w.Open at the start. The check box has to spring back as
        // well: left ticked, it would promise names that were not loaded.
        QCOMPARE(w.dialogs->fileRequests.size(), std::size_t(1)); // no open dialog came up
        QVERIFY(!w.Find<QCheckBox>("cbUseNames")->isChecked());
        QVERIFY(!w.Session().NamesMap());
        QVERIFY(w.main->isVisible());
        QVERIFY(w.Idle());
    }

    void opensTheLargeFirmwareDecodingOnlyPaintedRows()
    {
        // 3000 pictures in 64 MiB are far more than a window can show at once, so decoding
        // everything would stand out clearly from decoding the visible rows.
        const demo::DemoFirmware big
            = demo::BuildDemoFirmware({.pictureCount = 3000, .firmwareSize = 64 * 1024 * 1024});
        const QString file = WriteBytes(Path(QStringLiteral("big_MAIN.raw")), big.raw);
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(file);
        QCoreApplication::processEvents();
        // repaint() paints at once and not at the next round of events, so the count that follows
        // includes the rows just drawn.
        w.List()->viewport()->repaint();

        // A picture in the table holds its decoded form only after it was needed, so counting
        // these tells how much work was done so far.
        const auto decoded = [&w] {
            int count = 0;
            for (const TfnImage& r : w.Session().OriginalImages())
                count += r.Picture ? 1 : 0;
            return count;
        };
        const int rowHeight = w.List()->visualRect(w.List()->model()->index(0, 0)).height();
        // The extra row stands for one that is partly seen at the bottom. With rows of 40 in a
        // viewport of 410, 410 / 40 + 1 = 11 rows are painted.
        const int visible = w.List()->viewport()->height() / rowHeight + 1;
        QVERIFY(decoded() > 0);
        QVERIFY2(decoded() <= visible + 1, qPrintable(QString::number(decoded()))); // the rows and the current picture
        // The next page decodes the next rows only.
        const int before = decoded();
        // Row 2 * visible lies past the first page, so the two pages share no row and every
        // picture decoded now is a new one. The limit below is the size of one page with one row
        // to spare.
        w.List()->scrollTo(w.List()->model()->index(2 * visible, 0), QAbstractItemView::PositionAtTop);
        w.List()->viewport()->repaint();
        QVERIFY(decoded() > before);
        QVERIFY(decoded() <= before + visible + 1);
        // The folder lasts until the test program ends; this large file need not.
        QFile::remove(file);
    }

    void undecodablePictureIsLoggedOnce()
    {
        // A packed entry whose data is no zlib stream.
        QByteArray raw = Demo().raw;
        const int broken = glyphsmith::test::FirstDemoPicture(Demo(), TImageKind::ikPacked);
        // The place of the data is the picture base, the picture's offset and the 12 bytes of the
        // entry's header added together. The header and the table stay as they are, so the
        // firmware still opens and the failure comes when the picture is decoded.
        const qsizetype data = Demo().picBase + Demo().pictures[static_cast<std::size_t>(broken)].offset + 12;
        // A zlib stream names its method in the low four bits of its first byte, and that must be
        // 8. 0xFF gives 15, so the decoder refuses the data at once.
        for (int k = 0; k < 8; ++k)
            raw[data + k] = char(0xFF);
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(WriteBytes(Path(QStringLiteral("broken_MAIN.raw")), raw));
        w.SelectPictures({broken});
        w.List()->scrollTo(w.List()->currentIndex());
        // The panel and the row both want the picture, and each repaint asks for it again. The
        // single line counted below shows that the failure is remembered and not reported at each
        // attempt.
        for (int k = 0; k < 3; ++k)
            w.List()->viewport()->repaint();
        const QString name = w.Session().ImageNameList()[broken];
        QCOMPARE(w.Find<QPlainTextEdit>("meLog")->toPlainText().count(QStringLiteral("Image %1: ").arg(name)), 1);
        QVERIFY(!w.Find<PictureBox>("imOriginal")->HasPicture());
        QVERIFY(w.Idle());
    }

    void layoutControlsFollowTheirBoxes()
    {
        Window w(names_);
        w.Open(raw_);
        // Expert mode: the log, the developer tools and the VKP option.
        for (bool expert : {true, false}) {
            // The box is first ticked and then cleared, so showing and hiding are both seen.
            // isVisibleTo is used because the window itself is not on screen yet.
            w.Find<QCheckBox>("cbExpertMode")->setChecked(expert);
            QCOMPARE(w.Find<QWidget>("pnLog")->isVisibleTo(w.main.get()), expert);
            QCOMPARE(w.Find<QWidget>("pnDevControls")->isVisibleTo(w.main.get()), expert);
            QCOMPARE(w.Find<QCheckBox>("cbAllGraphicsInVKP")->isVisibleTo(w.main.get()), expert);
            QCOMPARE(w.Session().Options.ExpertMode, expert);
        }
        // The filter panel toggle.
        auto* toggle = w.Find<QToolButton>("sbHideFilter");
        // The caption is remembered and not spelled out: it has to change when the panel is hidden
        // and come back exactly when it is shown.
        const QString shownCaption = toggle->text();
        toggle->click();
        QVERIFY(!w.Find<QWidget>("pnFilter")->isVisibleTo(w.main.get()));
        QVERIFY(toggle->text() != shownCaption);
        toggle->click();
        QVERIFY(w.Find<QWidget>("pnFilter")->isVisibleTo(w.main.get()));
        QCOMPARE(toggle->text(), shownCaption);
        // Row height, never below the height of the rows' text.
        w.main->show();
        // The window is shown by now, as the rows get their places from the layout. 64 is taken as
        // it is, while 0 is raised to the height of the font, and the rows follow the corrected
        // number.
        auto* height = w.Find<QSpinBox>("seThumbHeight");
        height->setValue(64);
        QCOMPARE(w.List()->visualRect(w.List()->model()->index(0, 0)).height(), 64);
        height->setValue(0);
        QCOMPARE(height->value(), w.List()->fontMetrics().height());
        QCOMPARE(w.List()->visualRect(w.List()->model()->index(0, 0)).height(), height->value());
        // Options the commands read.
        w.Find<QCheckBox>("cbAllGraphicsInVKP")->setChecked(true);
        QVERIFY(w.Session().Options.AllGraphicsInVkp);
        // This option is on in the program's first run (storedOptionsAndSizesSurviveARestart), but
        // the test window switches it off, so it is off here though nothing in this test touched
        // it.
        QVERIFY(!w.Session().Options.FixColors);
    }

    void developerChordShowsTheRawDataButtons()
    {
        Window w(names_);
        w.main->show();
        // Keyboard input goes to the active window, so the test waits for that before it sends the
        // chord.
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        QVERIFY(!w.Find<QToolButton>("btSaveOrig")->isVisibleTo(w.main.get()));
        QTest::keyClick(w.main.get(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        for (const char* name : {"btSaveOrig", "btOpenOrig", "btSaveRepl", "btOpenRepl"})
            QVERIFY2(w.Find<QToolButton>(name)->isVisibleTo(w.main.get()), name);
        // The panel that holds these tools comes up with them, although expert mode was not
        // ticked.
        QVERIFY(w.Find<QWidget>("pnDevControls")->isVisibleTo(w.main.get()));
    }

    void waitWindowRefusesToCloseAndAboutCentresItself()
    {
        Window w(names_);
        w.main->show();
        w.main->move(300, 200);
        // The busy state is started directly, without a command, so the wait window can be looked
        // at for as long as the checks take.
        w.main->BeginProcessing();
        auto* wait = w.main->findChild<TfmWait*>();
        QVERIFY(wait->isVisible());
        // close() gives false when the window turned the request down. The second look at
        // isVisible makes sure that it did not vanish all the same.
        QVERIFY(!wait->close());
        QVERIFY(wait->isVisible());
        // A tool window with no frame for buttons to minimise, maximise or close it, showing
        // the command's progress under its own caption.
        QVERIFY(wait->windowFlags().testFlag(Qt::Tool));
        QVERIFY(wait->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(wait->findChild<QLabel*>(QStringLiteral("lbWaitCaption"))->text(), QStringLiteral("Wait..."));
        w.main->SetProgress(40);
        QCOMPARE(wait->findChild<QProgressBar*>(QStringLiteral("pbWait"))->value(), 40);
        w.main->EndProcessing();
        QVERIFY(w.Idle());

        // The about window is closed by its own button too.
        auto* about = w.main->findChild<QDialog*>(QStringLiteral("fmAbout"));
        QPoint shownAt;
        QString site;
        // The about window holds the command until it is closed, so the look at it has to be
        // arranged beforehand. The timer fires once the window handles events, notes what it sees
        // and presses Close; without that press the test would not go on. The values are compared
        // after the command, since a failed check in here would leave just this function.
        QTimer::singleShot(0, about, [&] {
            shownAt = about->pos();
            site = about->findChild<QLabel*>(QStringLiteral("lbAbout"))->text();
            QTest::mouseClick(
                about->findChild<QDialogButtonBox*>(QStringLiteral("bbAboutClose"))->button(QDialogButtonBox::Close),
                Qt::LeftButton);
        });
        w.Trigger("acAbout");
        QVERIFY(!about->isVisible());
        const QRect main = w.main->frameGeometry();
        // Each half is divided on its own and rounds down, so the expected place uses the same
        // three divisions. One division of the difference could be a pixel off.
        QCOMPARE(shownAt, QPoint(main.left() + main.width() / 2 - about->width() / 2,
                                 main.top() + main.height() / 2 - about->height() / 2));
        // Errors go to the project's site, as no contact address is set.
        QVERIFY2(site.contains(QLatin1String("href=\"https://")) && !site.contains(QLatin1String("example.org")),
                 qPrintable(site));
    }

    void languagesComeFromTheCatalogueFolderAndAreStored_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("written");
        // The folders are given out of order on purpose: the box must list them as en, hu, uk. The
        // positions in the column "selected" refer to that sorted list.
        const QStringList three{QStringLiteral("uk"), QStringLiteral("en"), QStringLiteral("hu")};
        const QStringList names{QStringLiteral("English"), QStringLiteral("Magyar"), QStringLiteral("Українська")};
        // An invalid value stands for a setting that was never written; the test then stores
        // nothing, and English is chosen.
        QTest::newRow("first run") << three << QVariant() << names << 0 << QStringLiteral("en");
        QTest::newRow("stored in upper case")
            << three << QVariant(QStringLiteral("UK")) << names << 2 << QStringLiteral("uk");
        // A language that was stored but has no folder any more falls back to English, and English
        // is what is written when the window closes.
        QTest::newRow("stored without a folder")
            << three << QVariant(QStringLiteral("de")) << names << 0 << QStringLiteral("en");
        // The order is by code and not by name: EN, hu, xx gives an empty name, Magyar and another
        // empty name. EN in capitals is not in the name table, so it stays nameless, and xx at
        // position 2 can still be chosen.
        QTest::newRow("codes the name table does not know")
            << QStringList{QStringLiteral("xx"), QStringLiteral("EN"), QStringLiteral("hu")}
            << QVariant(QStringLiteral("xx")) << QStringList{QString(), QStringLiteral("Magyar"), QString()} << 2
            << QStringLiteral("xx");
        // The catalogue folder does not even exist in this row. The box is empty, its index is -1,
        // and the stored hu gives way to en.
        QTest::newRow("no languages") << QStringList() << QVariant(QStringLiteral("hu")) << QStringList() << -1
                                      << QStringLiteral("en");
    }
    void languagesComeFromTheCatalogueFolderAndAreStored()
    {
        QFETCH(QStringList, folders);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, names);
        QFETCH(int, selected);
        QFETCH(QString, written);
        QTemporaryDir dir;
        // The folder and the stored language have to be in place before the window is built, as it
        // fills the box and makes its choice then.
        SetCatalogFolder(CatalogueFolder(dir, folders));
        if (stored.isValid())
            Store(QStringLiteral("Language"), stored);
        Window w(names_);
        auto* languages = w.Find<QComboBox>("cbLanguage");
        QStringList shown;
        for (int k = 0; k < languages->count(); ++k)
            shown.append(languages->itemText(k));
        QCOMPARE(shown, names);
        QCOMPARE(languages->currentIndex(), selected);
        QCOMPARE(SelectedLanguage(), written);

        // Closing is what writes the settings, so the stored value is read after it. The column
        // "written" serves both checks: the language in use and the one that was kept.
        QVERIFY(w.main->close());
        QCOMPARE(Stored(QStringLiteral("Language")).toString(), written);
        QCOMPARE(Stored(QStringLiteral("Version")).toInt(), 203);
    }

    void languageChangeTranslatesEveryTextAtOnce()
    {
        // Every msgid of the program, translated as itself behind a mark.
#ifdef Q_OS_WIN
        QSKIP(
            "msgfmt, which compiles the test's catalogues, is a tool of the build machine; the window's texts in "
            "the shipped languages are checked by the other tests");
#endif
        // The mark goes in front of every translation, so a text shown without it did not come
        // from the catalogue.
        const QString mark = QStringLiteral("\u00BB");
        QTemporaryDir dir;
        // English gets an empty folder and shows the program's own texts. The Hungarian acnt
        // catalogue serves the toolkit: "&Yes" is checked in a message box at the end, and "Close"
        // carries the mark because the about window's button is among the texts searched below.
        const QString folder = CatalogueFolder(
            dir, {QStringLiteral("en"), QStringLiteral("hu")},
            {{QStringLiteral("hu"),
              {{QStringLiteral("acnt"),
                "msgid \"&Yes\"\nmsgstr \"&Igen\"\n\nmsgid \"Close\"\nmsgstr \"\u00BBBez\u00E1r\u00E1s\"\n"}}}});
        // msgen copies each msgid into its translation, sed puts a real character set in place of
        // the template's placeholder, msgfilter sets the mark before each line but leaves the
        // header alone, and msgfmt compiles the result. UTF-8 has to be declared before the mark
        // comes in, as the mark is not ASCII.
        QVERIFY(Shell(
            QStringLiteral("msgen '%1/locale/default.pot' | sed -e 's/charset=CHARSET/charset=UTF-8/' "
                           "| msgfilter --keep-header sed -e 's/^/%2/' | msgfmt -o '%3/hu/LC_MESSAGES/default.mo' -")
                .arg(QStringLiteral(GLYPHSMITH_SOURCE_DIR), mark, folder)));
        SetCatalogFolder(folder);

        Window w(names_);
        w.main->show();
        w.Open(raw_);
        w.SelectPictures({Pictures(w, TImageKind::ikPng).front()});
        // The deletion fills the panel of the edited picture and the line of free space, so their
        // texts are there to be checked too. It also leaves an edit that the later open command
        // has to ask about.
        w.Trigger("acDeleteImg");
        auto* wait = w.main->findChild<TfmWait*>();
        auto* about = w.main->findChild<QDialog*>(QStringLiteral("fmAbout"));
        Choose(w.Find<QComboBox>("cbLanguage"), 1);

        // Every caption, hint, label, group title, action and status text the three windows
        // show; the product name in the title and the language names stay.
        QStringList untranslated;
        // Faults are collected and not reported one at a time, so a failure lists every text at
        // once. The mark is looked for anywhere in the text, as some texts start with spaces or
        // with words put together from parts.
        const auto check = [&](const QObject* o, const QString& what, const QString& text) {
            if (!text.trimmed().isEmpty() && !text.contains(mark))
                untranslated.append(o->objectName() + QLatin1Char('.') + what + QStringLiteral(": ") + text);
        };
        // The button that folds the filter shows an arrow, which is no word to translate. A button
        // without text passes the same test, since every string contains the empty one.
        const QString arrows = QStringLiteral("\u25B2\u25BC");
        for (QObject* window :
             {static_cast<QObject*>(w.main.get()), static_cast<QObject*>(wait), static_cast<QObject*>(about)}) {
            QList<QObject*> objects = window->findChildren<QObject*>();
            // findChildren gives what lies inside a window but not the window, whose own hint and
            // title count as well.
            objects.append(window);
            for (const QObject* o : objects) {
                // Names that start with qt_ belong to the toolkit's inner widgets. The language
                // box lists each language by its own name, whatever language is chosen.
                if (o->objectName().startsWith(QLatin1String("qt_")) || o->objectName() == QLatin1String("cbLanguage"))
                    continue;
                if (const auto* label = qobject_cast<const QLabel*>(o))
                    check(o, QStringLiteral("text"), label->text());
                else if (const auto* button = qobject_cast<const QAbstractButton*>(o);
                         button && !arrows.contains(button->text()))
                    check(o, QStringLiteral("text"), button->text());
                else if (const auto* group = qobject_cast<const QGroupBox*>(o))
                    check(o, QStringLiteral("title"), group->title());
                else if (const auto* action = qobject_cast<const QAction*>(o)) {
                    check(o, QStringLiteral("text"), action->text());
                    check(o, QStringLiteral("hint"), action->toolTip());
                }
                // This is a separate condition and not another branch: a label or a button has
                // been checked for its text already, but as a widget it may have a hint too.
                if (const auto* widget = qobject_cast<const QWidget*>(o)) {
                    check(o, QStringLiteral("hint"), widget->toolTip());
                    if (widget != w.main.get() && widget->isWindow())
                        check(o, QStringLiteral("title"), widget->windowTitle());
                }
            }
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
        QCOMPARE(w.main->windowTitle(), ProgramTitle() + QStringLiteral(" - demo_MAIN.raw"));
        QVERIFY(w.Find<QComboBox>("cbSkins")->itemText(0).startsWith(mark));
        QVERIFY(about->findChild<QListWidget*>(QStringLiteral("lbThanks"))->item(0)->text().contains(mark));

        // The core's messages, and the toolkit's buttons from the toolkit's catalogue.
        w.dialogs->choices.push_back(Answer::No); // the deletion is not kept
        // The file holds no picture table, so the error comes from the core and not from the
        // window's code. It shows that the core's messages go through the same catalogue.
        w.Open(WriteBytes(Path(QStringLiteral("plain.raw")), QByteArray(4096, 'x')));
        QVERIFY2(w.dialogs->LastMessage().startsWith(mark + QStringLiteral("No image table found")),
                 qPrintable(w.dialogs->LastMessage()));
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        // The box is never shown; its button has its text from the moment it is made. There is no
        // mark in the expected text because the toolkit's entry was written without one.
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Igen"));

        // And back to English.
        Choose(w.Find<QComboBox>("cbLanguage"), 0);
        QCOMPARE(w.Action("acOpen")->toolTip(), QStringLiteral("Open RAW file (Ctrl+O)"));
        QCOMPARE(w.Find<QGroupBox>("gbOriginal")->title(), QStringLiteral("Original image"));
        QCOMPARE(w.Find<QComboBox>("cbSkins")->itemText(0), QStringLiteral("No skin"));
        QCOMPARE(wait->windowTitle(), QStringLiteral("Wait..."));
        // This text was set while Hungarian was chosen and appears in English now, so the window
        // translates the status again when the language changes and does not keep the finished
        // text.
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Not opened: plain.raw"));
    }

    void skinsSwitchAtOnceKeepTheirChoiceAndSurviveARestart()
    {
        {
            Window w(names_);
            auto* skins = w.Find<QComboBox>("cbSkins");
            auto* manager = w.main->findChild<SkinManager*>(QStringLiteral("sSkinManager1"));
            QCOMPARE(skins->itemText(0), QStringLiteral("No skin"));
            QCOMPARE(skins->itemText(1), QStringLiteral("BlueGauze"));
            // findText gives -1 for a missing item. Greater than 1 therefore asks for two things:
            // the skin is there, and it comes after "No skin" and the built-in one.
            for (const char* shipped : {"NEUTRAL3", "Sand", "Graphite"})
                QVERIFY2(skins->findText(QLatin1String(shipped)) > 1, shipped);
            // First run: the built-in skin.
            QCOMPARE(skins->currentText(), QStringLiteral("BlueGauze"));
            QVERIFY(!w.main->styleSheet().isEmpty());

            // NEUTRAL3 draws panels and tool bars in its own section; thin bars keep theirs.
            const auto section
                = [&w](const char* name) { return w.Find<QWidget>(name)->property("skinSection").toString(); };
            // The section is looked up again after each choice. The two panels change theirs with
            // the skin, ICOLINE here and PANEL or TOOLBAR in Sand, which shows that the skin
            // decides and not the control alone.
            Choose(skins, skins->findText(QStringLiteral("NEUTRAL3")));
            QCOMPARE(manager->SkinName(), QStringLiteral("NEUTRAL3"));
            QCOMPARE(section("pnTop"), QStringLiteral("ICOLINE"));
            QCOMPARE(section("pnDevControls"), QStringLiteral("ICOLINE"));
            QCOMPARE(section("pnTopLine"), QStringLiteral("BARPANEL"));
            const QString neutral = w.main->styleSheet();
            Choose(skins, skins->findText(QStringLiteral("Sand")));
            QCOMPARE(section("pnTop"), QStringLiteral("PANEL"));
            QCOMPARE(section("pnDevControls"), QStringLiteral("TOOLBAR"));
            // The style sheet kept from the skin before is the measure here: the change has to
            // take effect at once, without a new window.
            QVERIFY(w.main->styleSheet() != neutral);
            // The controls take the palette of the skin now shown, not of the first one.
            QVERIFY(w.main->palette().color(QPalette::Window) != QApplication::palette().color(QPalette::Window));
            for (const char* inside : {"sPanel3", "lbFilteredImages", "gbOriginal"})
                QVERIFY2(w.Find<QWidget>(inside)->palette().color(QPalette::WindowText)
                             == w.main->palette().color(QPalette::WindowText),
                         inside);
            QCOMPARE(w.Find<QWidget>("sPanel3")->palette().color(QPalette::Window),
                     w.main->palette().color(QPalette::Window));

            // Every skin keeps the check boxes of the top bar readable.
            for (int k = 0; k < skins->count(); ++k) {
                Choose(skins, k);
                // The palette is copied after the skin is chosen. Lightness runs from 0 to 255, so
                // a difference above 100 keeps the tick and its box well apart.
                const QPalette box = w.Find<QCheckBox>("cbExpertMode")->palette();
                QVERIFY2(qAbs(box.color(QPalette::Base).lightness() - box.color(QPalette::Text).lightness()) > 100,
                         qPrintable(skins->itemText(k)));
            }
            Choose(skins, skins->findText(QStringLiteral("Sand")));

            // A language change translates item 0 and keeps the skin chosen.
            const int sand = skins->currentIndex();
            // The languages stand in the box in the order of their codes, so a code's position in
            // that list is its item number.
            Choose(w.Find<QComboBox>("cbLanguage"), static_cast<int>(LanguageCodes().indexOf(QStringLiteral("hu"))));
            QVERIFY(skins->itemText(0) != QStringLiteral("No skin"));
            // Item 0 is the one entry that is translated, and renaming it must not move the choice
            // to another item.
            QCOMPARE(skins->itemText(0), Tr("No skin"));
            QCOMPARE(skins->currentIndex(), sand);

            // No skin: the platform's own look.
            Choose(skins, 0);
            // "No skin" has to take everything back: the manager is off, the style sheet is empty
            // and the window has the application's palette again. A leftover of Sand would show in
            // one of the three.
            QVERIFY(!manager->Active());
            QVERIFY(w.main->styleSheet().isEmpty());
            QCOMPARE(w.main->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
            QVERIFY(w.main->close());
        }
        Window again(names_);
        auto* skins = again.Find<QComboBox>("cbSkins");
        // The choice was stored while item 0 had its Hungarian name. It is found again, so it does
        // not depend on the text in one language.
        QCOMPARE(skins->currentIndex(), 0);
        QCOMPARE(skins->currentText(), Tr("No skin"));
        QVERIFY(!again.main->findChild<SkinManager*>(QStringLiteral("sSkinManager1"))->Active());
        QVERIFY(again.main->styleSheet().isEmpty());
        QCOMPARE(SelectedLanguage(), QStringLiteral("hu"));
    }

    // A skin and a language put into the user's data folder join those beside the program;
    // a skin beside the program wins over one of the same name there.
    void aUsersSkinsAndLanguagesJoinThoseBesideTheProgram()
    {
        QTemporaryDir data;
        // The folder is declared before this object and so goes after it: the variable is put back
        // first, and at no time names a folder that was already removed.
        const UserDataFolder user(data.path());
        QVERIFY(QDir().mkpath(user.path + QStringLiteral("/Skins")));
        QVERIFY(QDir().mkpath(user.path + QStringLiteral("/locale/de/LC_MESSAGES")));
        // Zest exists in the user's folder alone, while Sand is shipped as well. Each gets a
        // colour of its own, by which the style sheet later tells where it came from. Both must be
        // there before the window lists its skins.
        WriteBytes(user.path + QStringLiteral("/Skins/Zest.qss"), "QMainWindow { background: #123456; }\n");
        WriteBytes(user.path + QStringLiteral("/Skins/Sand.qss"), "QMainWindow { background: #654321; }\n");

        Window w(names_);
        auto* skins = w.Find<QComboBox>("cbSkins");
        QStringList shown;
        for (int k = 0; k < skins->count(); ++k)
            shown.append(skins->itemText(k));
        QCOMPARE(shown.count(QStringLiteral("Sand")), 1);
        QVERIFY(shown.contains(QStringLiteral("Graphite")));
        Choose(skins, skins->findText(QStringLiteral("Zest")));
        QVERIFY(w.main->styleSheet().contains(QStringLiteral("#123456")));
        Choose(skins, skins->findText(QStringLiteral("Sand")));
        QVERIFY(!w.main->styleSheet().isEmpty());
        // Sand appears once in the list, and its sheet lacks the colour written into the user's
        // copy, so the one beside the program was taken.
        QVERIFY(!w.main->styleSheet().contains(QStringLiteral("#654321")));

        auto* languages = w.Find<QComboBox>("cbLanguage");
        // The folder for German is empty; that it exists is enough for the language to be listed
        // next to the shipped ones.
        QVERIFY(languages->findText(QStringLiteral("Deutsch")) >= 0);
        QVERIFY(languages->findText(QStringLiteral("Magyar")) >= 0);
    }

    void useNamesWithoutANamesFileSaysWhereItLooked()
    {
        QTemporaryDir data;
        const UserDataFolder user(data.path());
        // With a names file beside the program the search would succeed and there would be no
        // message to check. The user's own folder cannot interfere, as it has been moved by now.
        if (!FindDataFile(QStringLiteral("IconsHash.xml")).isEmpty())
            QSKIP("a names file lies beside the test program");
        // The braces are needed: with round brackets this line would declare a function and not a
        // window.
        Window w{QString()}; // as the window leaves it: the names file is looked for
        w.main->show();
        w.Open(raw_);
        QString message;
        try {
            // The table is built by a direct call, so the error arrives here as an exception and
            // its whole text can be compared, without the window's handling in between.
            w.Session().BuildNamesTable();
        } catch (const GlyphError& e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("No names file IconsHash.xml was found. Looked in:\n\r")),
                 qPrintable(message));
        const QStringList folders = DataFolders();
#ifdef Q_OS_WIN
        QCOMPARE(folders.size(), 2); // the installed files are the program's folder
#else
        QCOMPARE(folders.size(), 3);
#endif
        QVERIFY(folders.contains(user.path));
        // The message has to name each folder on a line of its own, so that a user knows every
        // place where the file may be put.
        for (const QString& folder : folders)
            QVERIFY2(message.contains(QStringLiteral("\n\r") + folder), qPrintable(folder));

        // Put there, it is read.
        WriteBytes(user.path + QStringLiteral("/IconsHash.xml"), ReadBytes(names_));
        // The second call looks through the folders again. If the earlier failure were remembered,
        // a file added in between would be missed until a restart.
        w.Session().BuildNamesTable();
        QVERIFY(w.Session().NamesMap() && !w.Session().NamesMap()->isEmpty());
    }

    void aNamesFileChosenInTheWindowIsReadAndKept()
    {
        // The status line shows the path as the platform writes it, while the setting keeps the
        // form with forward slashes; that is why `names` and `names_` are used in different
        // checks.
        const QString names = QDir::toNativeSeparators(names_);
        {
            Window w{QString()};
            w.main->show();
            w.Open(raw_);
            w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
            w.dialogs->files = {names_};
            QTest::mouseClick(w.Find<QWidget>("btNamesFile"), Qt::LeftButton);
            QCOMPARE(w.dialogs->fileRequests.back().filter,
                     QStringLiteral("Names files (*.xml)|*.xml|All files (*.*)|*.*"));
            // Choosing a file ticks the box and loads the names in one step; the user does not
            // have to ask for them separately.
            QVERIFY(w.Find<QCheckBox>("cbUseNames")->isChecked());
            QVERIFY(w.Session().NamesMap());
            QCOMPARE(w.Text("sbStatusPanel0"),
                     QStringLiteral("Readable names for %1 pictures from %2").arg(w.Session().NamesFound()).arg(names));
            QVERIFY(w.main->close());
        }
        QCOMPARE(Stored(QStringLiteral("NamesFile")).toString(), names_);

        // The next run reads it again; a names file that does not fit the firmware says so.
        Window w{QString()};
        w.main->show();
        QCOMPARE(w.Session().Options.NamesFile, names_);
        // This file is well formed, but its one hash belongs to no table of the demo firmware, so
        // the search for the names fails and not the reading of the file.
        const QString other = WriteBytes(Path(QStringLiteral("OtherNames.xml")),
                                         "<IconsHash><Icon KnownID=\"NOT_HERE\" Hash=\"0ABCDE\"/></IconsHash>");
        // The file is chosen while no firmware is open, so the result is known once one is opened.
        // The missing names do not keep the firmware from opening; they are reported in the status
        // line.
        w.main->ChooseNamesFile(other);
        w.Open(raw_);
        QVERIFY(!w.Session().NamesMap());
        QCOMPARE(w.Text("sbStatusPanel0"),
                 QStringLiteral("No readable names: the names table of this firmware was not found with %1")
                     .arg(QDir::toNativeSeparators(other)));
    }

    void helpAndVersionNeedNoDisplay()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows programs have no display to lack");
#endif
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/glyphsmith");
        // The program may be built without being placed here, and then there is nothing to run, so
        // the test is skipped and does not fail.
        if (!QFileInfo(program).isExecutable())
            QSKIP("the window's program is not beside the tests");
        // The display's variables are taken out and the xcb platform is asked for, which cannot
        // start without a display. The options can succeed only if they are answered before the
        // program sets up its windows.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const auto& [option, said] : {std::pair{QStringLiteral("--help"), QStringLiteral("--names <FILE>")},
                                           std::pair{QStringLiteral("--version"), ProgramVersion()}}) {
            QProcess run;
            run.setProcessEnvironment(environment);
            run.start(program, {option});
            QVERIFY(run.waitForFinished(30000));
            // The way the process ended is checked before its code, as the exit code means nothing
            // after a crash.
            QCOMPARE(run.exitStatus(), QProcess::NormalExit);
            QCOMPARE(run.exitCode(), 0);
            QVERIFY2(QString::fromUtf8(run.readAllStandardOutput()).contains(said), qPrintable(option));
        }
    }

    void hueTurnsTheSkinsColours_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QString>("turned");
        // Red lies at 0 degrees, so 120 more makes it green. The short form with three digits
        // comes back with six.
        QTest::newRow("#rgb") << QStringLiteral("a { color: #f00; }") << 120 << QStringLiteral("a { color: #00ff00; }");
        // Blue lies at 240 degrees; with 120 more the sum is 360, a full circle, and the result is
        // red.
        QTest::newRow("#rrggbb") << QStringLiteral("b { color: #0000ff }") << 120
                                 << QStringLiteral("b { color: #ff0000 }");
        // In the form with eight digits the first two are the alpha value. They stay at 80 while
        // red, turned by 240 degrees, becomes blue.
        QTest::newRow("#aarrggbb keeps alpha")
            << QStringLiteral("{ #80ff0000 }") << 240 << QStringLiteral("{ #800000ff }");
        QTest::newRow("rgb()") << QStringLiteral("{ rgb(255, 0, 0) }") << 120 << QStringLiteral("{ rgb(0, 255, 0) }");
        // The alpha part is carried over as written, here with its percent sign. The colour
        // numbers are written anew, with a space after each comma.
        QTest::newRow("rgba() keeps alpha")
            << QStringLiteral("{ rgba(0,0,255, 50%) }") << 120 << QStringLiteral("{ rgba(255, 0, 0, 50%) }");
        // Greys have no hue to turn. They keep their spelling as well: #fff does not become
        // #ffffff.
        QTest::newRow("greys stay as written")
            << QStringLiteral("{ #808080 #fff }") << 200 << QStringLiteral("{ #808080 #fff }");
        // #fab could be read as a colour with three digits, but outside the braces it names a
        // control. Turning it would cut the rule off from its control, so colours are looked for
        // inside the braces.
        QTest::newRow("selectors stay") << QStringLiteral("#fab:hover, #cbDeleted { color: #f00 }") << 120
                                        << QStringLiteral("#fab:hover, #cbDeleted { color: #00ff00 }");
        QTest::newRow("a full turn") << QStringLiteral("{ #123456 }") << 360 << QStringLiteral("{ #123456 }");
    }
    void hueTurnsTheSkinsColours()
    {
        QFETCH(QString, sheet);
        QFETCH(int, degrees);
        QFETCH(QString, turned);
        QCOMPARE(RotateHue(sheet, degrees), turned);
    }

    void hueSliderTurnsTheWindowAndIsStored()
    {
        {
            Window w(names_);
            auto* manager = w.main->findChild<SkinManager*>(QStringLiteral("sSkinManager1"));
            const QColor highlight = w.main->palette().color(QPalette::Highlight);
            // One step of the slider is 10 degrees, so 35 gives 350.
            w.Find<QSlider>("tbHue")->setValue(35);
            QCOMPARE(manager->HueOffset(), 350);
            // The colour was read before the slider moved, when the hue was still at its start, so
            // turning it by 350 degrees gives what the window must show now.
            QCOMPARE(w.main->palette().color(QPalette::Highlight), RotateHue(highlight, 350));
            QVERIFY(w.main->close());
        }
        Window again(names_);
        QCOMPARE(again.Find<QSlider>("tbHue")->value(), 35);
        QCOMPARE(again.main->findChild<SkinManager*>(QStringLiteral("sSkinManager1"))->HueOffset(), 350);
    }

    void storedOptionsAndSizesSurviveARestart()
    {
        {
            // The first run shows the window as designed.
            TfmMain first(std::make_unique<ScriptedDialogs>());
            // This window is made without the helper used elsewhere, because that one sets options
            // of its own and the values checked here are those of a first run.
            first.show();
            const auto checked = [&first](const char* name) { return first.findChild<QCheckBox*>(name)->isChecked(); };
            const auto value = [&first](const char* name) { return first.findChild<QSpinBox*>(name)->value(); };
            // The brackets around both lists are needed: the commas between braces would otherwise
            // split them into more arguments for the macro.
            QCOMPARE((QList<bool>{checked("cbStretchPreview"), checked("cbFixColors"), checked("cbFitColors"),
                                  checked("cbExpertMode"), checked("cbUseNames")}),
                     (QList<bool>{false, true, false, false, false}));
            QCOMPARE(value("seThumbHeight"), 40);
            QCOMPARE(value("seMinFitQuality"), kDefaultMinFitQuality);
            QCOMPARE(first.findChild<QSlider*>("tbHue")->value(), 0);
            // As designed, unless the filter's captions need more in the platform's font.
            const auto* splitter = first.findChild<QSplitter*>("sSplitter1");
            // The splitter cannot make a part narrower than its minimum, so the larger of the
            // designed 150 and that minimum is expected.
            QCOMPARE(splitter->sizes().value(0), std::max(150, splitter->widget(0)->minimumWidth()));
            QVERIFY(!first.findChild<QWidget*>("pnFilter")->isHidden());
            QCOMPARE(first.findChild<QComboBox*>("cbSkins")->currentText(), SkinManager::BuiltInSkin());
        }
        {
            // Each value set here differs from the first run's, so after the restart a setting
            // that was lost shows as its default.
            Window w(names_);
            w.main->show();
            w.Find<QCheckBox>("cbStretchPreview")->setChecked(true);
            w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
            w.Find<QCheckBox>("cbUseNames")->setChecked(true);
            w.Find<QSpinBox>("seThumbHeight")->setValue(64);
            w.Find<QCheckBox>("cbFitColors")->setChecked(true);
            w.Find<QSpinBox>("seMinFitQuality")->setValue(35);
            // As wide as the developer tools beside it leave room for in expert mode.
            w.Find<QSplitter>("sSplitter1")->setSizes({170, 600});
            w.Find<QToolButton>("sbHideFilter")->click();
            // Not stored.
            w.Find<QCheckBox>("cbAllGraphicsInVKP")->setChecked(true);
            // These two are moved away from their start values too. They must be back at those
            // values in the next window, while everything set above them has to stay.
            w.Find<QCheckBox>("cbDeleted")->setChecked(false);
            QVERIFY(w.main->close());
        }
        QCOMPARE(Stored(QStringLiteral("cbFixColors_Checked")).toString(), QStringLiteral("false")); // the fixture's
        Window w(names_);
        w.main->show();
        QVERIFY(w.Find<QCheckBox>("cbStretchPreview")->isChecked());
        QVERIFY(w.Find<QCheckBox>("cbExpertMode")->isChecked());
        QVERIFY(w.Find<QWidget>("pnLog")->isVisibleTo(w.main.get()));
        QVERIFY(w.Find<QCheckBox>("cbUseNames")->isChecked());
        QVERIFY(w.Session().Options.UseNames);
        QCOMPARE(w.Find<QSpinBox>("seThumbHeight")->value(), 64);
        QVERIFY(w.Find<QCheckBox>("cbFitColors")->isChecked());
        QCOMPARE(w.Find<QSpinBox>("seMinFitQuality")->value(), 35);
        // The second number given above was only a share of the room left over; the width of the
        // list is what has to come back.
        QCOMPARE(w.Find<QSplitter>("sSplitter1")->sizes().value(0), 170);
        QVERIFY(!w.Find<QWidget>("pnFilter")->isVisibleTo(w.main.get()));
        QCOMPARE(w.Find<QToolButton>("sbHideFilter")->text(), QStringLiteral("\u25BC"));
        // Neither of the two was kept: the first is off again, the second on again, as in a new
        // window.
        QVERIFY(!w.Find<QCheckBox>("cbAllGraphicsInVKP")->isChecked());
        QVERIFY(w.Find<QCheckBox>("cbDeleted")->isChecked());
    }

    void storedBooleansAndNumbersAreReadAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expert");  // default false
        QTest::addColumn<bool>("stretch"); // default false, stored as its opposite below
        // The rows show what is read as true or false: the whole word or its first letter,
        // whatever the letter case. Each text is stored for both boxes, so the two expected values
        // agree in every row.
        QTest::newRow("TRUE") << QStringLiteral("TRUE") << true << true;
        QTest::newRow("yes") << QStringLiteral("yes") << true << true;
        QTest::newRow("Y") << QStringLiteral("Y") << true << true;
        QTest::newRow("false") << QStringLiteral("false") << false << false;
        QTest::newRow("No") << QStringLiteral("No") << false << false;
        QTest::newRow("n") << QStringLiteral("n") << false << false;
        // A text that is neither yes nor no is passed over. Both boxes are off by default, so
        // false is expected for each.
        QTest::newRow("unreadable: the default") << QStringLiteral("maybe") << false << false;
    }
    void storedBooleansAndNumbersAreReadAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(bool, expert);
        QFETCH(bool, stretch);
        // The key is the control's name with _Checked for a box and _Value for a number. The texts
        // have to be stored before the window is built, as it reads them then.
        Store(QStringLiteral("cbExpertMode_Checked"), text);
        Store(QStringLiteral("cbStretchPreview_Checked"), text);
        Store(QStringLiteral("cbFixColors_Checked"), QStringLiteral("sometimes")); // default true
        Store(QStringLiteral("seThumbHeight_Value"), QStringLiteral("big"));       // default 40
        Window w(names_);
        QCOMPARE(w.Find<QCheckBox>("cbExpertMode")->isChecked(), expert);
        QCOMPARE(w.Find<QCheckBox>("cbStretchPreview")->isChecked(), stretch);
        // "big" is no number, so the height stays at its default of 40 and does not become 0.
        QCOMPARE(w.Find<QSpinBox>("seThumbHeight")->value(), 40);
    }
};

// The macro makes the application object and runs the tests. The class is declared in this source
// file and not in a header, so the code that moc generates for it has to be included below, after
// the class.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
#include "core/base/HexText.h"
