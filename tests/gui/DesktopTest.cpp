// The main window as a desktop user meets it, on the demo firmware: files dropped on it,
// the rows' menu, the recent files, the question before unsaved edits are lost, where the
// save dialogs start and where the focus goes; and how every skin and language shows its
// controls, row marks and windows.

#include "GuiTest.h"
#include "app/ListRows.h"
#include "app/PictureBox.h"
#include "app/RecentFiles.h"
#include "app/UserDialogs.h"
#include "core/base/Translation.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace glyphsmith;
using namespace glyphsmith::gui;
using namespace glyphsmith::gui::test;

namespace {

// Right-clicks the row of `picture` as a person does; the rows' menu, open.
QMenu* RowMenu(const Window& w, int picture)
{
    const QModelIndex index = w.List()->model()->index(w.RowOf(picture), 0);
    w.List()->scrollTo(index);
    const QPoint point = w.List()->visualRect(index).center();
    QWidget* rows = w.List()->viewport();
    QTest::mouseClick(rows, Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, rows->mapToGlobal(point));
    QApplication::sendEvent(rows, &request);
    return w.Find<QMenu>("pmImages");
}

// The entries of an open recent-files menu: the files they open.
QStringList RecentEntries(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    QStringList files;
    for (const QAction* entry : menu->actions())
        files.append(entry->data().toString());
    menu->hide();
    return files;
}

QAction* RecentEntry(QMenu* menu, int k)
{
    menu->popup(QPoint(0, 0));
    QAction* entry = menu->actions().value(k);
    menu->hide();
    return entry;
}

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The rows of dark pixels of an arrow drawn in `area` of `image`: how wide each is, top
// to bottom. Dark: far darker than the area's lightest pixel.
std::vector<int> ArrowRows(const QImage& image, const QRect& area)
{
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lightest = std::max(lightest, image.pixelColor(x, y).lightness());
    std::vector<int> widths;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int dark = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            dark += image.pixelColor(x, y).lightness() < lightest - 90 ? 1 : 0;
        if (dark > 0)
            widths.push_back(dark);
    }
    return widths;
}

// Of the hue's family: a mark made lighter or darker for its background may lean a little.
bool HueNear(const QColor& colour, int hue)
{
    const int h = colour.hslHue();
    const int distance = std::abs(h - hue) % 360;
    return h >= 0 && std::min(distance, 360 - distance) <= 25;
}

} // namespace

class DesktopTest : public GuiTest {
    Q_OBJECT

private:
    // A copy of the demo firmware in a folder of its own under the test's folder.
    QString FirmwareIn(const QString& folder, const QString& name = QStringLiteral("demo_MAIN.raw")) const
    {
        QDir(folder_.path()).mkpath(folder);
        const QString copy = Path(folder + QLatin1Char('/') + name);
        QFile::remove(copy);
        if (!QFile::copy(raw_, copy))
            qFatal("cannot copy the demo firmware");
        return copy;
    }

private Q_SLOTS:
    void unsavedEditsAreNeverLostSilently()
    {
        const QString question
            = QStringLiteral("Unsaved changes: The changes to the pictures are not saved. Save a project first?");
        Window w(names_);
        w.main->show();
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        w.Open(mbn_); // nothing edited: nothing asked
        QVERIFY(w.dialogs->questions.isEmpty());

        // Closing: Cancel stays; Yes shows the save-project dialog, and stays when it is
        // cancelled.
        Delete(w, png[0]);
        w.dialogs->choices = {Answer::Cancel, Answer::Yes};
        QVERIFY(!w.main->close());
        QCOMPARE(w.dialogs->questions.back(), question);
        QVERIFY(!w.main->close());
        QCOMPARE(w.dialogs->questions.size(), 2);
        QCOMPARE(w.dialogs->fileRequests.back().dialog, FileDialog::SaveFile);
        QCOMPARE(w.dialogs->fileRequests.back().filter, QStringLiteral("IMT files (*.imt)|*.imt|All files (*.*)|*.*"));
        QVERIFY(w.main->isVisible());
        QVERIFY(w.Session().IsChanged(png[0]));

        // Opening another firmware asks too; No discards the edits.
        w.dialogs->choices = {Answer::No};
        w.Open(raw_);
        QCOMPARE(w.dialogs->questions.size(), 3);
        QVERIFY(w.Session().WorkingImages().empty());

        // A saved project keeps the question away until the next edit; loading a project
        // over new edits asks, and Yes saves them first.
        Delete(w, png[1]);
        w.Run("acSaveProject", Path(QStringLiteral("first.imt")));
        w.Open(raw_);
        QCOMPARE(w.dialogs->questions.size(), 3);
        w.Run("acLoadProject", Path(QStringLiteral("first.imt")));
        Delete(w, png[2]);
        QFile::remove(Path(QStringLiteral("second.imt")));
        w.dialogs->choices = {Answer::Yes};
        w.dialogs->files = {Path(QStringLiteral("first.imt")), Path(QStringLiteral("second.imt"))};
        w.Trigger("acLoadProject");
        QCOMPARE(w.dialogs->questions.size(), 4);
        QVERIFY(QFile::exists(Path(QStringLiteral("second.imt"))));
        QVERIFY(w.Session().IsChanged(png[1]));
        QVERIFY(!w.Session().IsChanged(png[2])); // first.imt is loaded

        // A verified patch holds the edits as well.
        Delete(w, png[3]);
        QFile::remove(Path(QStringLiteral("unsaved.vkp")));
        w.Run("acMakeVKP", Path(QStringLiteral("unsaved.vkp")));
        QVERIFY(QFile::exists(Path(QStringLiteral("unsaved.vkp"))));
        QVERIFY(w.main->close());
        QCOMPARE(w.dialogs->questions.size(), 4);

        // Yes on closing, with a file chosen: the project is written and the window closes.
        Window again(names_);
        again.main->show();
        again.Open(raw_);
        Delete(again, png[0]);
        const QString onClose = Path(QStringLiteral("on-close.imt"));
        QFile::remove(onClose);
        again.dialogs->choices = {Answer::Yes};
        again.dialogs->files = {onClose};
        QVERIFY(again.main->close());
        QVERIFY(QFile::exists(onClose));
    }

    void droppedFilesOpenByTypeAndPicturesReplaceTheirRow()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        QWidget* notice = w.Find<QWidget>("pnAbout");

        // A firmware dropped anywhere on the window opens.
        QVERIFY(Drop(notice, QPoint(5, 5), raw_));
        QCOMPARE(w.Session().FirmwareFileName(), raw_);
        QCOMPARE(w.Rows().size(), w.Session().ImageCount());
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);

        // A picture dropped on a row replaces that row's picture, which becomes current.
        const QModelIndex row = w.List()->model()->index(w.RowOf(png[3]), 0);
        w.List()->scrollTo(row);
        QVERIFY(Drop(w.List()->viewport(), w.List()->visualRect(row).center(),
                     PngFile(QStringLiteral("on-row.png"), 30, 20)));
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[3])).Changed());
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), png[3]);
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), QSize(30, 20));
        QVERIFY(w.Idle());

        // On the new-image pane it replaces the current row's picture.
        w.SelectPictures({png[4]});
        QVERIFY(Drop(w.Find<QWidget>("gbPreview"), QPoint(60, 60), PngFile(QStringLiteral("on-pane.png"), 20, 10)));
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[4])).Changed());
        QCOMPARE(w.Find<PictureBox>("imPreview")->Picture().size(), QSize(20, 10));

        // Over a row whose picture cannot be replaced, a picture is refused as it is dragged.
        const std::size_t said = w.dialogs->messages.size();
        for (const TImageKind kind : {TImageKind::ikBlackWhite, TImageKind::ikUnknown}) {
            const std::vector<int> pictures = PicturesOfKind(w.Session(), kind);
            QVERIFY(!pictures.empty());
            const QModelIndex refusing = w.List()->model()->index(w.RowOf(pictures.front()), 0);
            w.List()->scrollTo(refusing);
            QVERIFY(!Drop(w.List()->viewport(), w.List()->visualRect(refusing).center(),
                          Path(QStringLiteral("on-row.png"))));
            QVERIFY(!w.Session().IsChanged(pictures.front()));
        }
        QCOMPARE(w.dialogs->messages.size(), said);

        // A dropped file is copied, never moved: a source that offers both is told Copy, and
        // one that offers only Move is refused.
        QMimeData dragged;
        dragged.setUrls({QUrl::fromLocalFile(mbn_)});
        QDragEnterEvent both(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notice, &both);
        QVERIFY(both.isAccepted());
        QCOMPARE(both.dropAction(), Qt::CopyAction);
        QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notice, &moveOnly);
        QVERIFY(!moveOnly.isAccepted());
        QDragLeaveEvent leave;
        QApplication::sendEvent(notice, &leave);

        // A picture has no place outside the rows and the pane.
        QVERIFY(!Drop(notice, QPoint(5, 5), Path(QStringLiteral("on-row.png"))));

        // A project loads, after the question about the edits; so does one named on the
        // command line. A patch opens as its command does: this one holds no data.
        const QString project = Path(QStringLiteral("dropped.imt"));
        QFile::remove(project);
        w.Run("acSaveProject", project);
        w.Trigger("acClearFW");
        QVERIFY(Drop(notice, QPoint(5, 5), project));
        QVERIFY(w.Session().IsChanged(png[3]));
        w.Trigger("acClearFW");
        w.main->OpenFile(project);
        QVERIFY(w.Session().IsChanged(png[4]));
        const QString patch = WriteBytes(Path(QStringLiteral("dropped.vkp")), ";demo\r\n");
        QVERIFY(Drop(notice, QPoint(5, 5), patch));
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Nothing to open"));
        QVERIFY(w.Session().IsChanged(png[4]));

        // Another firmware asks about the edits first; Cancel keeps them.
        const qsizetype asked = w.dialogs->questions.size();
        Delete(w, png[5]);
        w.dialogs->choices = {Answer::Cancel};
        QVERIFY(Drop(notice, QPoint(5, 5), mbn_));
        QCOMPARE(w.dialogs->questions.size(), asked + 1);
        QCOMPARE(w.Session().FirmwareFileName(), raw_);

        // While the window is busy, nothing can be dropped.
        w.main->BeginProcessing();
        QVERIFY(!Drop(notice, QPoint(5, 5), mbn_));
        QVERIFY(!Drop(w.Find<QWidget>("gbPreview"), QPoint(60, 60), Path(QStringLiteral("on-row.png"))));
        w.main->EndProcessing();
        QCOMPARE(w.Session().FirmwareFileName(), raw_);
    }

    void dropsLandWhereverTheDragEnteredOrSayWhyNot()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        TfmMain* window = w.main.get();
        const auto rowAt = [&](int picture) {
            const QModelIndex index = w.List()->model()->index(w.RowOf(picture), 0);
            w.List()->scrollTo(index);
            return w.List()->viewport()->mapTo(window, w.List()->visualRect(index).center());
        };
        const QPoint edges[] = {QPoint(1, 1), QPoint(window->width() - 2, window->height() / 2),
                                QPoint(window->width() / 2, window->height() - 2)};
        const QString picture = PngFile(QStringLiteral("edge.png"), 12, 12);

        // From every edge, onto a row: it replaces that row's picture.
        for (std::size_t k = 0; k < std::size(edges); ++k) {
            QVERIFY2(DragAcross(window, edges[k], rowAt(png[k]), picture), qPrintable(w.Text("sbStatusPanel0")));
            QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[k])).Changed());
        }
        // Onto the new image of the current picture, entering over the list.
        w.SelectPictures({png[3]});
        QWidget* pane = w.Find<QWidget>("gbPreview");
        QVERIFY(DragAcross(window, rowAt(png[5]), pane->mapTo(window, pane->rect().center()), picture));
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[3])).Changed());

        // Where it cannot be taken, the status bar says why, and nothing changes.
        QWidget* notice = w.Find<QWidget>("pnAbout");
        QVERIFY(!DragAcross(window, edges[0], notice->mapTo(window, notice->rect().center()), picture));
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Drop a picture on a row of the list, or on the new image "
                                                          "of the current picture, to replace it"));
        const int blackWhite = PicturesOfKind(w.Session(), TImageKind::ikBlackWhite).front();
        QVERIFY(!DragAcross(window, edges[1], rowAt(blackWhite), picture));
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Black-and-white images cannot be replaced"));
        QVERIFY(!w.Session().IsChanged(blackWhite));
        // Back over a row that takes it, the status bar shows what it showed before.
        QVERIFY(DragAcross(window, rowAt(blackWhite), rowAt(png[6]), picture));
        QVERIFY(w.Text("sbStatusPanel0") != QStringLiteral("Black-and-white images cannot be replaced"));

        // On a deleted row, also the one whose empty entry the others point at, it replaces
        // the picture: restored and replaced as one step.
        w.SelectPictures({png[7], png[8], png[9]});
        w.Trigger("acDeleteImg");
        QCOMPARE(w.Session().GlobalDeletedIndex(), png[7]);
        for (const int deleted : {png[7], png[8]}) {
            QVERIFY(DragAcross(window, edges[2], rowAt(deleted), picture));
            const TfnImage& r = w.Session().WorkingImages().at(static_cast<std::size_t>(deleted));
            QVERIFY2(r.HasNewEntry(), qPrintable(w.dialogs->LastMessage()));
        }
        w.Trigger("acUndo");
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[8])).Deleted());
        QVERIFY(!w.Session().WorkingImages().at(static_cast<std::size_t>(png[7])).Deleted());
        // The last deleted picture holds the entry the replacements need: it says so.
        w.Trigger("acRedo");
        QVERIFY(DragAcross(window, edges[2], rowAt(png[9]), picture));
        QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("Cannot replace"));
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[9])).Deleted());

        // Two files, or while a command runs: refused as they enter, saying why.
        QMimeData two;
        two.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(raw_)});
        QDragEnterEvent both(edges[0], Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &both);
        QVERIFY(!both.isAccepted());
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("Drop one file at a time"));
        w.main->BeginProcessing();
        QVERIFY(!DragAcross(window, edges[0], rowAt(png[10]), picture));
        QCOMPARE(w.Text("sbStatusPanel0"), QStringLiteral("A command is running: drop the file once it is over"));
        w.main->EndProcessing();
        QVERIFY(!w.Session().IsChanged(png[10]));
    }

    void rowMenuOffersThePictureCommands()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);

        // PNG pictures with an entry of their own: restoring one alone is always allowed.
        std::vector<int> own;
        for (int i : png) {
            int sharers = 0;
            for (const TfnImage& r : w.Session().OriginalImages())
                sharers += r.OrigOffset == w.Session().OriginalImages()[static_cast<std::size_t>(i)].OrigOffset ? 1 : 0;
            if (sharers == 1)
                own.push_back(i);
        }
        QVERIFY(own.size() >= 2);

        QMenu* menu = RowMenu(w, png[0]);
        QVERIFY(menu->isVisible());
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), png[0]);
        QStringList captions; // each without the shortcut shown beside it
        for (const QAction* entry : menu->actions())
            if (!entry->isSeparator())
                captions.append(entry->text().section(QLatin1Char('\t'), 0, 0));
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Save image..."), QStringLiteral("Replace..."), QStringLiteral("Delete"),
                              QStringLiteral("Restore original"), QStringLiteral("Copy id"),
                              QStringLiteral("Copy readable name"), QStringLiteral("Save all images..."),
                              QStringLiteral("Replace from folder...")}));
        // The same availability as the buttons.
        const auto entry = [&w](const char* name) { return w.Find<QAction>(name); };
        for (const auto& [item, command] :
             {std::pair{"miSaveImage", "acSaveImg"}, std::pair{"miReplaceImage", "acReplaceImg"},
              std::pair{"miDeleteImage", "acDeleteImg"}, std::pair{"miRestoreOriginal", "acRestoreOriginal"},
              std::pair{"miSaveAllImages", "acSaveAllImages"}, std::pair{"miReplaceFromFolder", "acReplaceFromFolder"}})
            QCOMPARE(entry(item)->isEnabled(), w.Action(command)->isEnabled());
        QVERIFY(entry("miCopyId")->isEnabled());
        QVERIFY(!entry("miCopyReadableName")->isEnabled()); // names are off

        entry("miCopyId")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), w.Session().ImageNameList()[png[0]]);
        menu->hide();

        // The commands themselves: the save dialog, a deletion and its undoing.
        RowMenu(w, own[0]);
        entry("miSaveImage")->trigger();
        QCOMPARE(w.dialogs->fileRequests.back().dialog, FileDialog::SavePicture);
        entry("miDeleteImage")->trigger();
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(own[0])).Deleted());
        QVERIFY(entry("miRestoreOriginal")->isEnabled());
        entry("miRestoreOriginal")->trigger();
        QVERIFY(!w.Session().IsChanged(own[0]));
        menu->hide();

        // A black-and-white picture can be neither replaced nor deleted from here either.
        RowMenu(w, PicturesOfKind(w.Session(), TImageKind::ikBlackWhite).front());
        QVERIFY(!entry("miReplaceImage")->isEnabled());
        QVERIFY(!entry("miDeleteImage")->isEnabled());
        QVERIFY(entry("miSaveImage")->isEnabled());
        menu->hide();

        // Right-clicking a row of a selection keeps the selection for the commands.
        w.SelectPictures({png[2], png[3]});
        RowMenu(w, png[2]);
        QCOMPARE(w.List()->selectionModel()->selectedRows().size(), 2);
        QCOMPARE(w.main->PictureList().RowToImageIndex(-2), png[2]);
        entry("miDeleteImage")->trigger();
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[3])).Deleted());
        menu->hide();

        // With names, the readable name can be copied.
        w.Find<QCheckBox>("cbUseNames")->setChecked(true);
        int named = -1;
        for (int i : png)
            if (!w.Session().ReadableName(w.Session().ImageNameList()[i]).isEmpty()) {
                named = i;
                break;
            }
        QVERIFY(named >= 0);
        RowMenu(w, named);
        QVERIFY(entry("miCopyReadableName")->isEnabled());
        entry("miCopyReadableName")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), w.Session().ReadableName(w.Session().ImageNameList()[named]));
        menu->hide();
    }

    void recentFilesListTheLastOnesFirst()
    {
        // Eight at most, the latest first, each file once.
        RecentFiles recent(QStringLiteral("Recent"));
        for (int k = 0; k < 10; ++k)
            recent.Add(Path(QStringLiteral("f%1").arg(k)));
        QCOMPARE(recent.Files().size(), 8);
        QCOMPARE(recent.Files().front(), Path(QStringLiteral("f9")));
        recent.Add(Path(QStringLiteral("f5")));
        QCOMPARE(recent.Files().front(), Path(QStringLiteral("f5")));
        QCOMPARE(recent.Files().count(Path(QStringLiteral("f5"))), 1);
        QCOMPARE(recent.Files().size(), 8);

        const QString gone = FirmwareIn(QStringLiteral("gone"));
        {
            Window w(names_);
            QMenu* firmware = w.Find<QMenu>("pmRecentFirmware");
            QCOMPARE(w.Find<QToolButton>("btOpenFw")->menu(), firmware);
            QCOMPARE(RecentEntry(firmware, 0)->text(), QStringLiteral("No recent files"));
            QVERIFY(!RecentEntry(firmware, 0)->isEnabled());

            w.Open(raw_);
            w.Open(gone);
            w.Open(mbn_);
            QCOMPARE(RecentEntries(firmware), (QStringList{mbn_, gone, raw_}));
            QCOMPARE(Stored(QStringLiteral("RecentFirmware")).toStringList(), (QStringList{mbn_, gone, raw_}));
            RecentEntry(firmware, 2)->trigger();
            QCOMPARE(w.Session().FirmwareFileName(), raw_);
            QCOMPARE(RecentEntries(firmware), (QStringList{raw_, mbn_, gone}));

            // A file that is gone leaves the list when chosen, with a message.
            QFile::remove(gone);
            RecentEntry(firmware, 2)->trigger();
            QCOMPARE(w.dialogs->messages.back().caption, QStringLiteral("File not found"));
            QCOMPARE(RecentEntries(firmware), (QStringList{raw_, mbn_}));
            QCOMPARE(Stored(QStringLiteral("RecentFirmware")).toStringList(), (QStringList{raw_, mbn_}));
            QCOMPARE(w.Session().FirmwareFileName(), raw_);

            Delete(w, PicturesOfKind(w.Session(), TImageKind::ikPng).front());
            w.Run("acSaveProject", Path(QStringLiteral("recent")));
        }
        // The next start offers them; a project chosen there loads.
        Window w(names_);
        QCOMPARE(RecentEntries(w.Find<QMenu>("pmRecentFirmware")), (QStringList{raw_, mbn_}));
        QMenu* projects = w.Find<QMenu>("pmRecentProjects");
        QCOMPARE(w.Find<QToolButton>("btLoadProject")->menu(), projects);
        QCOMPARE(RecentEntries(projects), QStringList{Path(QStringLiteral("recent.imt"))});
        RecentEntry(projects, 0)->trigger();
        QCOMPARE(w.Session().FirmwareFileName(), raw_);
        QVERIFY(w.Session().IsChanged(PicturesOfKind(w.Session(), TImageKind::ikPng).front()));
    }

    void saveDialogsStartInTheFirmwaresFolder()
    {
        const QString a = FirmwareIn(QStringLiteral("a"));
        const QString b = FirmwareIn(QStringLiteral("b"));
        QDir(folder_.path()).mkpath(QStringLiteral("mine"));
        Window w(names_);
        w.Open(a);
        w.Trigger("acSaveProject"); // cancelled
        QCOMPARE(w.dialogs->fileRequests.back().fileName, QFileInfo(a).absolutePath());
        w.Open(b);
        w.Trigger("acSaveProject");
        QCOMPARE(w.dialogs->fileRequests.back().fileName, QFileInfo(b).absolutePath());

        // A folder the user chooses stays, whatever firmware is opened next.
        w.Run("acSaveProject", Path(QStringLiteral("mine/work.imt")));
        w.Open(a);
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        w.Find<QToolButton>("btRestoreGraphicsVKP")->click(); // cancelled
        QCOMPARE(w.dialogs->fileRequests.back().fileName, Path(QStringLiteral("mine/restore_demo")));
    }

    void fileDialogsStartInDocumentsThenWhereTheUserWasLast()
    {
        const QString a = FirmwareIn(QStringLiteral("a"));
        QDir(folder_.path()).mkpath(QStringLiteral("pictures"));
        const QString picture = PngFile(QStringLiteral("pictures/p.png"), 8, 8);
        {
            Window w(names_);
            // Not the folder the program was started in: the user's documents.
            w.Trigger("acOpen");
            QCOMPARE(w.dialogs->fileRequests.back().fileName,
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
            w.Open(a);
            const int png = PicturesOfKind(w.Session(), TImageKind::ikPng).front();
            w.SelectPictures({png});
            w.Run("acReplaceImg", picture);
            QVERIFY(w.Session().IsChanged(png));
            // The patch is offered beside the firmware.
            w.Trigger("acMakeVKP");
            QCOMPARE(w.dialogs->fileRequests.back().fileName,
                     QFileInfo(a).absolutePath() + QStringLiteral("/demo_MAIN.vkp"));
            w.dialogs->choices.push_back(Answer::No);
        }
        // The next start: each dialog where it was last.
        Window w(names_);
        w.Trigger("acOpen");
        QCOMPARE(w.dialogs->fileRequests.back().fileName, QFileInfo(a).absolutePath());
        w.Open(a);
        w.SelectPictures({PicturesOfKind(w.Session(), TImageKind::ikPng).front()});
        w.Trigger("acReplaceImg");
        QCOMPARE(w.dialogs->fileRequests.back().fileName, QFileInfo(picture).absolutePath());
    }

    void realFileDialogsLeaveQtsOwnMemoryAsTheyFoundIt()
    {
#ifdef Q_OS_WIN
        QSKIP(
            "Qt's file dialogs keep their memory in the user's registry; scripts/windows/test.sh checks that the "
            "portable folder leaves none there");
#endif
        QTemporaryDir native; // where Qt's own settings go while this test runs
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, native.path());
        QtUserDialogs dialogs(nullptr);
        const auto closeTheDialog = [] {
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                if (QWidget* dialog = QApplication::activeModalWidget()) {
                    dialog->close();
                    poll->deleteLater();
                }
            });
            poll->start(10);
        };
        closeTheDialog();
        QVERIFY(!dialogs.ChooseFile(FileDialog::OpenFile, QStringLiteral("All files (*.*)|*.*"), folder_.path()));
        QCOMPARE(QDir(native.path()).entryList(QDir::Files), QStringList());

        // Another program's memory stays as it was.
        {
            QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
            qt.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///elsewhere"));
            qt.setValue(QStringLiteral("Other/kept"), 1);
        }
        closeTheDialog();
        QVERIFY(!dialogs.ChooseFolder(QStringLiteral("Folder"), folder_.path()));
        const QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        QCOMPARE(qt.allKeys(), (QStringList{QStringLiteral("FileDialog/lastVisited"), QStringLiteral("Other/kept")}));
        QCOMPARE(qt.value(QStringLiteral("FileDialog/lastVisited")).toString(), QStringLiteral("file:///elsewhere"));
    }

    void aPatchOpenedWithoutItsFirmwareAsksForIt()
    {
        const QString firmware = FirmwareIn(QStringLiteral("fw"));
        QString patch;
        int deleted = -1;
        {
            Window w(names_);
            w.Open(firmware);
            deleted = PicturesOfKind(w.Session(), TImageKind::ikPng).front();
            Delete(w, deleted);
            patch = Path(QStringLiteral("fw/edits.vkp"));
            w.Run("acMakeVKP", patch);
            QVERIFY(QFile::exists(patch));
            w.dialogs->choices.push_back(Answer::No);
        }
        // No firmware known yet: the open dialog, for firmware files.
        StoredSettings()->remove(QStringLiteral("RecentFirmware"));
        {
            Window w(names_);
            w.dialogs->files.push_back(firmware);
            w.main->OpenFiles({patch});
            QCOMPARE(w.dialogs->fileRequests.back().dialog, FileDialog::OpenFile);
            QVERIFY(w.dialogs->fileRequests.back().filter.contains(QLatin1String("*.raw")));
            QCOMPARE(w.Session().FirmwareFileName(), firmware);
            QVERIFY(w.Session().IsChanged(deleted));
            w.dialogs->choices.push_back(Answer::No);
        }
        // The firmware opened last is offered; choosing it opens the patch on it.
        Window w(names_);
        QStringList offered;
        w.dialogs->whileDialogShown = [&offered](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbRecentFirmware"));
            for (int row = 0; row < list->count(); ++row)
                offered.append(list->item(row)->text());
            dialog.findChild<QAbstractButton*>(QStringLiteral("btOpenChosen"))->click();
        };
        w.main->OpenFiles({patch});
        QCOMPARE(w.dialogs->dialogsShown, QStringList{QStringLiteral("fmFirmwareChoice")});
        QCOMPARE(offered, QStringList{QDir::toNativeSeparators(firmware)});
        QCOMPARE(w.Session().FirmwareFileName(), firmware);
        QVERIFY(w.Session().IsChanged(deleted));
    }

    void commandsGiveTheFocusBackToTheList()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.Open(raw_);
        const std::vector<int> png = PicturesOfKind(w.Session(), TImageKind::ikPng);
        w.SelectPictures({png[0]});
        w.List()->setFocus();
        QTest::keyClick(w.main.get(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(w.Session().WorkingImages().at(static_cast<std::size_t>(png[0])).Deleted());
        QTRY_COMPARE(QApplication::focusWidget(), w.List());
        const int row = w.List()->currentIndex().row();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(w.List()->currentIndex().row(), row + 1);

        // Also after a command started from a check box.
        w.Find<QCheckBox>("cbExpertMode")->setChecked(true);
        auto* useNames = w.Find<QCheckBox>("cbUseNames");
        QTest::mouseClick(useNames, Qt::LeftButton, Qt::NoModifier, useNames->rect().center());
        QVERIFY(w.Session().NamesMap());
        QTRY_COMPARE(QApplication::focusWidget(), w.List());
    }

    void everyCaptionFitsItsControlInEveryLanguage()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.Open(raw_);
        auto* languages = w.Find<QComboBox>("cbLanguage");
        auto* skins = w.Find<QComboBox>("cbSkins");
        QVERIFY(languages->count() >= 4);
        QStringList cut;
        const auto check = [&] {
            for (const bool expert : {false, true}) {
                w.Find<QCheckBox>("cbExpertMode")->setChecked(expert);
                for (const QSize size : {QSize(922, 669), QSize(0, 0)}) {
                    w.main->resize(size); // at least the window's minimum
                    Settle();
                    QStringList captions = CutCaptions(w.main.get());
                    // The thumbnail size's caption stands over its spin box: all its lines
                    // above the box, none under it.
                    const auto* thumbs = w.Find<QLabel>("lbThumbHeight");
                    const int needed = thumbs->hasHeightForWidth() ? thumbs->heightForWidth(thumbs->width())
                                                                   : thumbs->sizeHint().height();
                    if (needed > thumbs->height()
                        || thumbs->geometry().bottom() >= w.Find<QSpinBox>("seThumbHeight")->geometry().top())
                        captions.append(QStringLiteral("%1 (%2 of %3 pixels high)")
                                            .arg(thumbs->text())
                                            .arg(thumbs->height())
                                            .arg(needed));
                    for (const QString& caption : captions)
                        cut.append(QStringLiteral("%1, %2, %3x%4: %5")
                                       .arg(SelectedLanguage(), skins->currentText())
                                       .arg(w.main->width())
                                       .arg(w.main->height())
                                       .arg(caption));
                }
            }
        };
        // Right after the language changes, and then in every skin.
        for (int language = 0; language < languages->count(); ++language) {
            Choose(languages, language);
            check();
            for (int skin = 0; skin < skins->count(); ++skin) {
                Choose(skins, skin);
                check();
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void rowMarksAreReadableInEverySkin()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        auto* skins = w.Find<QComboBox>("cbSkins");
        struct Mark {
            bool current, replaced, deleted;
            int hue; // yellow for the current row, blue for replaced, red for deleted pictures
        };
        const Mark marks[] = {{true, false, false, 60},
                              {false, true, false, 240},
                              {false, false, true, 0},
                              {true, true, false, 240},
                              {true, true, true, 0}};
        QStringList unreadable;
        const auto check = [&](const QString& look) {
            const QPalette palette = w.List()->palette();
            const auto readable = [&](const RowColours& row, const QString& what) {
                const double contrast = ContrastRatio(row.text, row.background);
                if (contrast < 4.5)
                    unreadable.append(QStringLiteral("%1, %2: %3 on %4 (%5:1)")
                                          .arg(look, what, row.text.name(), row.background.name())
                                          .arg(contrast, 0, 'f', 2));
            };
            for (const Mark& m : marks) {
                const RowColours row = RowColoursFor(palette, true, m.current, m.replaced, m.deleted);
                readable(row, QStringLiteral("mark"));
                if (!HueNear(row.text, m.hue))
                    unreadable.append(QStringLiteral("%1: %2 is not of hue %3").arg(look, row.text.name()).arg(m.hue));
            }
            // The rows not selected, changed or not.
            for (const auto& [replaced, deleted] : {std::pair{false, false}, {true, false}, {true, true}})
                readable(RowColoursFor(palette, false, false, replaced, deleted), QStringLiteral("row"));
        };
        // Every skin at every stop of the hue.
        auto* hue = w.Find<QSlider>("tbHue");
        for (int k = 0; k < skins->count(); ++k) {
            Choose(skins, k);
            for (int stop = hue->minimum(); stop <= hue->maximum(); ++stop) {
                hue->setValue(stop);
                check(QStringLiteral("%1 at hue %2").arg(skins->itemText(k)).arg(stop * 10));
            }
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));

        // And the rows are painted in them: a selected deleted row's text is in its mark.
        hue->setValue(0);
        w.Open(raw_);
        const int deleted = PicturesOfKind(w.Session(), TImageKind::ikPng).front();
        Delete(w, deleted);
        w.SelectPictures({deleted});
        const QModelIndex index = w.List()->model()->index(w.RowOf(deleted), 0);
        w.List()->scrollTo(index);
        const QRect rect = w.List()->visualRect(index);
        const QImage painted = w.List()->viewport()->grab().toImage();
        const QColor mark = RowColoursFor(w.List()->palette(), true, true, true, true).text;
        int inMark = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left() + rect.height(); x < rect.right(); ++x) {
                const QColor c = painted.pixelColor(x, y);
                inMark
                    += qAbs(c.red() - mark.red()) + qAbs(c.green() - mark.green()) + qAbs(c.blue() - mark.blue()) < 30
                           ? 1
                           : 0;
            }
        QVERIFY2(inMark > 10, qPrintable(QString::number(inMark)));
    }

    void spinBoxShowsItsArrowsInEverySkin()
    {
        Window w(names_);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        auto* skins = w.Find<QComboBox>("cbSkins");
        auto* spin = w.Find<QSpinBox>("seThumbHeight");
        for (int k = 0; k < skins->count(); ++k) {
            Choose(skins, k);
            Settle();
            QStyleOptionSpinBox option;
            option.initFrom(spin);
            option.subControls = QStyle::SC_All;
            option.buttonSymbols = spin->buttonSymbols();
            option.frame = spin->hasFrame();
            option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
            const QImage image = spin->grab().toImage();
            for (const auto& [control, up] :
                 {std::pair{QStyle::SC_SpinBoxUp, true}, std::pair{QStyle::SC_SpinBoxDown, false}}) {
                const QRect area
                    = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, control, spin) & image.rect();
                const std::vector<int> rows = ArrowRows(image, area);
                // A triangle: rows widening towards its base, under the point.
                QVERIFY2(rows.size() >= 2, qPrintable(skins->itemText(k)));
                QVERIFY2(up ? rows.front() < rows.back() : rows.front() > rows.back(), qPrintable(skins->itemText(k)));
            }
        }
    }

    void aboutWindowShowsEveryLineInEveryLanguage()
    {
        Window w(names_);
        w.main->show();
        auto* about = w.main->findChild<QDialog*>(QStringLiteral("fmAbout"));
        auto* thanks = about->findChild<QListWidget*>(QStringLiteral("lbThanks"));
        auto* languages = w.Find<QComboBox>("cbLanguage");
        for (int k = 0; k < languages->count(); ++k) {
            Choose(languages, k);
            about->show();
            QVERIFY(QTest::qWaitForWindowExposed(about));
            Settle();
            const QRect last = thanks->visualItemRect(thanks->item(thanks->count() - 1));
            QVERIFY2(last.bottom() < thanks->viewport()->height(), qPrintable(LanguageCodes().value(k)));
            QVERIFY(!thanks->verticalScrollBar()->isVisible());
            QCOMPARE(about->width(), 635);
            QVERIFY(about->height() >= 315);
            about->hide();
        }
    }
};

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
