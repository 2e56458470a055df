// The real main window driven as a person uses it, on the demo firmware: the dialogs
// answer from a script, everything else is the program itself.

#include "ScriptedDialogs.h"
#include "app/ImageList.h"
#include "app/MainWindow.h"
#include "app/PictureBox.h"
#include "app/WaitWindow.h"
#include "core/FileBytes.h"
#include "core/codec/PngPicture.h"
#include "demo/DemoFirmware.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using glyphsmith::gui::test::ScriptedDialogs;

namespace {

QString WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PNG picture of the given size, in one colour.
QByteArray SolidPng(int width, int height, std::uint32_t abgr)
{
    PngPicture picture = PngPicture::Blank(kColorTypeRgba, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = picture.Row(y) + 4 * x;
            for (int c = 0; c < 4; ++c)
                px[c] = static_cast<std::uint8_t>(abgr >> (8 * c));
        }
    return picture.Save();
}

// A PNG picture of noise, which does not compress: far larger than any demo entry.
QByteArray NoisePng(int width, int height)
{
    PngPicture picture = PngPicture::Blank(kColorTypeRgba, width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 4 * width; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.Row(y)[x] = static_cast<std::uint8_t>(state >> 24);
        }
    return picture.Save();
}

// One main window with scripted dialogs, and what a test needs to look at it.
struct Window {
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TfmMain> main;

    explicit Window(const QString& namesFile)
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        main = std::make_unique<TfmMain>(std::move(scripted));
        main->Session().Options.NamesFile = namesFile;
        // The tests replace pictures without the external picture tools.
        Find<QCheckBox>("cbFixColors")->setChecked(false);
    }

    template <class T>
    T* Find(const char* name) const
    {
        T* child = main->findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    void Trigger(const char* name) const { Action(name)->trigger(); }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    QListView* List() const { return Find<QListView>("lbImages"); }
    QStringList Rows() const { return static_cast<QStringListModel*>(List()->model())->stringList(); }
    EditSession& Session() const { return main->Session(); }

    void Open(const QString& file)
    {
        dialogs->files.push_back(file);
        Trigger("acOpen");
    }
    // Answers the next file dialog with `file` and runs the command.
    void Run(const char* action, const QString& file)
    {
        dialogs->files.push_back(file);
        Trigger(action);
    }
    int RowOf(int picture) const { return static_cast<int>(Rows().indexOf(Session().ImageNameList[picture])); }
    void SelectPictures(std::initializer_list<int> pictures)
    {
        QItemSelectionModel* selection = List()->selectionModel();
        selection->clearSelection();
        int last = -1;
        for (int p : pictures) {
            last = RowOf(p);
            selection->select(List()->model()->index(last, 0), QItemSelectionModel::Select);
        }
        selection->setCurrentIndex(List()->model()->index(last, 0), QItemSelectionModel::NoUpdate);
    }
    // The background of a row as painted, sampled at its right end.
    QColor RowBackground(int row) const
    {
        List()->scrollTo(List()->model()->index(row, 0));
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        return List()->viewport()->grab().toImage().pixelColor(rect.right() - 2, rect.top() + 2);
    }
    // The window is usable: not busy, the list takes input, nothing left on screen.
    bool Idle() const
    {
        return !main->Busy() && List()->isEnabled() && !main->findChild<TfmWait*>()->isVisible()
               && QApplication::overrideCursor() == nullptr;
    }
};

QtMessageHandler testHandler = nullptr;

// The offscreen platform cannot raise windows and says so each time the wait window comes
// up; everything else goes to the test's own handler.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message != QLatin1String("This plugin does not support raise()"))
        testHandler(type, context, message);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    demo::DemoFirmware demo_;
    QString raw_, mbn_, names_;

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Pictures of the demo whose row leads to them, by kind.
    std::vector<int> Pictures(const Window& w, TImageKind kind) const
    {
        std::vector<int> found;
        const EditSession& s = w.Session();
        for (int i = 0; i < s.ImageCount(); ++i)
            if (s.OriginalImages[static_cast<std::size_t>(i)].Kind == kind && s.FindImageByName(s.ImageNameList[i]) == i)
                found.push_back(i);
        return found;
    }

    // Deletes one picture and replaces another (a PNG picture, with a picture of 30 x 20).
    void Edit(Window& w, int deleted, int replaced)
    {
        w.SelectPictures({deleted});
        w.Trigger("acDeleteImg");
        w.SelectPictures({replaced});
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("new.png")), SolidPng(30, 20, 0xFF2040E0)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        testHandler = qInstallMessageHandler(QuietHandler);
        QVERIFY(folder_.isValid());
        demo_ = demo::BuildDemoFirmware();
        demo::WriteDemoFiles(folder_.path());
        raw_ = Path(QStringLiteral("demo_MAIN.raw"));
        mbn_ = Path(QStringLiteral("demo_MAIN.mbn"));
        names_ = Path(QStringLiteral("IconsHash.xml"));
    }

    void thumbnailsFitTheirSquare_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide") << QSize(80, 20) << QRect(0, 15, 40, 10);
        QTest::newRow("tall") << QSize(10, 40) << QRect(0, 0, 10, 40);
        QTest::newRow("square, large") << QSize(200, 200) << QRect(0, 0, 40, 40);
        QTest::newRow("no size") << QSize(0, 0) << QRect(0, 0, 40, 40);
        QTest::newRow("odd remainder") << QSize(40, 13) << QRect(0, 13, 40, 13);
    }
    void thumbnailsFitTheirSquare()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QCOMPARE(ThumbnailRect(picture.width(), picture.height(), QRect(0, 0, 300, 40)), expected);
    }

    void openListsEveryPictureAndEndsTheBusyState_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("RAW") << QStringLiteral("demo_MAIN.raw");
        QTest::newRow("MBN") << QStringLiteral("demo_MAIN.mbn");
    }
    void openListsEveryPictureAndEndsTheBusyState()
    {
        QFETCH(QString, file);
        Window w(names_);
        QVERIFY(!w.Action("acSaveImg")->isEnabled());
        QVERIFY(w.Action("acLoadProject")->isEnabled());
        w.Open(Path(file));

        QCOMPARE(w.Rows(), w.Session().ImageNameList);
        QCOMPARE(w.Rows().size(), int(demo_.pictures.size()));
        QCOMPARE(w.Text("lbFilteredImages"), QStringLiteral("Images shown: %1").arg(demo_.pictures.size()));
        QVERIFY(QRegularExpression(QStringLiteral("^Finished in \\d+ milliseconds, now waiting$"))
                    .match(w.Text("sbStatusPanel0"))
                    .hasMatch());
        QCOMPARE(w.Text("sbStatusPanel1"), QStringLiteral("%1 images found    ").arg(demo_.pictures.size()));
        QVERIFY(w.Text("lbData").startsWith(QStringLiteral("table start: ")));
        QVERIFY(w.Idle());
        QVERIFY(!w.main->OpenInProgress());
        QCOMPARE(w.Action("acOpen")->toolTip(), QStringLiteral("Open RAW file"));

        // Every row leads to the first picture of its Name.
        for (int row = 0; row < w.Rows().size(); ++row)
            QCOMPARE(w.main->RowToImageIndex(row), w.Session().FindImageByName(w.Rows()[row]));

        // Row 0 is current and its panel shows picture 0 of the table.
        QCOMPARE(w.List()->currentIndex().row(), 0);
        const TfnImage& first = w.Session().OriginalImages[0];
        QVERIFY(w.Text("lbOrigImageInfo").startsWith(QStringLiteral("  Image type: ")));
        QVERIFY(w.Text("lbOrigImageInfo").endsWith(QStringLiteral("\n  Image address: ")
                                                   + Hex8(std::int64_t(w.Session().TableInfo.PicBase) + first.Offset)));
        QVERIFY(w.Text("lbImageInfo").isEmpty());
        QVERIFY(w.Find<PictureBox>("imOriginal")->HasPicture());
        QVERIFY(!w.Find<PictureBox>("imPreview")->HasPicture());
        for (const char* action : {"acSaveImg", "acMakeVKP", "acClearFW", "acSaveProject", "acRestoreOriginal"})
            QVERIFY2(w.Action(action)->isEnabled(), action);

        // The progress bar goes two seconds after the command.
        auto* progress = w.Find<QProgressBar>("pbProgress");
        auto* timer = w.Find<QTimer>("tmHideProgress");
        QVERIFY(progress->isVisibleTo(w.main.get()));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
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
        QCOMPARE(w.Rows().size(), int(demo_.pictures.size()));
        QVERIFY(w.Session().WorkingImages.at(static_cast<std::size_t>(png)).Deleted);
        QCOMPARE(w.dialogs->fileRequests.back().fileName, raw_); // the dialog keeps its name
    }

    void blackAndWhitePicturesCannotBeReplacedOrDeleted()
    {
        Window w(names_);
        w.Open(raw_);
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
        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        const int blackWhite = Pictures(w, TImageKind::ikBlackWhite).front();

        // Delete two pictures and a black-and-white one with the Delete key: only the two go.
        w.SelectPictures({png[0], blackWhite, png[1]});
        QTest::keyClick(w.List(), Qt::Key_Delete);
        const EditSession& s = w.Session();
        QVERIFY(s.WorkingImages.at(static_cast<std::size_t>(png[0])).Deleted);
        QVERIFY(s.WorkingImages.at(static_cast<std::size_t>(png[1])).Deleted);
        QVERIFY(!s.IsChanged(blackWhite));
        QVERIFY(w.Idle());
        QCOMPARE(w.main->focusWidget(), w.List());
        w.SelectPictures({png[1]});
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), QSize(120, 40)); // the deleted mark
        QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Image type: packed")));
        QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Pixels size: 1x1")));
        QVERIFY(w.Text("lbFreeBlocks").startsWith(QStringLiteral("Free space: ")));

        // Replace: a picture larger than its space is taken once a deleted picture exists.
        w.SelectPictures({png[2]});
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("big.png")), SolidPng(64, 48, 0xFF00FF00)));
        QVERIFY(s.WorkingImages.at(static_cast<std::size_t>(png[2])).Replaced);
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), QSize(64, 48));
        QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Pixels size: 64x48")));
        QVERIFY(w.Text("lbFreeBlocks").contains(QStringLiteral("Need to replace: 1 images")));
        QVERIFY(w.Idle());
        const auto freeSpaceColour = [&w] { return w.Find<QLabel>("lbFreeBlocks")->palette().color(QPalette::WindowText); };
        QVERIFY(freeSpaceColour() != QColor(Qt::red));
        // A replacement that no longer fits turns the line red.
        w.SelectPictures({png[5]});
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("noise.png")), NoisePng(200, 200)));
        QVERIFY(s.WorkingImages.at(static_cast<std::size_t>(png[5])).Replaced);
        QCOMPARE(freeSpaceColour(), QColor(Qt::red));

        // Rows: yellow for replaced, silver for deleted, the list's colour for the rest.
        w.SelectPictures({png[3]});
        QCOMPARE(w.RowBackground(w.RowOf(png[2])), QColor(Qt::yellow));
        QCOMPARE(w.RowBackground(w.RowOf(png[0])), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(w.RowBackground(w.RowOf(png[4])), w.List()->palette().color(QPalette::Base));
        QCOMPARE(w.RowBackground(w.RowOf(png[3])), w.List()->palette().color(QPalette::Highlight));

        // Restore the replaced picture, then every edit.
        w.SelectPictures({png[2]});
        w.Trigger("acRestoreOriginal");
        QVERIFY(!s.IsChanged(png[2]));
        QVERIFY(!w.Find<PictureBox>("imPreview")->HasPicture());
        QVERIFY(w.Text("lbImageInfo").isEmpty());
        w.Trigger("acClearFW");
        QVERIFY(s.WorkingImages.empty());
        QVERIFY(w.Text("lbFreeBlocks").isEmpty());
        QCOMPARE(w.RowBackground(w.RowOf(png[0])), w.List()->palette().color(QPalette::Base));
    }

    void filterChecksAndTextChooseTheRows()
    {
        Window w(names_);
        w.Open(raw_);
        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        Edit(w, png[0], png[1]);
        const QString deleted = w.Session().ImageNameList[png[0]];
        const QString replaced = w.Session().ImageNameList[png[1]];
        auto* cbDeleted = w.Find<QCheckBox>("cbDeleted");
        auto* cbReplaced = w.Find<QCheckBox>("cbReplaced");
        auto* cbUnchanged = w.Find<QCheckBox>("cbUnchanged");
        const int all = w.Session().ImageCount();
        // Pictures that share the deleted or replaced entry follow it.
        int deletedCount = 0;
        int replacedCount = 0;
        for (const TfnImage& r : w.Session().WorkingImages) {
            deletedCount += r.Deleted ? 1 : 0;
            replacedCount += r.Replaced && !r.Deleted ? 1 : 0;
        }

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
        w.Find<QLineEdit>("edFilterName")->setText(QStringLiteral("  ") + replaced.toLower() + QStringLiteral(" "));
        QVERIFY(w.Rows().contains(replaced));
        for (const QString& row : w.Rows())
            QVERIFY(row.contains(replaced, Qt::CaseInsensitive));

        // Refiltering keeps the current row while it is shown, and none otherwise.
        w.SelectPictures({png[1]});
        w.Find<QLineEdit>("edFilterName")->setText(replaced.left(2));
        QCOMPARE(w.List()->currentIndex().data().toString(), replaced);
        w.Find<QLineEdit>("edFilterName")->setText(QStringLiteral("no such picture"));
        QVERIFY(!w.List()->currentIndex().isValid());
        w.Find<QToolButton>("sbClearEdFilter")->click();
        QVERIFY(w.Find<QLineEdit>("edFilterName")->text().isEmpty());
        QCOMPARE(w.Rows().size(), 0); // every box is unchecked
    }

    void readableNamesInRowsFilterAndExport()
    {
        Window w(names_);
        w.Find<QCheckBox>("cbUseNames")->setChecked(true); // no firmware yet: nothing to search
        QVERIFY(!w.Session().NamesMap);
        w.Open(raw_);
        QVERIFY(w.Session().NamesMap);
        QVERIFY(w.Idle());

        // A picture with a readable name: the filter finds it by that name.
        int named = -1;
        for (int i : Pictures(w, TImageKind::ikPng))
            if (!w.Session().ReadableName(w.Session().ImageNameList[i]).isEmpty()) {
                named = i;
                break;
            }
        QVERIFY(named >= 0);
        const QString name = w.Session().ImageNameList[named];
        const QString readable = w.Session().ReadableName(name);
        w.Find<QLineEdit>("edFilterName")->setText(readable.toLower());
        QVERIFY(w.Rows().contains(name));
        w.Find<QLineEdit>("edFilterName")->clear();

        // The hint under the mouse is the readable name.
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        const QModelIndex row = w.List()->model()->index(w.RowOf(named), 0);
        w.List()->scrollTo(row);
        QTest::mouseMove(w.List()->viewport(), w.List()->visualRect(row).center());
        QTRY_COMPARE(QToolTip::text(), readable);

        // Export offers the readable name; the file is the stored PNG, byte for byte.
        w.SelectPictures({named});
        const QString target = Path(QStringLiteral("exported.txt"));
        w.Run("acSaveImg", target);
        QCOMPARE(w.dialogs->fileRequests.back().fileName, readable);
        const QByteArray png = ReadBytes(Path(QStringLiteral("exported.png")));
        const TfnImage& r = w.Session().OriginalImages[static_cast<std::size_t>(named)];
        QCOMPARE(png.size(), r.Size);
        QVERIFY(png.startsWith("\x89PNG"));
        QVERIFY(w.Idle());

        // Writing it again asks first; No leaves the file alone.
        WriteBytes(Path(QStringLiteral("exported.png")), "keep");
        w.dialogs->answers.push_back(false);
        w.Run("acSaveImg", target);
        QCOMPARE(w.dialogs->questions.back(), QStringLiteral("Rewrite?: File already exists. Rewrite?"));
        QCOMPARE(ReadBytes(Path(QStringLiteral("exported.png"))), QByteArray("keep"));
        QVERIFY(w.Idle());

        // Unchecking releases the names; the export offers the hexadecimal Name again.
        w.Find<QCheckBox>("cbUseNames")->setChecked(false);
        QVERIFY(!w.Session().NamesMap);
        w.Trigger("acSaveImg");
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(name)); // in the folder last chosen
    }

    void makePatchWritesTheVkpAndItsPreview()
    {
        Window w(names_);
        w.Open(raw_);
        w.Trigger("acMakeVKP");
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Nothing to write"));
        QVERIFY(w.Idle());

        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        Edit(w, png[0], png[1]);
        w.Run("acMakeVKP", Path(QStringLiteral("patch.txt")));
        const QByteArray vkp = ReadBytes(Path(QStringLiteral("patch.vkp")));
        QVERIFY(vkp.startsWith(";demo\r\n")); // the version from the file name demo_MAIN.raw
        QVERIFY(vkp.contains("\r\n+44140000\r\n"));
        QVERIFY(ReadBytes(Path(QStringLiteral("patch_preview.png"))).startsWith("\x89PNG"));
        QVERIFY(w.Idle());
        QVERIFY(w.Find<QPlainTextEdit>("meLog")->toPlainText().contains(QStringLiteral("Patch verified")));

        // The restore patch proposes its own name; the save dialog keeps it for the next patch.
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        w.dialogs->files.push_back(Path(QStringLiteral("restore.vkp")));
        w.Find<QToolButton>("btRestoreGraphicsVKP")->click();
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(QStringLiteral("restore_demo")));
        QVERIFY(ReadBytes(Path(QStringLiteral("restore.vkp"))).startsWith(";demo\r\n;restore original graphics"));
        w.Trigger("acMakeVKP");
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(QStringLiteral("restore.vkp")));
        QVERIFY(w.Idle());
    }

    void projectSavesAndLoadsTheEdits()
    {
        const QString project = Path(QStringLiteral("work.imt"));
        QFile::remove(project);
        std::vector<int> png;
        {
            Window w(names_);
            w.Open(raw_);
            png = Pictures(w, TImageKind::ikPng);
            Edit(w, png[0], png[1]);
            w.Run("acSaveProject", Path(QStringLiteral("work")));
            QVERIFY(QFile::exists(project));
            QVERIFY(w.Idle());

            // Into the same window after "Restore RAW".
            w.Trigger("acClearFW");
            w.Run("acLoadProject", project);
            QVERIFY(w.Session().WorkingImages.at(static_cast<std::size_t>(png[0])).Deleted);
            QVERIFY(w.Session().WorkingImages.at(static_cast<std::size_t>(png[1])).Replaced);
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
        fresh.Run("acLoadProject", project);
        QCOMPARE(fresh.Rows().size(), int(demo_.pictures.size()));
        QVERIFY(fresh.Session().WorkingImages.at(static_cast<std::size_t>(png[1])).Replaced);
        QVERIFY(fresh.Action("acMakeVKP")->isEnabled());
        QVERIFY(fresh.Idle());
    }

    void badFilesLeaveAUsableWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("staysBusy");
        QByteArray babe(2048, '\0');
        babe[0] = char(0xBA);
        babe[1] = char(0xBE);
        babe[3] = 3;
        QTest::newRow("empty file") << QStringLiteral("empty.raw") << QByteArray() << QStringLiteral("Failed to open RAW file")
                                    << true;
        QTest::newRow("no image table") << QStringLiteral("plain.raw") << QByteArray(4096, 'x')
                                        << QStringLiteral("No image table found") << false;
        QTest::newRow("not a BABE file") << QStringLiteral("damaged.mbn") << QByteArray(2048, 'x')
                                         << QStringLiteral("It's not a BABE file or it is corrupted, cannot open!") << false;
        QTest::newRow("BABE version 3") << QStringLiteral("old.mbn") << babe
                                        << QStringLiteral("Not supported BABE version: 3") << false;
    }
    void badFilesLeaveAUsableWindow()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(bool, staysBusy);
        Window w(names_);
        w.Open(raw_);
        w.Open(WriteBytes(Path(name), bytes));
        QVERIFY2(w.dialogs->LastMessage().startsWith(message), qPrintable(w.dialogs->LastMessage()));
        QCOMPARE(w.Rows().size(), 0);
        if (staysBusy) {
            // A failed open leaves the busy state; the open button ends it.
            QVERIFY(w.main->Busy());
            QVERIFY(w.main->OpenInProgress());
            QCOMPARE(w.Action("acOpen")->toolTip(), QStringLiteral("Stop processing"));
            w.Trigger("acOpen");
            QCOMPARE(w.dialogs->fileRequests.size(), std::size_t(2)); // no dialog that time
        }
        QVERIFY(w.Idle());
        QVERIFY(!w.Action("acSaveImg")->isEnabled());
        QVERIFY(!w.Action("acMakeVKP")->isEnabled());
        // And the window goes on working.
        w.Open(raw_);
        QCOMPARE(w.Rows().size(), int(demo_.pictures.size()));
    }

    void failedCommandShowsItsErrorAndEndsTheBusyState()
    {
        Window w(names_);
        w.Open(raw_);
        w.SelectPictures({Pictures(w, TImageKind::ikPng).front()});
        w.Run("acReplaceImg", WriteBytes(Path(QStringLiteral("not-a-picture.png")), "not a picture"));
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Error);
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Glyphsmith v2.04"));
        QVERIFY(w.Idle());
        QVERIFY(!w.Session().IsChanged(Pictures(w, TImageKind::ikPng).front()));
    }

    void linkAndAddressToolsWriteTheLog()
    {
        Window w(names_);
        w.Open(raw_);
        const std::vector<int> png = Pictures(w, TImageKind::ikPng);
        w.SelectPictures({png[0]});
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        w.Find<QToolButton>("btShowImageAddress")->click();
        const TfnImage& r = w.Session().OriginalImages[static_cast<std::size_t>(png[0])];
        QVERIFY(w.Find<QPlainTextEdit>("meLog")->toPlainText().endsWith(
            QStringLiteral("Image %1: offset=%2; length=%3 bytes").arg(r.Name, Hex6(r.Offset)).arg(r.Size)));

        // Link to the entry of another picture: the row turns replaced.
        const TfnImage& target = w.Session().OriginalImages[static_cast<std::size_t>(png[1])];
        w.dialogs->inputs.push_back(Hex6(target.Offset));
        w.Find<QToolButton>("btLinkImg")->click();
        QVERIFY(w.Session().WorkingImages.at(static_cast<std::size_t>(png[0])).Replaced);
        QVERIFY(w.Text("lbImageInfo").contains(QStringLiteral("Image type: PNG")));

        // A text that is no number is the command's error, shown in the error box.
        w.dialogs->inputs.push_back(QStringLiteral("xyz"));
        w.Find<QToolButton>("btLinkImg")->click();
        QCOMPARE(w.dialogs->messages.back().icon, MessageIcon::Error);
        QVERIFY(w.Idle());

        w.Find<QToolButton>("ToolButton2")->click();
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
        w.dialogs->whileInputShown = [&] {
            w.dialogs->files.push_back(raw_);
            w.Trigger("acOpen");
            w.Trigger("acClearFW");
            w.Find<QCheckBox>("cbUseNames")->setChecked(true);
            closed = w.main->close();
        };
        w.Find<QToolButton>("btLinkImg")->click();
        QVERIFY(!closed);
        QCOMPARE(w.dialogs->fileRequests.size(), std::size_t(1)); // no open dialog came up
        QVERIFY(!w.Find<QCheckBox>("cbUseNames")->isChecked());
        QVERIFY(!w.Session().NamesMap);
        QVERIFY(w.main->isVisible());
        QVERIFY(w.Idle());
    }

    void opensTheLargeFirmwareDecodingOnlyPaintedRows()
    {
        const demo::DemoFirmware big = demo::BuildDemoFirmware({.pictureCount = 3000, .firmwareSize = 64 * 1024 * 1024});
        const QString file = WriteBytes(Path(QStringLiteral("big_MAIN.raw")), big.raw);
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(file);
        QCoreApplication::processEvents();
        w.List()->viewport()->repaint();

        const auto decoded = [&w] {
            int count = 0;
            for (const TfnImage& r : w.Session().OriginalImages)
                count += r.Picture ? 1 : 0;
            return count;
        };
        const int rowHeight = w.List()->visualRect(w.List()->model()->index(0, 0)).height();
        const int visible = w.List()->viewport()->height() / rowHeight + 1;
        QVERIFY(decoded() > 0);
        QVERIFY2(decoded() <= visible + 1, qPrintable(QString::number(decoded()))); // the rows and the current picture
        // The next page decodes the next rows only.
        const int before = decoded();
        w.List()->scrollTo(w.List()->model()->index(2 * visible, 0), QAbstractItemView::PositionAtTop);
        w.List()->viewport()->repaint();
        QVERIFY(decoded() > before);
        QVERIFY(decoded() <= before + visible + 1);
        QFile::remove(file);
    }

    void undecodablePictureIsLoggedOnce()
    {
        // A packed entry whose data is no zlib stream.
        QByteArray raw = demo_.raw;
        int broken = -1;
        for (std::size_t i = 0; i < demo_.pictures.size() && broken < 0; ++i)
            if (demo_.pictures[i].kind == TImageKind::ikPacked && demo_.pictures[i].sharesEntryWith < 0)
                broken = static_cast<int>(i);
        const qsizetype data = demo_.picBase + demo_.pictures[static_cast<std::size_t>(broken)].offset + 12;
        for (int k = 0; k < 8; ++k)
            raw[data + k] = char(0xFF);
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(WriteBytes(Path(QStringLiteral("broken_MAIN.raw")), raw));
        w.SelectPictures({broken});
        w.List()->scrollTo(w.List()->currentIndex());
        for (int k = 0; k < 3; ++k)
            w.List()->viewport()->repaint();
        const QString name = w.Session().ImageNameList[broken];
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
            w.Find<QCheckBox>("cbExpertMode")->setChecked(expert);
            QCOMPARE(w.Find<QWidget>("pnLog")->isVisibleTo(w.main.get()), expert);
            QCOMPARE(w.Find<QWidget>("pnDevControls")->isVisibleTo(w.main.get()), expert);
            QCOMPARE(w.Find<QCheckBox>("cbAllGraphicsInVKP")->isVisibleTo(w.main.get()), expert);
            QCOMPARE(w.Session().Options.ExpertMode, expert);
        }
        // The filter panel toggle.
        auto* toggle = w.Find<QToolButton>("sbHideFilter");
        const QString shownCaption = toggle->text();
        toggle->click();
        QVERIFY(!w.Find<QWidget>("pnFilter")->isVisibleTo(w.main.get()));
        QVERIFY(toggle->text() != shownCaption);
        toggle->click();
        QVERIFY(w.Find<QWidget>("pnFilter")->isVisibleTo(w.main.get()));
        QCOMPARE(toggle->text(), shownCaption);
        // Row height; 0 is ignored.
        w.main->show();
        auto* height = w.Find<QSpinBox>("seThumbHeight");
        height->setValue(64);
        QCOMPARE(w.List()->visualRect(w.List()->model()->index(0, 0)).height(), 64);
        height->setValue(0);
        QCOMPARE(w.List()->visualRect(w.List()->model()->index(0, 0)).height(), 64);
        // Options the commands read.
        w.Find<QCheckBox>("cbAllGraphicsInVKP")->setChecked(true);
        QVERIFY(w.Session().Options.AllGraphicsInVkp);
        QVERIFY(!w.Session().Options.FixColors);
    }

    void developerChordShowsTheRawDataButtons()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        QVERIFY(!w.Find<QToolButton>("btSaveOrig")->isVisibleTo(w.main.get()));
        QTest::keyClick(w.main.get(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        for (const char* name : {"btSaveOrig", "btOpenOrig", "btSaveRepl", "btOpenRepl"})
            QVERIFY2(w.Find<QToolButton>(name)->isVisibleTo(w.main.get()), name);
        QVERIFY(w.Find<QWidget>("pnDevControls")->isVisibleTo(w.main.get()));
    }

    void waitWindowRefusesToCloseAndAboutCentresItself()
    {
        Window w(names_);
        w.main->show();
        w.main->move(300, 200);
        w.main->BeginProcessing();
        auto* wait = w.main->findChild<TfmWait*>();
        QVERIFY(wait->isVisible());
        QVERIFY(!wait->close());
        QVERIFY(wait->isVisible());
        w.main->EndProcessing();
        QVERIFY(w.Idle());

        auto* about = w.main->findChild<QDialog*>(QStringLiteral("fmAbout"));
        QPoint shownAt;
        QTimer::singleShot(0, about, [&] {
            shownAt = about->pos();
            about->close();
        });
        w.Trigger("acAbout");
        const QRect main = w.main->frameGeometry();
        QCOMPARE(shownAt, QPoint(main.left() + main.width() / 2 - about->width() / 2,
                                 main.top() + main.height() / 2 - about->height() / 2));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
